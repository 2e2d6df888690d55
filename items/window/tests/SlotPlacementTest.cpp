/*
 * Checks how slot numbers map to pages, rows and columns, first as plain arithmetic and then on
 * the widgets of an open item window. The second test compares the lists' positions with each
 * other and not with fixed pixels, so it does not depend on font or style. These positions count
 * from the parent widget, so they are compared only within one page.
 */
#include "items/window/SlotPlacement.h"

#include "ItemWindowHarness.h"

#include <QLabel>

namespace quillmoor::items {
namespace {

TEST(SlotPlacement, PagesFillTwoColumnsRowByRowTwentyAtATime)
{
    struct Case {
        int slot;
        SlotPlace place;
    };
    // A place reads page, position on the page, row and whether it is the left column. For slot
    // 512, 511 / 20 is 25 and leaves 11: page 26, position 12, and so row 6 on the right.
    for (const auto& [slot, place] :
         {Case{1, {1, 1, 1, true}}, Case{2, {1, 2, 1, false}}, Case{20, {1, 20, 10, false}}, Case{21, {2, 1, 1, true}},
          Case{500, {25, 20, 10, false}}, Case{501, {26, 1, 1, true}}, Case{512, {26, 12, 6, false}}}) {
        EXPECT_EQ(slotPlace(slot), place) << "slot " << slot;
    }
    EXPECT_EQ(firstSlotOfPage(26), 501);
    EXPECT_EQ(lastSlotOfPage(25), 500);
    EXPECT_EQ(lastSlotOfPage(26), 512);
}

using SlotPlacementOnScreen = testing::ItemWindowTest;

TEST_F(SlotPlacementOnScreen, SlotsSitInTheirRowAndColumnOfTheirPage)
{
    QComboBox* slot500 = items(500);
    QComboBox* slot499 = items(499);
    QComboBox* slot481 = items(481);
    EXPECT_EQ(slot500->parentWidget(), page(25));
    EXPECT_EQ(slot500->y(), slot499->y()) << "499 and 500 share row 10";
    EXPECT_GT(slot500->x(), slot499->x()) << "500 is in the right column";
    EXPECT_EQ(slot499->x(), slot481->x());

    const int rowPitch = items(503)->y() - items(501)->y();
    EXPECT_GT(rowPitch, 0);
    EXPECT_EQ(items(512)->parentWidget(), page(26));
    EXPECT_EQ(items(512)->y() - items(501)->y(), 5 * rowPitch) << "512 is in row 6";
    EXPECT_EQ(items(512)->x(), items(502)->x());
    EXPECT_EQ(page(26)->findChildren<QComboBox*>().size(), 12) << "rows 7 to 10 of the last page are empty";

    // The number label names the list for a screen reader.
    const auto labels = page(26)->findChildren<QLabel*>();
    const auto numberLabel = std::find_if(labels.begin(), labels.end(),
                                          [](QLabel* label) { return label->text() == QStringLiteral("512:"); });
    // Stops the test here, since the end iterator must not be dereferenced.
    ASSERT_NE(numberLabel, labels.end());
    EXPECT_EQ((*numberLabel)->buddy(), items(512));
    EXPECT_EQ(quantity(512)->accessibleName(), QStringLiteral("Quantity 512"));
}

}  // namespace
}  // namespace quillmoor::items
