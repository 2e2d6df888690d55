#pragma once

#include "items/window/SlotPlacement.h"
#include "state/EditHistory.h"
#include "toolkit/TwipScale.h"

#include <QWidget>

#include <array>

namespace quillmoor::toolkit {
class Beeper;
}

namespace quillmoor::items {

struct InventoryRecord;
class SlotControls;

// The 26 stacked pages of inventory slots. Only one page is shown, and a
// page's controls are made the first time it is shown: the record holds every
// slot's values, so a page made late shows exactly what it would have shown.
class InventoryPages final : public QWidget {
    Q_OBJECT
public:
    InventoryPages(InventoryRecord& record, state::EditHistory& history, toolkit::Beeper& beeper,
                   const toolkit::TwipScale& scale, QWidget* parent);

    // The widget that sits between the item lists and the quantity boxes in
    // the order Tab walks through them.
    void setTabStrip(QWidget* tabStrip);

    // Shows and enables page p (1 to 26); hides and disables the others.
    void showPage(int page);
    int shownPage() const { return shownPage_; }

    void setEditingEnabled(bool enabled);
    // Every page made so far shows the record again.
    void showRecord();

    // The slot's controls, or nullptr while its page has not been shown.
    SlotControls* slot(int n) const { return slots_[static_cast<std::size_t>(n - 1)]; }

private:
    void build(int page);
    void applyTabOrder();

    InventoryRecord& record_;
    state::EditHistory& history_;
    toolkit::Beeper& beeper_;
    toolkit::TwipScale scale_;
    QWidget* tabStrip_ = nullptr;
    std::array<QWidget*, kPageCount> pages_{};
    std::array<SlotControls*, kSlotCount> slots_{};
    int shownPage_ = 0;
    bool editingEnabled_ = false;
};

}  // namespace quillmoor::items
