/*
 * Shows the party's two shared values in a group box and carries edits back to the record. A
 * settled text is handed to the edit history as a typing step, together with the setter that
 * stores it; showRecord goes the other way, from the record's shown text to the fields. Setting a
 * field's text settles it too, so a refresh can come back through the same connections.
 */
#include "mainwindow/EtcFrame.h"

#include "character/FieldRules.h"
#include "mainwindow/RuledTextField.h"
#include "toolkit/TwipScale.h"

#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace quillmoor::mainwindow {

namespace {

RuledTextField* addField(QVBoxLayout* column, const QString& labelName, const QString& caption,
                         const QString& fieldName, const character::TextFieldRule& rule, int drawnWidth,
                         toolkit::Beeper& beeper, QWidget* frame)
{
    auto* label = new QLabel(caption, frame);
    label->setObjectName(labelName);
    auto* field = new RuledTextField(rule, beeper, frame);
    field->setObjectName(fieldName);
    // Takes the larger of the drawn width and what the rule's longest text needs in the current
    // font.
    field->setFixedWidth(field->widthFor(drawnWidth));
    label->setBuddy(field);
    column->addWidget(label);
    column->addWidget(field);
    return field;
}

}  // namespace

EtcFrame::EtcFrame(character::PartyRecord& party, state::EditHistory& history, toolkit::Beeper& beeper,
                   const toolkit::TwipScale& scale, QWidget* parent)
    : QGroupBox(QStringLiteral("Etc."), parent), party_(party), history_(history)
{
    setObjectName(QStringLiteral("Frame1"));
    auto* column = new QVBoxLayout(this);
    fol_ = addField(column, QStringLiteral("Label28"), QStringLiteral("Fol:"), QStringLiteral("txtFol"),
                    character::kFolRule, scale.px(720), beeper, this);
    column->addSpacing(scale.px(120));
    encounters_ = addField(column, QStringLiteral("Label27"), QStringLiteral("Encounters:"),
                           QStringLiteral("txtEncounters"), character::kEncountersRule, scale.px(540), beeper, this);
    column->addStretch();

    // The frame starts disabled with all it holds, like every editing control.
    setEnabled(false);
    // A child disabled by its own call stays disabled when its parent is enabled again, which is
    // why enableEditing repeats this loop.
    for (QWidget* child : findChildren<QWidget*>()) child->setEnabled(false);

    connect(fol_, &RuledTextField::textSettled, this, [this](const QString& text) {
        history_.change(
            party_.fol, [&] { party_.setFol(text.toStdString()); }, state::StepKind::Typing);
    });
    connect(encounters_, &RuledTextField::textSettled, this, [this](const QString& text) {
        history_.change(
            party_.encounters, [&] { party_.setEncounters(text.toStdString()); }, state::StepKind::Typing);
    });
}

void EtcFrame::enableEditing()
{
    setEnabled(true);
    for (QWidget* child : findChildren<QWidget*>()) child->setEnabled(true);
}

void EtcFrame::followInTabOrder(QWidget* previous)
{
    if (previous == nullptr) return;
    // Each call places its second widget right behind the first, so Fol must be in place before
    // Encounters can follow it.
    QWidget::setTabOrder(previous, fol_);
    QWidget::setTabOrder(fol_, encounters_);
}

void EtcFrame::showRecord()
{
    for (auto [field, value] : {std::pair{fol_, &party_.fol}, std::pair{encounters_, &party_.encounters}}) {
        const QString shown = QString::fromStdString(value->shown);
        // Setting even an equal text would move the cursor to the end and drop the selection.
        if (field->text() != shown) field->setText(shown);
    }
}

}  // namespace quillmoor::mainwindow
