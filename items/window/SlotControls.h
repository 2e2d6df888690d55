#pragma once

#include "state/EditHistory.h"
#include "toolkit/TwipScale.h"

#include <QObject>

class QComboBox;
class QFont;
class QLabel;
class QWidget;

namespace quillmoor::toolkit {
class Beeper;
}

namespace quillmoor::items {

struct InventoryRecord;
struct SlotRecord;
class QuantityBox;

// The item windows' twip scale: the drawn one, grown where needed so that the
// widest slot number, "512:", fits its label.
toolkit::TwipScale slotNumberScale(const QFont& font);

// The four controls of one inventory slot on its page: the number label, the
// item list, the "Q:" label and the quantity box. What the user changes goes
// into the slot's record; showRecord() puts the record back on screen.
class SlotControls final : public QObject {
    Q_OBJECT
public:
    SlotControls(int slot, InventoryRecord& inventory, state::EditHistory& history, QWidget* page,
                 const toolkit::TwipScale& scale, toolkit::Beeper& beeper);

    // Shows the record's values; this is not an edit of the slot.
    void showRecord();
    void setEditingEnabled(bool enabled);

    QComboBox* itemList() const { return itemList_; }
    QuantityBox* quantityBox() const { return quantityBox_; }

private:
    void itemChosen(int code);
    void quantityChanged(const QString& text);
    void updateTip();

    int slot_;
    InventoryRecord& inventory_;
    state::EditHistory& history_;
    const SlotRecord& record() const;
    QLabel* numberLabel_;
    QComboBox* itemList_;
    QLabel* quantityLabel_;
    QuantityBox* quantityBox_;
    bool showingRecord_ = false;
};

}  // namespace quillmoor::items
