#include "mainwindow/CharacterPage.h"

#include "character/CharacterFields.h"
#include "character/EquipmentKinds.h"
#include "character/FieldRules.h"
#include "character/StatusCodes.h"
#include "character/StoredValueNotes.h"
#include "mainwindow/ControlNames.h"
#include "mainwindow/RuledTextField.h"
#include "mainwindow/TalentsPanel.h"
#include "mainwindow/TechniquesPanel.h"
#include "toolkit/ItemList.h"
#include "toolkit/Toolkit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace quillmoor::mainwindow {

namespace {

using character::NumberField;

QString fromView(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

using character::FieldCell;
using character::FieldKind;
using character::kFieldColumns;
using character::kFieldRows;

// The drawn width of each column's fields.
constexpr std::array<int, kFieldColumns.size()> kFieldWidthTwips{450, 1050, 960};

constexpr int kStatusColumn = 2;
constexpr int kStatusWidthTwips = 975;
constexpr int kEquipmentWidthTwips = 3495;
constexpr int kRowStepTwips = 360;
constexpr int kColumnGapTwips = 240;

QLabel* captionLabel(const QString& arrayName, const QString& caption, int index, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(indexedName(QStringLiteral("lbl") + arrayName.mid(3), index));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The width of the widest item label. Shaping all 512 labels would cost more
// than the rest of the window's start together, so each label is first
// estimated from the advances of its characters, a few dozen distinct ones
// measured once, and only the labels that come within a sixteenth of the
// widest estimate are measured whole. Kerning moves a label's width far less
// than that margin: a pair moves it by a pixel or so, a sixteenth of a label
// is a dozen pixels or more.
int widestItemLabel(const QFontMetrics& metrics, const QAbstractItemModel& items)
{
    // Most labels are Latin-1 only: those advances are looked up by index.
    std::array<int, 256> latinAdvances;
    latinAdvances.fill(-1);
    QHash<char16_t, int> otherAdvances;
    auto advanceOf = [&](QChar character) {
        const char16_t code = character.unicode();
        if (code < latinAdvances.size()) {
            int& advance = latinAdvances[code];
            if (advance < 0) advance = metrics.horizontalAdvance(character);
            return advance;
        }
        auto advance = otherAdvances.constFind(code);
        if (advance == otherAdvances.cend()) advance = otherAdvances.insert(code, metrics.horizontalAdvance(character));
        return *advance;
    };
    std::vector<std::pair<int, QString>> estimates;
    estimates.reserve(static_cast<std::size_t>(items.rowCount()));
    int widestEstimate = 0;
    for (int row = 0; row < items.rowCount(); ++row) {
        QString label = items.index(row, 0).data().toString();
        int estimate = 0;
        for (const QChar character : label) estimate += advanceOf(character);
        widestEstimate = std::max(widestEstimate, estimate);
        estimates.emplace_back(estimate, std::move(label));
    }
    int widest = 0;
    for (const auto& [estimate, label] : estimates) {
        if (estimate >= widestEstimate - widestEstimate / 16)
            widest = std::max(widest, metrics.horizontalAdvance(label));
    }
    return widest;
}

// An item list of the catalogue whose size is measured once for the window.
// Asked for its size by a layout, a plain list measures all 512 labels (and
// again for each of its fellows); told by a size policy to measure none, it
// makes its popup view at once. This one does neither: the view is made when
// the list first drops down.
class MeasuredItemList final : public toolkit::ItemList {
public:
    using toolkit::ItemList::ItemList;

    void setMeasuredSize(QSize size)
    {
        measured_ = size;
        updateGeometry();
    }
    QSize sizeHint() const override { return measured_.isValid() ? measured_ : QComboBox::sizeHint(); }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    QSize measured_;
};

// Wide enough that the longest item label shows whole, at least the drawn
// width, and as high as a list of one line of text.
QSize sizeForEveryItem(const QComboBox& list, int drawnWidth)
{
    const QFontMetrics metrics = list.fontMetrics();
    const int widest = widestItemLabel(metrics, *list.model());
    QStyleOptionComboBox option;
    option.initFrom(&list);
    const QSize text(widest, std::max(metrics.height(), 14) + 2);
    const QSize size = list.style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, &list);
    return {std::max(size.width(), drawnWidth), size.height()};
}

// Only a value that differs is set; setting it is a change like a typed one,
// so the field's clamp runs on it.
void setTextAsChange(QLineEdit* field, const std::string& text)
{
    const QString shown = QString::fromStdString(text);
    if (field->text() != shown) field->setText(shown);
}

}  // namespace

CharacterPage::CharacterPage(int characterIndex, character::CharacterRecord& record, state::EditHistory& history,
                             toolkit::Beeper& beeper, PageMeasures& measures, QWidget* parent)
    : QWidget(parent), index_(characterIndex), record_(record), history_(history), beeper_(beeper), measures_(measures)
{
    setObjectName(indexedName(QStringLiteral("ptrGroup"), characterIndex));
}

void CharacterPage::build()
{
    if (built_) return;
    built_ = true;
    const int characterIndex = index_;
    const toolkit::TwipScale& scale = measures_.scale;
    auto* page = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    page->addLayout(top);

    auto* fields = new QGridLayout;
    fields->setContentsMargins(0, scale.px(120), 0, 0);
    top->addLayout(fields);
    top->addSpacing(scale.px(kColumnGapTwips));
    auto* lists = new QGridLayout;
    top->addLayout(lists);
    top->addStretch();

    // Created column by column, so that Tab walks the page as it reads.
    for (int column = 0; column < static_cast<int>(kFieldColumns.size()); ++column) {
        const character::FieldColumn& drawn = kFieldColumns[static_cast<std::size_t>(column)];
        QList<RuledTextField*> columnFields;
        for (int row = 0; row < kFieldRows; ++row) {
            const FieldCell& cell = drawn[static_cast<std::size_t>(row)];
            const QString caption = fromView(character::labelOf(cell)) + QLatin1Char(':');
            switch (cell.kind) {
            case FieldKind::Number: {
                const auto& layout = character::layoutOf(cell.field);
                auto* field = addTextField(arrayName("txt", layout.name), caption, character::ruleOf(cell.field),
                                           fields, row, column);
                numbers_[static_cast<std::size_t>(cell.field)] = field;
                columnFields << field;
                break;
            }
            case FieldKind::Name:
                name_ = addTextField(arrayName("txt", character::kNameLabel), caption, character::kNameRule, fields,
                                     row, column);
                columnFields << name_;
                break;
            case FieldKind::Status:
                status_ = new QComboBox(this);
                addLabelled(status_, arrayName("cmb", character::kStatusLabel), caption, fields, row, column);
                for (const auto name : character::kStatusNames) status_->addItem(fromView(name));
                status_->setCurrentIndex(-1);
                break;
            case FieldKind::Equipment:
            case FieldKind::Talent:
            case FieldKind::Technique: break;  // not in the text field columns
            }
        }
        // The fields of a column line up at one width: the drawn one, or what
        // the widest of them needs to show its longest text.
        int width = scale.px(kFieldWidthTwips[static_cast<std::size_t>(column)]);
        for (const RuledTextField* field : columnFields) width = std::max(width, field->widthFor(width));
        for (RuledTextField* field : columnFields) field->setFixedWidth(width);
        if (column == kStatusColumn) status_->setMinimumWidth(std::max(width, scale.px(kStatusWidthTwips)));
    }
    for (int column = 1; column < static_cast<int>(kFieldColumns.size()); ++column) {
        fields->setColumnMinimumWidth(3 * column - 1, scale.px(kColumnGapTwips));
    }
    fields->setVerticalSpacing(std::max(0, scale.px(kRowStepTwips) - numbers_[0]->sizeHint().height()));

    for (const auto& layout : character::kEquipmentLayouts) {
        auto* list = new MeasuredItemList(this);
        addLabelled(list, arrayName("cmb", layout.name), fromView(layout.name) + QLatin1Char(':'), lists,
                    static_cast<int>(layout.place), 0);
        // Every item list shows the one catalogue model; its row is the item code.
        if (!measures_.itemListSize.isValid()) {
            measures_.itemListSize = sizeForEveryItem(*list, scale.px(kEquipmentWidthTwips));
        }
        list->setMeasuredSize(measures_.itemListSize);
        list->setPreferredItems([place = layout.place](int code) { return character::itemSuitsPlace(place, code); });
        equipment_[static_cast<std::size_t>(layout.place)] = list;
    }
    lists->setVerticalSpacing(std::max(0, scale.px(kRowStepTwips) - equipment_[0]->sizeHint().height()));

    auto* frames = new QHBoxLayout;
    page->addLayout(frames);
    techniques_ = new TechniquesPanel(characterIndex, scale, this);
    talents_ = new TalentsPanel(characterIndex, scale, this);
    frames->addWidget(techniques_, 0, Qt::AlignTop);
    frames->addSpacing(scale.px(225));
    frames->addWidget(talents_, 0, Qt::AlignTop);
    frames->addStretch();
    page->addStretch();

    editingControls_ << techniques_ << talents_;
    for (int k = 1; k <= character::kTechniqueCount; ++k) {
        editingControls_ << techniques_->box(k);
        tabOrder_ << techniques_->box(k);
    }
    editingControls_ << techniques_->checkAllButton();
    tabOrder_ << techniques_->checkAllButton();
    for (int i = 0; i < character::kTalentCount; ++i) {
        editingControls_ << talents_->box(i);
        tabOrder_ << talents_->box(i);
    }
    for (QWidget* control : editingControls_) control->setEnabled(editingEnabled_);
    setPageTabOrder();
    bindToRecord();
    showRecord();
}

RuledTextField* CharacterPage::addTextField(const QString& arrayName, const QString& caption,
                                            const character::TextFieldRule& rule, QGridLayout* grid, int row,
                                            int column)
{
    auto* field = new RuledTextField(rule, beeper_, this);
    addLabelled(field, arrayName, caption, grid, row, column);
    return field;
}

// A field or list of this page with its label as buddy, in the page's grid
// and tab order.
void CharacterPage::addLabelled(QWidget* control, const QString& arrayName, const QString& caption, QGridLayout* grid,
                                int row, int column)
{
    control->setObjectName(indexedName(arrayName, index_));
    QLabel* label = captionLabel(arrayName, caption, index_, this);
    label->setBuddy(control);
    labels_.insert(control, label);
    grid->addWidget(label, row, 3 * column);
    grid->addWidget(control, row, 3 * column + 1, Qt::AlignLeft);
    editingControls_ << label << control;
    tabOrder_ << control;
}

void CharacterPage::setPageTabOrder()
{
    for (qsizetype i = 1; i < tabOrder_.size(); ++i) QWidget::setTabOrder(tabOrder_[i - 1], tabOrder_[i]);
}

void CharacterPage::bindToRecord()
{
    // A change of the player's makes what is shown what a save writes: the
    // control's note no longer applies. showRecord puts back the notes that do.
    // Each goes through the history: typing is one step per field, a list
    // choice or a box one step each, Check All one step for its 32 boxes.
    using state::StepKind;
    connect(name_, &RuledTextField::textSettled, this, [this](const QString& text) {
        history_.change(
            record_.name, [&] { record_.setName(text.toStdString()); }, StepKind::Typing);
        setNote(name_, {});
    });
    for (const auto& layout : character::kNumberLayouts) {
        const NumberField field = layout.field;
        auto* control = numbers_[static_cast<std::size_t>(field)];
        connect(control, &RuledTextField::textSettled, this, [this, field, control](const QString& text) {
            history_.change(
                record_.number(field), [&] { record_.setNumber(field, text.toStdString()); }, StepKind::Typing);
            setNote(control, {});
        });
    }
    connect(status_, &QComboBox::currentIndexChanged, this, [this](int index) {
        history_.change(record_.status, [&] { record_.setStatus(index); });
        setNote(status_, {});
    });
    for (const auto& layout : character::kEquipmentLayouts) {
        const auto place = layout.place;
        auto* control = equipment_[static_cast<std::size_t>(place)];
        connect(control, &QComboBox::currentIndexChanged, this, [this, place, control](int index) {
            history_.change(record_.item(place), [&] { record_.setItem(place, index); });
            setNote(control, {});
        });
    }
    connect(techniques_, &TechniquesPanel::learnedChanged, this, [this](int technique, bool learned) {
        history_.change(record_.technique(technique), [&] { record_.setTechnique(technique, learned); });
        setNote(techniques_->box(technique), {});
    });
    connect(techniques_, &TechniquesPanel::checkAllStarted, this, [this] { history_.beginGroup(); });
    connect(techniques_, &TechniquesPanel::checkAllFinished, this, [this] { history_.endGroup(); });
    // The talents' note is about bits no box changes: it stays.
    connect(talents_, &TalentsPanel::talentChanged, this, [this](int talentIndex, bool checked) {
        history_.change(record_.talentByte(talentIndex), [&] { record_.setTalent(talentIndex, checked); });
    });
}

void CharacterPage::showRecord()
{
    // The controls catching up with the record: no step of the player's.
    const state::EditHistory::Pause pause(history_);
    if (!built_) {
        clampRecord();
        return;
    }
    setTextAsChange(name_, record_.name.shown);
    for (const auto& layout : character::kNumberLayouts) {
        setTextAsChange(numbers_[static_cast<std::size_t>(layout.field)], record_.number(layout.field).shown);
    }
    status_->setCurrentIndex(record_.status.shown);
    for (const auto& layout : character::kEquipmentLayouts) {
        equipment_[static_cast<std::size_t>(layout.place)]->setCurrentIndex(record_.item(layout.place).shown);
    }
    for (int i = 0; i < character::kTalentCount; ++i) talents_->box(i)->setChecked(record_.talent(i));
    for (int k = 1; k <= character::kTechniqueCount; ++k) techniques_->setLearned(k, record_.technique(k).shown);
    updateStoredValueNotes();
}

void CharacterPage::updateStoredValueNotes()
{
    if (!built_) return;  // build() shows the notes with the record
    for (const character::CharacterField& field : character::characterFields()) {
        setNote(controlOf(field), QString::fromStdString(character::storedValueNote(record_, field)));
    }
}

QWidget* CharacterPage::controlOf(const character::CharacterField& field) const
{
    const auto which = static_cast<std::size_t>(field.which);
    switch (field.kind) {
    case FieldKind::Number: return numbers_[which];
    case FieldKind::Name: return name_;
    case FieldKind::Status: return status_;
    case FieldKind::Equipment: return equipment_[which];
    case FieldKind::Technique: return techniques_->box(field.which);
    case FieldKind::Talent: return talents_->box(field.which);
    }
    return nullptr;
}

// The note goes on the control and on its label, as the item editor's do.
void CharacterPage::setNote(QWidget* control, const QString& note)
{
    if (control == nullptr || control->toolTip() == note) return;
    control->setToolTip(note);
    if (QLabel* label = labels_.value(control)) label->setToolTip(note);
}

void CharacterPage::enableEditing()
{
    editingEnabled_ = true;
    for (QWidget* control : editingControls_) control->setEnabled(true);
}

void CharacterPage::clampRecord()
{
    for (const auto& layout : character::kNumberLayouts) {
        const auto& maximum = character::ruleOf(layout.field).clampMaximum;
        if (!maximum) continue;
        if (auto clamped = character::clampToMaximum(record_.number(layout.field).shown, *maximum)) {
            beeper_.beep();
            record_.setNumber(layout.field, *clamped);
        }
    }
}

}  // namespace quillmoor::mainwindow
