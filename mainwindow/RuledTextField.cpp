#include "mainwindow/RuledTextField.h"

#include "toolkit/Toolkit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>
#include <optional>

namespace quillmoor::mainwindow {

namespace {

// The character a key press types, as a key rule sees it. Ctrl with a letter
// types its control character (Ctrl+C is 3, Ctrl+V 22), so that copying and
// pasting by keyboard meet the rule like any other key. Keys that move or
// delete (arrows, Home, Delete) and Alt combinations, the menus' access keys,
// type nothing and keep their usual meaning. Ctrl+Alt is AltGr on some
// keyboards: the character it gives meets the rule like any other.
std::optional<char32_t> typedCharacter(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    const int key = event.key();
    if (key == Qt::Key_Delete || (alt && !control)) return std::nullopt;
    const QList<uint> characters = event.text().toUcs4();
    if (alt && control) {
        if (characters.isEmpty() || !QChar::isPrint(characters.constFirst())) return std::nullopt;
        return static_cast<char32_t>(characters.constFirst());
    }
    if (control && key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<char32_t>(key - Qt::Key_A + 1);
    if (characters.isEmpty()) return std::nullopt;
    return static_cast<char32_t>(characters.constFirst());
}

// The standard menu's Paste entry, by the caption the line edit gives it (in
// whatever language) or by the name later Qt versions give it.
bool isPasteEntry(const QAction& action)
{
    return action.objectName() == QLatin1String("edit-paste") ||
           action.text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste");
}

bool isUndoKey(const QKeyEvent& event)
{
    const QKeyCombination pressed = event.keyCombination();
    return event.matches(QKeySequence::Undo) || event.matches(QKeySequence::Redo) ||
           pressed == QKeyCombination(Qt::ControlModifier, Qt::Key_Z) ||
           pressed == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
           pressed == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
}

}  // namespace

RuledTextField::RuledTextField(const character::TextFieldRule& rule, toolkit::Beeper& beeper, QWidget* parent)
    : QLineEdit(parent), rule_(rule), beeper_(beeper)
{
    // Dropped text would pass no rule; the field takes text by typing and pasting only.
    setAcceptDrops(false);
    if (rule_.keyRule == character::KeyRule::Digits) setInputMethodHints(Qt::ImhDigitsOnly);
    connect(this, &QLineEdit::textChanged, this, &RuledTextField::onTextChanged);
}

int RuledTextField::widthFor(int drawnWidth) const
{
    const bool digits = rule_.keyRule == character::KeyRule::Digits;
    const QFontMetrics metrics = fontMetrics();
    const QString longest(rule_.maxLength + (digits ? 1 : 0), digits ? QLatin1Char('0') : QLatin1Char('W'));
    return std::max(drawnWidth, metrics.horizontalAdvance(longest) + 2 * metrics.averageCharWidth());
}

RuledTextField::Verdict RuledTextField::judgeTypedCharacter(char32_t character, int roomLeft) const
{
    switch (character::judgeTypedCharacter(rule_, character, roomLeft)) {
    case character::TypedVerdict::Pass: return Verdict::Pass;
    case character::TypedVerdict::RefuseWithBeep: return Verdict::RefuseWithBeep;
    case character::TypedVerdict::Refuse: break;
    }
    return Verdict::Refuse;
}

int RuledTextField::room() const { return rule_.maxLength - static_cast<int>(text().size() - selectedText().size()); }

void RuledTextField::keyPressEvent(QKeyEvent* event)
{
    // The window's undo keys: when its history has no step to take they
    // reach the field, which neither undoes on its own nor beeps.
    if (isUndoKey(*event)) {
        event->accept();
        return;
    }
    if (const auto character = typedCharacter(*event)) {
        switch (judgeTypedCharacter(*character, room())) {
        case Verdict::Pass: QLineEdit::keyPressEvent(event); return;
        case Verdict::RefuseWithBeep: beeper_.beep(); break;
        case Verdict::Refuse: break;
        }
        event->accept();
        return;
    }
    // Paste keys that type no character (Shift+Insert) paste under the rule.
    if (event->matches(QKeySequence::Paste)) {
        pasteFromClipboard();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void RuledTextField::inputMethodEvent(QInputMethodEvent* event)
{
    if (event->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // Text composed by an input method is typed text: each character meets the key rule.
    QString accepted;
    bool beep = false;
    const int roomBefore = room();
    for (const uint character : event->commitString().toUcs4()) {
        const auto typed = static_cast<char32_t>(character);
        if (typed == character::kBackspace) continue;
        switch (judgeTypedCharacter(typed, roomBefore - static_cast<int>(accepted.size()))) {
        case Verdict::Pass: accepted += QString::fromUcs4(&typed, 1); break;
        case Verdict::RefuseWithBeep: beep = true; break;
        case Verdict::Refuse: break;
        }
    }
    if (beep) beeper_.beep();
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(accepted, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
}

void RuledTextField::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    for (QAction* action : menu->actions()) {
        if (isPasteEntry(*action)) {
            disconnect(action, nullptr, this, nullptr);
            connect(action, &QAction::triggered, this, &RuledTextField::pasteFromClipboard);
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void RuledTextField::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button pastes the selection where the platform has one.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        if (!isReadOnly()) pasteByRule(clipboard->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void RuledTextField::pasteFromClipboard()
{
    if (!isReadOnly()) pasteByRule(QGuiApplication::clipboard()->text());
}

void RuledTextField::pasteByRule(const QString& pasted)
{
    const QList<uint> characters = pasted.toUcs4();
    const std::u32string text(characters.begin(), characters.end());
    const character::PasteVerdict verdict = character::judgePaste(rule_, text, room());
    if (verdict.beep) beeper_.beep();
    if (!verdict.inserted.empty()) {
        insert(QString::fromUcs4(verdict.inserted.data(), static_cast<qsizetype>(verdict.inserted.size())));
    }
}

void RuledTextField::onTextChanged(const QString& text)
{
    if (rule_.clampMaximum) {
        if (auto clamped = character::clampToMaximum(text.toStdString(), *rule_.clampMaximum)) {
            beeper_.beep();
            // A change of its own: this runs again, finds the maximum and settles it.
            setText(QString::fromStdString(*clamped));
            return;
        }
    }
    emit textSettled(text);
}

}  // namespace quillmoor::mainwindow
