#include "items/window/SlotControls.h"

#include "items/InventoryRecord.h"
#include "items/window/QuantityBox.h"
#include "items/window/SlotPlacement.h"
#include "toolkit/ItemList.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>

namespace quillmoor::items {

toolkit::TwipScale slotNumberScale(const QFont& font)
{
    return toolkit::TwipScale(QFontMetrics(font), QStringLiteral("512:"), 300);
}

namespace {

// Places in twips on the page, for the left and the right column.
struct ColumnPlaces {
    int numberLeft, itemsLeft, itemsWidth, quantityLabelLeft, quantityLeft;
};
constexpr ColumnPlaces kLeftColumn{-15, 315, 3675, 4050, 4275};
constexpr ColumnPlaces kRightColumn{4605, 4935, 3630, 8625, 8850};
constexpr int kRowPitch = 360;

QString byteText(const std::optional<std::uint8_t>& byte)
{
    if (!byte) return QStringLiteral("unreadable");
    return QStringLiteral("0x") + QString::number(*byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

}  // namespace

SlotControls::SlotControls(int slot, InventoryRecord& inventory, state::EditHistory& history, QWidget* page,
                           const toolkit::TwipScale& scale, toolkit::Beeper& beeper)
    : QObject(page), slot_(slot), inventory_(inventory), history_(history)
{
    const SlotPlace place = slotPlace(slot);
    const ColumnPlaces& column = place.leftColumn ? kLeftColumn : kRightColumn;
    // Whole pixels a row, so that every row of every page is spaced alike.
    // Labels take the height of their list and centre on it, whatever the font.
    const int rowTop = scale.px(kRowPitch) * (place.row - 1);

    numberLabel_ = new QLabel(QStringLiteral("%1:").arg(slot), page);
    numberLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    numberLabel_->setGeometry(scale.rect(column.numberLeft, 0, 315, 315).translated(0, rowTop));

    itemList_ = new toolkit::ItemList(page);
    itemList_->setObjectName(QStringLiteral("cmbItems_%1").arg(slot));
    // Nothing here may ask for the list's popup or its size hint: either
    // would make a view, or measure 512 labels, for each of 512 lists.
    itemList_->setGeometry(scale.rect(column.itemsLeft, 0, column.itemsWidth, 315).translated(0, rowTop));
    numberLabel_->setBuddy(itemList_);

    quantityLabel_ = new QLabel(QStringLiteral("Q:"), page);
    quantityLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    quantityLabel_->setGeometry(scale.rect(column.quantityLabelLeft, 0, 225, 315).translated(0, rowTop));

    quantityBox_ = new QuantityBox(beeper, page);
    quantityBox_->setObjectName(QStringLiteral("txtQuantity_%1").arg(kSlotCount + slot));
    quantityBox_->setAccessibleName(QStringLiteral("Quantity %1").arg(slot));
    quantityBox_->setGeometry(scale.rect(column.quantityLeft, 0, 300, 315).translated(0, rowTop));

    connect(itemList_, &QComboBox::currentIndexChanged, this, &SlotControls::itemChosen);
    connect(quantityBox_, &QuantityBox::quantityChanged, this, &SlotControls::quantityChanged);
    showRecord();
}

const SlotRecord& SlotControls::record() const { return inventory_.slot(slot_); }

void SlotControls::showRecord()
{
    showingRecord_ = true;
    itemList_->setCurrentIndex(record().itemCode);
    quantityBox_->setText(QString::fromStdString(record().quantityText));
    showingRecord_ = false;
    updateTip();
}

void SlotControls::setEditingEnabled(bool enabled)
{
    for (QWidget* control : {static_cast<QWidget*>(numberLabel_), static_cast<QWidget*>(itemList_),
                             static_cast<QWidget*>(quantityLabel_), static_cast<QWidget*>(quantityBox_)}) {
        control->setEnabled(enabled);
    }
}

void SlotControls::itemChosen(int code)
{
    if (showingRecord_) return;
    // A choice is one step; typing a quantity one step until the box loses the focus.
    history_.change(inventory_.slot(slot_), [&] { inventory_.setItemCode(slot_, code); });
    updateTip();
}

void SlotControls::quantityChanged(const QString& text)
{
    if (showingRecord_) return;
    history_.change(
        inventory_.slot(slot_), [&] { inventory_.setQuantityText(slot_, text.toStdString()); },
        state::StepKind::Typing);
    updateTip();
}

void SlotControls::updateTip()
{
    QString tip;
    if (record().keepsUnrecognisedBytes()) {
        tip = QStringLiteral(
                  "Slot %1 holds values this editor does not recognise\n(item byte %2, quantity byte %3).\n"
                  "They stay in the file unless you change this slot.")
                  .arg(slot_)
                  .arg(byteText(record().storedItemByte), byteText(record().storedQuantityByte));
    }
    numberLabel_->setToolTip(tip);
    itemList_->setToolTip(tip);
    quantityBox_->setToolTip(tip);
}

}  // namespace quillmoor::items
