/*
 * Opens save states in the item window, edits slots and saves, then checks what the window shows
 * and which bytes the file holds. Tests set slot bytes with putSlot, work through the window's
 * controls and read the file back. Failing reads and writes come from a fault injector given to
 * the window's workflow, and the answers to its questions are queued on the scripted toolkit
 * before the action that asks them. Slots with unrecognised bytes show item 0 and quantity 0 with
 * a tooltip, and keep their bytes until the user changes them.
 */
#include "ItemWindowHarness.h"

#include "opensave/Messages.h"
#include "storage/FaultInjector.h"
#include "tests/support/FailAtOffset.h"

#include <algorithm>

namespace quillmoor::items {
namespace {

using quillmoor::testing::differingOffsets;
using quillmoor::testing::FailAtOffset;
using quillmoor::testing::readFile;
using quillmoor::testing::realisticSaveState;
using quillmoor::testing::writeFile;
using testing::Bytes;
using testing::putSlot;
using toolkit::Answer;

class OpenSaveItems : public testing::ItemWindowTest {
protected:
    std::string text(int slot) { return quantity(slot)->text().toStdString(); }
    // The list's index is the item code; -1 means nothing has been shown in the slot yet. Like
    // text(), this brings the slot's page to the front first.
    int code(int slot) { return items(slot)->currentIndex(); }
    std::size_t messageCount(const opensave::Message& message) const
    {
        return static_cast<std::size_t>(
            std::count(scripted.shownMessages.begin(), scripted.shownMessages.end(), message));
    }
    // Success messages of saves, with or without the line naming the backup kept.
    std::size_t savedCount() const
    {
        const opensave::Message succeeded = opensave::messages::itemSaveSucceeded();
        return static_cast<std::size_t>(std::count_if(
            scripted.shownMessages.begin(), scripted.shownMessages.end(), [&](const opensave::Message& shown) {
                // The kept copy's name follows this text and is left out of the comparison.
                return shown == succeeded ||
                       (shown.title == succeeded.title &&
                        shown.text.starts_with(succeeded.text + "\nA copy of the file as it was is kept as "));
            }));
    }
};

TEST_F(OpenSaveItems, ShowsBothSectionsAndSavesEachChangedSlotAsItsTwoBytes)
{
    Bytes bytes = realisticSaveState();
    // The top bit of the quantity byte picks the second section and the rest is the quantity: 0x85
    // is 0x80 + 5, and the code is 256 + 0x2C = 300.
    putSlot(bytes, 1, 0x2C, 0x85);  // second section, quantity 5
    putSlot(bytes, 2, 0xFF, 0x94);  // code 511, quantity 20
    putSlot(bytes, 3, 0xFF, 0x14);  // code 255, quantity 20
    putSlot(bytes, 4, 0x00, 0x80);  // code 256, quantity 0
    // The largest quantity recognised is 20 in either section, so 50 fails here and 0x95, which is
    // 0x80 + 21, fails by one in the next slot.
    putSlot(bytes, 5, 0x12, 50);    // not recognised
    putSlot(bytes, 6, 0x34, 0x95);  // not recognised
    putSlot(bytes, 512, 0x07, 0x03);
    const auto path = folder.write("game.zs1", bytes);

    open(path);
    EXPECT_TRUE(scripted.showed("Opening the file was successful!"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quillmoor Save State Editor - Item - game.zs1"));
    EXPECT_EQ((std::pair{code(1), text(1)}), (std::pair{300, std::string("5")}));
    EXPECT_EQ((std::pair{code(2), text(2)}), (std::pair{511, std::string("20")}));
    EXPECT_EQ((std::pair{code(3), text(3)}), (std::pair{255, std::string("20")}));
    EXPECT_EQ((std::pair{code(4), text(4)}), (std::pair{256, std::string("0")}));
    EXPECT_EQ((std::pair{code(5), text(5)}), (std::pair{0, std::string("0")})) << "the blank fill";
    // Slot 7 shows the same zeros as slot 5 but is recognised, so the tooltip alone tells the two
    // apart.
    EXPECT_EQ((std::pair{code(7), text(7)}), (std::pair{0, std::string("0")}));
    EXPECT_TRUE(items(5)->toolTip().contains(QStringLiteral("does not recognise")));
    EXPECT_TRUE(items(5)->toolTip().contains(QStringLiteral("0x32"))) << "names the quantity byte kept";
    EXPECT_TRUE(items(7)->toolTip().isEmpty());
    EXPECT_EQ((std::pair{code(512), text(512)}), (std::pair{7, std::string("3")})) << "a page built after the open";

    items(2)->setCurrentIndex(5);
    typeQuantity(2, QStringLiteral("0"));
    // From code 255 to 256 the item moves into the second section. Its item byte becomes 0x00 and
    // its quantity byte goes from 0x14 to 0x94, though the quantity stays 20.
    items(3)->setCurrentIndex(256);
    typeQuantity(6, QStringLiteral("3"));  // an unrecognised slot the user changes
    EXPECT_TRUE(items(6)->toolTip().isEmpty()) << "a changed slot no longer keeps its bytes";
    typeQuantity(512, QString());
    save();

    Bytes expected = bytes;
    putSlot(expected, 2, 0x05, 0x00);
    putSlot(expected, 3, 0x00, 0x94);
    // Typing a quantity alone gives up both old bytes: the item is saved as the 0 that was shown,
    // not as 0x34.
    putSlot(expected, 6, 0x00, 0x03);
    putSlot(expected, 512, 0x07, 0x00);  // an emptied box is saved as 0
    const Bytes saved = readFile(path);
    // Two bytes each in slots 2, 3 and 6, and one in slot 512, whose item byte 0x07 stays the
    // same.
    EXPECT_EQ(differingOffsets(bytes, saved).size(), 7u);
    EXPECT_TRUE(saved == expected);
    EXPECT_EQ(savedCount(), 1u);
    EXPECT_EQ(text(512), "0") << "the save fills the emptied box";
    EXPECT_FALSE(scripted.busy);
}

TEST_F(OpenSaveItems, SavingWithoutChangesLeavesEveryByteAsItWas)
{
    // Random bytes: most slots are not recognised, some are in either section.
    const Bytes bytes = quillmoor::testing::randomSaveState(7);
    const auto path = folder.write("random.zs3", bytes);
    scripted.answer({toolkit::Answer::Yes});  // open it, though its values are not the game's
    open(path);
    // Showing another page fills its controls, and that must not count as a change by the user.
    clickTab(26);
    save();
    save();
    EXPECT_TRUE(readFile(path) == bytes);
    EXPECT_EQ(savedCount(), 2u);
}

TEST_F(OpenSaveItems, ASecondOpenShowsTheSecondFileAndBlanksWhatItCannotShow)
{
    Bytes first = realisticSaveState();
    putSlot(first, 1, 3, 4);
    putSlot(first, 2, 7, 8);
    putSlot(first, 21, 1, 1);
    Bytes second = realisticSaveState();
    putSlot(second, 1, 9, 10);
    // A quantity of 60 is not recognised. The first file showed 7 and 8 in this slot, so values
    // left over from it would be noticed.
    putSlot(second, 2, 7, 60);
    putSlot(second, 21, 2, 0x82);
    const auto firstPath = folder.write("a.zs1", first);
    const auto secondPath = folder.write("b.zs2", second);

    open(firstPath);
    items(1)->setCurrentIndex(40);  // an edit the second open replaces
    open(secondPath);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quillmoor Save State Editor - Item - b.zs2"));
    EXPECT_EQ((std::pair{code(1), text(1)}), (std::pair{9, std::string("10")}));
    EXPECT_EQ((std::pair{code(2), text(2)}), (std::pair{0, std::string("0")})) << "not the first file's values";
    EXPECT_FALSE(items(2)->toolTip().isEmpty());
    // Byte 0x82 is the second section with quantity 2, so item byte 2 means code 256 + 2 = 258.
    EXPECT_EQ((std::pair{code(21), text(21)}), (std::pair{258, std::string("2")}));

    save();
    // Neither the edit made before the second open nor the blank shown for slot 2 may reach a
    // file.
    EXPECT_TRUE(readFile(secondPath) == second);
    EXPECT_TRUE(readFile(firstPath) == first);
}

TEST_F(OpenSaveItems, AFailedReadAnsweredYesBlanksItsSlotAndKeepsItsBytes)
{
    Bytes bytes = realisticSaveState();
    putSlot(bytes, 9, 0x11, 2);
    putSlot(bytes, 10, 0x22, 3);
    putSlot(bytes, 11, 0x33, 4);
    const auto path = folder.write("game.zs1", bytes);
    // Only slot 10's item byte fails, yet the whole slot is blanked, since a quantity without its
    // item would mislead.
    FailAtOffset failure(storage::FileOperation::Read, itemByteOffset(10));
    window->workflow().setFaultInjector(&failure);

    scripted.answer({Answer::Yes});
    open(path);
    EXPECT_EQ(messageCount(opensave::messages::loadErrorQuestion()), 1u);
    EXPECT_TRUE(scripted.showed("Opening finished, but 1 value(s) could not be read: Slot 10 item."));
    EXPECT_FALSE(scripted.showed("Opening the file was successful!"));
    EXPECT_EQ((std::pair{code(10), text(10)}), (std::pair{0, std::string("0")}));
    EXPECT_FALSE(items(10)->toolTip().isEmpty());
    EXPECT_EQ(code(11), 0x33);

    // The save now runs without faults. The window shows zeros for slot 10, but the file must keep
    // 0x22 and 3.
    window->workflow().setFaultInjector(nullptr);
    save();
    EXPECT_TRUE(readFile(path) == bytes);
}

TEST_F(OpenSaveItems, AFailedReadAnsweredNoStopsWhereItWas)
{
    Bytes bytes = realisticSaveState();
    putSlot(bytes, 9, 0x11, 2);
    putSlot(bytes, 11, 0x33, 4);
    const auto path = folder.write("game.zs1", bytes);
    FailAtOffset failure(storage::FileOperation::Read, itemByteOffset(10));
    window->workflow().setFaultInjector(&failure);

    scripted.answer({Answer::No});
    open(path);
    EXPECT_FALSE(scripted.showed("Opening the file was successful!"));
    // The file's name joins the caption only after an opening that finishes.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quillmoor Save State Editor - Item"));
    EXPECT_FALSE(scripted.busy);
    EXPECT_EQ(code(9), 0x11) << "what was read before stays shown";
    // Reading goes in slot order, so the stop at slot 10 leaves slot 11 without any value.
    EXPECT_EQ(code(11), -1) << "what was not read stays as it was";
    EXPECT_TRUE(window->menus().fileSave->isEnabled()) << "the checks had passed";
}

TEST_F(OpenSaveItems, AFailedWriteIsSkippedWithYesAndEndsTheSaveWithNo)
{
    Bytes bytes = realisticSaveState();
    putSlot(bytes, 1, 0x01, 1);
    putSlot(bytes, 2, 0x02, 2);
    const auto path = folder.write("game.zs1", bytes);
    open(path);
    items(1)->setCurrentIndex(0x41);
    typeQuantity(1, QStringLiteral("9"));
    items(2)->setCurrentIndex(0x42);

    // The file's opening is operation 0; slot 1's item byte is the first write.
    storage::FailNthOperation skipped(1);
    window->workflow().setFaultInjector(&skipped);
    // The first Yes confirms the save, the second answers the question about the failed write.
    scripted.answer({Answer::Yes, Answer::Yes});
    window->menus().fileSave->trigger();
    Bytes expected = bytes;
    // A slot's two bytes are written separately: the item byte keeps its old 0x01 while the
    // quantity 9 still goes in.
    putSlot(expected, 1, 0x01, 9);
    putSlot(expected, 2, 0x42, 2);
    EXPECT_TRUE(readFile(path) == expected);
    EXPECT_EQ(messageCount(opensave::messages::saveErrorQuestion()), 1u);
    EXPECT_EQ(savedCount(), 0u);
    EXPECT_TRUE(scripted.showed("Saving finished, but 1 value(s) could not be written: Slot 1 item."));

    // Puts the original bytes back, so that anything the second save writes would show up in the
    // comparison.
    writeFile(path, bytes);
    storage::FailNthOperation stopped(1);
    window->workflow().setFaultInjector(&stopped);
    // Yes starts the save again and No ends it at its first write, before slot 1's quantity or
    // slot 2 is reached.
    scripted.answer({Answer::Yes, Answer::No});
    window->menus().fileSave->trigger();
    EXPECT_TRUE(readFile(path) == bytes) << "nothing is written after the stop";
    EXPECT_EQ(savedCount(), 0u);
    EXPECT_FALSE(scripted.busy);
}

}  // namespace
}  // namespace quillmoor::items
