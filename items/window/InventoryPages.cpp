/*
 * Stacks one container widget per page in the same place and fills a container with its slot
 * controls on demand. The slot pointers double as the record of what has been built: a null entry
 * means that slot's page is not made yet, and the loops over the slots skip it. A change of
 * editing state reaches the built slots at once and is kept for those built later. Each build also
 * relinks the Tab chain from the start, because new lists and boxes belong in the middle of it.
 */
#include "items/window/InventoryPages.h"

#include "items/InventoryRecord.h"
#include "items/window/QuantityBox.h"
#include "items/window/SlotControls.h"

#include <QComboBox>

namespace quillmoor::items {

InventoryPages::InventoryPages(InventoryRecord& record, state::EditHistory& history, toolkit::Beeper& beeper,
                               const toolkit::TwipScale& scale, QWidget* parent)
    : QWidget(parent), record_(record), history_(history), beeper_(beeper), scale_(scale)
{
    for (int p = 1; p <= kPageCount; ++p) {
        auto* page = new QWidget(this);
        page->setObjectName(QStringLiteral("ptrGroup_%1").arg(p));
        page->setGeometry(scale_.rect(0, 0, 9300, 3615));
        page->hide();
        page->setEnabled(false);
        pages_[static_cast<std::size_t>(p - 1)] = page;
    }
}

void InventoryPages::setTabStrip(QWidget* tabStrip)
{
    tabStrip_ = tabStrip;
    applyTabOrder();
}

void InventoryPages::showPage(int page)
{
    // One slot stands for its whole page, since build() fills them together. Building comes before
    // the loop because Qt shows children along with their parent, while a child added to an
    // already visible parent stays hidden until it is shown itself. The page must be within 1 to
    // kPageCount: it is used as an array index unchecked.
    if (slot(firstSlotOfPage(page)) == nullptr) build(page);
    for (int p = 1; p <= kPageCount; ++p) {
        QWidget* container = pages_[static_cast<std::size_t>(p - 1)];
        container->setVisible(p == page);
        container->setEnabled(p == page);
    }
    shownPage_ = page;
}

void InventoryPages::setEditingEnabled(bool enabled)
{
    editingEnabled_ = enabled;
    for (SlotControls* controls : slots_) {
        if (controls != nullptr) controls->setEditingEnabled(enabled);
    }
}

void InventoryPages::showRecord()
{
    for (SlotControls* controls : slots_) {
        if (controls != nullptr) controls->showRecord();
    }
}

void InventoryPages::build(int page)
{
    QWidget* container = pages_[static_cast<std::size_t>(page - 1)];
    for (int n = firstSlotOfPage(page); n <= lastSlotOfPage(page); ++n) {
        auto* controls = new SlotControls(n, record_, history_, container, scale_, beeper_);
        // A page first shown after editing was enabled would otherwise miss that call, which
        // reached only the slots existing then.
        controls->setEditingEnabled(editingEnabled_);
        slots_[static_cast<std::size_t>(n - 1)] = controls;
    }
    applyTabOrder();
}

void InventoryPages::applyTabOrder()
{
    // Item lists in slot order, the tab strip, then the quantity boxes in slot
    // order; hidden pages are skipped by Tab, so it walks the shown page only.
    QWidget* previous = nullptr;
    // Links each widget after the one before it; the first has no predecessor and only starts the
    // chain. With two pages built, the order is both pages' lists, the strip, then both pages'
    // boxes.
    auto append = [&previous](QWidget* next) {
        if (previous != nullptr) QWidget::setTabOrder(previous, next);
        previous = next;
    };
    for (SlotControls* controls : slots_) {
        if (controls != nullptr) append(controls->itemList());
    }
    if (tabStrip_ != nullptr) append(tabStrip_);
    for (SlotControls* controls : slots_) {
        if (controls != nullptr) append(controls->quantityBox());
    }
}

}  // namespace quillmoor::items
