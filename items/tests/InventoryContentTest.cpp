/*
 * Runs the item editor's open and save against save-state files in a temporary folder and compares
 * the results byte by byte. A typical test builds a byte image, plants chosen slots in it, opens
 * the file through ItemEditor, edits the inventory and checks the shown slots, the questions asked
 * and the file after a save. Random images supply many slots the editor does not recognise, and
 * injected read failures supply slots that could not be read or were not reached.
 */
#include "items/InventoryContent.h"
#include "opensave/Messages.h"
#include "opensave/ProgramNames.h"
#include "tests/support/ContentEditor.h"
#include "tests/support/FailAtOffset.h"
#include "tests/support/RecordingFrontEnd.h"
#include "tests/support/SaveStateFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmoor::items {
namespace {

using quillmoor::testing::Bytes;
namespace support = quillmoor::testing;

// Slot n's item byte lies at 0x8BF3 + n, its quantity byte 512 bytes later.
constexpr std::uint32_t itemAt(int slot) { return 0x8BF3u + static_cast<std::uint32_t>(slot); }
// Slot 1 gives 0x8DF4, the byte right after slot 512's item byte at 0x8DF3.
constexpr std::uint32_t quantityAt(int slot) { return 0x8DF3u + static_cast<std::uint32_t>(slot); }

// Takes raw bytes and encodes nothing, so a test can also plant a quantity byte that the editor
// does not recognise.
void putSlot(Bytes& bytes, int slot, std::uint8_t itemByte, std::uint8_t quantityByte)
{
    support::putU8(bytes, itemAt(slot), itemByte);
    support::putU8(bytes, quantityAt(slot), quantityByte);
}

// The item editor's model driven through File > Open and File > Save.
struct ItemEditor : support::ContentEditor<InventoryRecord, InventoryContent> {
    ItemEditor() : ContentEditor({std::string(opensave::kItemProgramName), opensave::messages::itemSaveSucceeded()}) {}

    // Another name for the base's `record`, not a copy, so an edit made through it is what the
    // next save sees.
    InventoryRecord& inventory = record;
    SlotRecord& slot(int n) { return inventory.slot(n); }
};

void expectSameFile(const Bytes& expected, const std::filesystem::path& path)
{
    // Comparing the list of differing offsets with an empty one makes a failure name the offsets
    // that differ instead of printing two whole files.
    EXPECT_EQ(support::differingOffsets(expected, support::readFile(path)), std::vector<std::uint32_t>{});
}

// The part of a slot these tests compare. Stored bytes and the edit flags are left out, so slots
// with different histories can still be equal here.
struct Shown {
    int itemCode;
    std::string quantity;
    bool recognised;
    friend bool operator==(const Shown&, const Shown&) = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& shown)
{
    return out << shown.itemCode << " x\"" << shown.quantity << "\"" << (shown.recognised ? "" : " (not recognised)");
}

Shown shown(const SlotRecord& slot) { return {slot.itemCode, slot.quantityText, slot.recognised}; }

// Plants both sections, the highest quantity and two bad quantity bytes. In slot 1, 0x85 is the
// section flag 0x80 plus 5, so item byte 0x2C (44) reads as 44 + 256 = 300. Slot 100 holds 0x15,
// which is 21, one above the limit.
TEST(InventoryContent, OpenShowsRecognisedSlotsAndTheBlankFillForTheRest)
{
    Bytes bytes = support::realisticSaveState();
    putSlot(bytes, 1, 0x2C, 0x85);
    putSlot(bytes, 2, 0xFF, 0x94);
    putSlot(bytes, 3, 0x10, 50);
    putSlot(bytes, 100, 0x33, 0x15);
    putSlot(bytes, 511, 0x07, 0x80);
    putSlot(bytes, 512, 0xFF, 0x14);
    support::TemporaryFolder folder;
    ItemEditor editor;
    editor.open(folder.write("game.zs1", bytes));

    const std::vector<std::pair<int, Shown>> cases{
        {1, {300, "5", true}},  {2, {511, "20", true}},  {3, {0, "0", false}},     {4, {0, "0", true}},
        {100, {0, "0", false}}, {511, {263, "0", true}}, {512, {255, "20", true}},
    };
    for (const auto& [slot, expected] : cases) EXPECT_EQ(shown(editor.slot(slot)), expected) << "slot " << slot;
    // Slots 3 and 4 show the same values, item 0 with quantity "0". Only the recognised flag tells
    // the blank fill from a slot that really stores zeros.
    EXPECT_TRUE(editor.slot(3).keepsUnrecognisedBytes());
    EXPECT_FALSE(editor.slot(4).keepsUnrecognisedBytes());
}

// Opens two files in one editor. Slot 3 is readable in the first and unrecognised in the second,
// so a value left over from the first open would show up there.
TEST(InventoryContent, ASecondOpenShowsOnlyTheSecondFile)
{
    Bytes first = support::realisticSaveState();
    putSlot(first, 3, 0x10, 0x05);
    putSlot(first, 4, 0x20, 0x86);
    Bytes second = support::realisticSaveState();
    putSlot(second, 3, 0x10, 50);  // not recognised
    putSlot(second, 4, 0x21, 0x01);
    support::TemporaryFolder folder;
    ItemEditor editor;
    editor.open(folder.write("first.zs1", first));
    // Makes sure that slot 3 did show the first file's item; without this the blank shown after
    // the second open would prove nothing.
    ASSERT_EQ(shown(editor.slot(3)), (Shown{16, "5", true}));
    editor.ui.clear();
    editor.open(folder.write("second.zs1", second));

    // Not the first file's slot 3: that would pass another inventory off as this one's.
    EXPECT_EQ(shown(editor.slot(3)), (Shown{0, "0", false}));
    EXPECT_EQ(shown(editor.slot(4)), (Shown{0x21, "1", true}));
}

// A quantity byte is recognised for 42 of its 256 values, 0 to 20 and 128 to 148, so a random
// image covers mainly slots that have to go back exactly as they were read.
TEST(InventoryContent, ASaveWithoutChangesLeavesEveryByteAsItWas)
{
    Bytes bytes = support::randomSaveState(12);  // mostly slots the editor does not recognise
    putSlot(bytes, 1, 0x2C, 0x85);
    putSlot(bytes, 512, 0xFF, 0x14);
    support::TemporaryFolder folder;
    const auto path = folder.write("game.zs1", bytes);
    ItemEditor editor;
    editor.open(path);

    EXPECT_EQ(editor.save(), opensave::SaveResult::Saved);
    EXPECT_EQ(editor.ui.messages, std::vector<opensave::Message>{opensave::messages::itemSaveSucceeded()});
    expectSameFile(bytes, path);
    // The second save works from the record as the first one left it, which must still give the
    // same bytes.
    EXPECT_EQ(editor.save(), opensave::SaveResult::Saved);
    expectSameFile(bytes, path);
}

// A save puts back the slot bytes seen at the open, recognised or not, even where the file has
// since changed. Bytes outside the inventory keep their newer values.
TEST(InventoryContent, ASaveWritesBackEverySlotItReadAndNoOtherByte)
{
    // The file changes under the editor between the open and the save.
    const Bytes opened = support::randomSaveState(13);
    const Bytes changedMeanwhile = support::randomSaveState(14);
    support::TemporaryFolder folder;
    const auto path = folder.write("game.zs1", opened);
    ItemEditor editor;
    editor.open(path);
    support::writeFile(path, changedMeanwhile);

    EXPECT_EQ(editor.save(), opensave::SaveResult::Saved);
    Bytes expected = changedMeanwhile;
    // 0x8BF4 is slot 1's item byte and 0x8FF3 slot 512's quantity byte: 1024 bytes, two for each
    // of the 512 slots.
    for (std::uint32_t offset = 0x8BF4; offset <= 0x8FF3; ++offset) expected[offset] = opened[offset];
    expectSameFile(expected, path);
}

// Covers the edits that affect the encoding: moving between sections, changing an unrecognised
// slot and emptying a quantity. Slot 3 is planted with a bad quantity and left alone, so its bytes
// 0x10 and 50 must survive.
TEST(InventoryContent, ChangedSlotsAreEncodedAndUnchangedUnrecognisedSlotsKeepTheirBytes)
{
    Bytes before = support::randomSaveState(15);
    putSlot(before, 1, 0x2C, 0x85);
    putSlot(before, 3, 0x10, 50);
    putSlot(before, 4, 0x11, 200);
    putSlot(before, 5, 0x05, 0x03);
    putSlot(before, 511, 0x00, 0x00);
    putSlot(before, 512, 0x00, 0x00);
    support::TemporaryFolder folder;
    const auto path = folder.write("game.zs1", before);
    ItemEditor editor;
    editor.open(path);

    editor.inventory.setItemCode(1, 44);       // first section now; the quantity stays 5
    editor.inventory.setQuantityText(4, "7");  // not recognised, changed: its blank fill item goes with it
    editor.inventory.setQuantityText(5, "");   // emptied: saved as 0
    editor.inventory.setItemCode(511, 256);
    editor.inventory.setItemCode(512, 511);
    editor.inventory.setQuantityText(512, "20");
    EXPECT_EQ(editor.save(), opensave::SaveResult::Saved);

    Bytes expected = before;
    // Codes 44 and 300 share the item byte 0x2C, so the move shows only in the quantity byte,
    // where 0x85 loses its flag and becomes 0x05.
    putSlot(expected, 1, 0x2C, 0x05);
    putSlot(expected, 4, 0x00, 0x07);
    putSlot(expected, 5, 0x05, 0x00);
    // Code 256 is item byte 0x00 in the second section, so the flag is stored even with quantity
    // 0: 0x80.
    putSlot(expected, 511, 0x00, 0x80);
    putSlot(expected, 512, 0xFF, 0x94);
    expectSameFile(expected, path);
    // The save also brings the record into line with the file: the emptied box now holds "0".
    EXPECT_EQ(editor.slot(5).quantityText, "0");

    // A fresh editor has no state from the edits, so it can show only what the file holds. Slot 4,
    // unrecognised before, must now be recognised.
    ItemEditor reopened;
    reopened.open(path);
    for (int n : {1, 4, 5, 511, 512}) {
        EXPECT_EQ(shown(reopened.slot(n)), (Shown{editor.slot(n).itemCode, editor.slot(n).quantityText, true}))
            << "slot " << n;
    }
}

// Neither "x" nor "21" fits a slot. Each one raises its own error question, and going on after it
// leaves both bytes of that slot as they were while the save still ends as Saved.
TEST(InventoryContent, AQuantityThatCannotBeStoredAsksAndKeepsTheSlot)
{
    Bytes before = support::randomSaveState(16);
    putSlot(before, 2, 0x30, 0x02);
    putSlot(before, 9, 0x31, 0x83);
    support::TemporaryFolder folder;
    const auto path = folder.write("game.zs1", before);
    ItemEditor editor;
    editor.open(path);

    editor.inventory.setQuantityText(2, "x");
    editor.inventory.setQuantityText(9, "21");
    EXPECT_EQ(editor.save({true, true}), opensave::SaveResult::Saved);
    EXPECT_EQ(editor.ui.questions, (std::vector<opensave::Message>{opensave::messages::saveQuestion(),
                                                                   opensave::messages::saveErrorQuestion(),
                                                                   opensave::messages::saveErrorQuestion()}));
    expectSameFile(before, path);
}

// Slot 6 loses only its item byte and slot 7 loses both. One failed read is enough for the blank
// fill, even though slot 6's quantity byte 0x85 would be valid by itself.
TEST(InventoryContent, ASlotWhoseReadFailedShowsTheBlankFillAndKeepsItsBytes)
{
    Bytes before = support::randomSaveState(17);
    putSlot(before, 6, 0x2C, 0x85);
    putSlot(before, 7, 0x2D, 0x04);
    support::TemporaryFolder folder;
    const auto path = folder.write("game.zs1", before);
    ItemEditor editor;
    support::FailAtOffset faults(storage::FileOperation::Read, {itemAt(6), itemAt(7), quantityAt(7)});
    editor.workflow.setFaultInjector(&faults);
    // One answer for each of the three failing reads, so that the open carries on to the end.
    editor.ui.answers = {true, true, true};
    ASSERT_EQ(editor.workflow.openSaveState(path).result, opensave::OpenResult::Loaded);
    editor.workflow.setFaultInjector(nullptr);

    for (int n : {6, 7}) {
        EXPECT_EQ(shown(editor.slot(n)), (Shown{0, "0", false})) << "slot " << n;
        EXPECT_TRUE(editor.slot(n).keepsUnrecognisedBytes()) << "slot " << n;
    }
    EXPECT_EQ(editor.save(), opensave::SaveResult::Saved);
    expectSameFile(before, path);
}

// The second open stops at slot 100, and the save then goes to that second file. The record was
// filled from the first file before, so a slot written without having been read would carry the
// first file's values into the second.
TEST(InventoryContent, SlotsAnOpenNeverReachedAreNotWritten)
{
    support::TemporaryFolder folder;
    const auto first = folder.write("first.zs1", support::realisticSaveState());
    const Bytes secondBytes = support::randomSaveState(18);
    const auto second = folder.write("second.zs1", secondBytes);

    ItemEditor editor;
    editor.open(first);
    support::FailAtOffset stop(storage::FileOperation::Read, itemAt(100));
    editor.workflow.setFaultInjector(&stop);
    // Declining to continue is what turns the failed read into a stopped open.
    editor.ui.answers = {false};
    ASSERT_EQ(editor.workflow.openSaveState(second).result, opensave::OpenResult::Stopped);
    editor.workflow.setFaultInjector(nullptr);
    EXPECT_FALSE(editor.slot(100).keepsUnrecognisedBytes());

    // Both values of slot 1 are set, so its expected bytes do not depend on what the random image
    // held there.
    editor.inventory.setItemCode(1, 1);
    editor.inventory.setQuantityText(1, "1");
    EXPECT_EQ(editor.save(), opensave::SaveResult::Saved);
    Bytes expected = secondBytes;
    putSlot(expected, 1, 0x01, 0x01);
    expectSameFile(expected, second);
}

}  // namespace
}  // namespace quillmoor::items

namespace quillmoor::items {
namespace {

// The length given is the offset of slot 257's quantity byte, so the last byte in the file is slot
// 256's quantity and all 512 item bytes are present.
TEST(InventoryContent, AShortFileSavesUnchangedWithoutQuestionsAndNeverGrows)
{
    // The file ends halfway through the quantity bytes: slots 257 to 512 show
    // their item byte with the zero past the end as quantity; that zero is not
    // the file's to write back.
    const Bytes bytes = support::randomSaveState(23, quantityAt(257));
    support::TemporaryFolder folder;
    const auto path = folder.write("short.zs2", bytes);
    ItemEditor editor;
    editor.open(path);
    // A quantity byte of zero has no section flag, so the code shown is the plain item byte.
    EXPECT_EQ(editor.slot(512).itemCode, bytes[itemAt(512)]);
    EXPECT_EQ(editor.slot(512).quantityText, "0");

    EXPECT_EQ(editor.save(), opensave::SaveResult::Saved);
    EXPECT_EQ(editor.ui.questions.size(), 1u);  // only "Are you sure"
    // Comparing the whole contents checks the length too, so a byte added at the end would fail
    // here.
    EXPECT_EQ(support::readFile(path), bytes);

    // A changed slot whose quantity byte lies past the end: its item byte is
    // written, its quantity byte cannot be without growing the file.
    editor.inventory.setItemCode(300, bytes[itemAt(300)] == 7 ? 8 : 7);
    EXPECT_EQ(editor.save({true}), opensave::SaveResult::Saved);
    EXPECT_EQ(editor.ui.questions.size(), 2u);  // "Are you sure", then the quantity byte
    Bytes expected = bytes;
    expected[itemAt(300)] = bytes[itemAt(300)] == 7 ? 8 : 7;
    EXPECT_EQ(support::readFile(path), expected);
}

// The unsaved-edits state: set by a set that changes a slot, cleared by an
// open and by a save that wrote everything.
TEST(InventoryContent, AnyChangedFollowsSetsOpensAndSaves)
{
    Bytes bytes = support::realisticSaveState();
    putSlot(bytes, 3, 0x07, 0x32);  // not recognised
    support::TemporaryFolder folder;
    const auto path = folder.write("game.zs2", bytes);
    ItemEditor editor;
    editor.open(path);
    EXPECT_FALSE(editor.inventory.anyChanged());

    editor.inventory.setItemCode(2, editor.slot(2).itemCode);  // the same code: no change
    EXPECT_FALSE(editor.inventory.anyChanged());
    // Always raises the flags even for equal text, so an unrecognised slot can be claimed with the
    // values it already shows.
    editor.inventory.setQuantityText(3, editor.slot(3).quantityText, opensave::SetMode::Always);
    EXPECT_TRUE(editor.inventory.anyChanged());
    EXPECT_EQ(editor.save(), opensave::SaveResult::Saved);
    EXPECT_FALSE(editor.inventory.anyChanged());

    // This edit is not saved, so only the open that follows can clear the state.
    editor.inventory.setItemCode(7, editor.slot(7).itemCode + 1);
    EXPECT_TRUE(editor.inventory.anyChanged());
    editor.ui.clear();
    editor.open(path);
    EXPECT_FALSE(editor.inventory.anyChanged());

    editor.inventory.setQuantityText(8, "21");  // no quantity a slot can hold: the save skips it
    EXPECT_EQ(editor.save({true}), opensave::SaveResult::Saved);
    // Saved does not mean that everything was written: a skipped slot keeps the edits pending.
    EXPECT_TRUE(editor.inventory.anyChanged());
}

}  // namespace
}  // namespace quillmoor::items
