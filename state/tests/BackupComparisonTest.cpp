// The backups an editor lists: each compared with the file, kept to the
// values that editor shows.
#include "character/CharacterLayout.h"
#include "items/InventoryLayout.h"
#include "safekeeping/Backups.h"
#include "state/BackupComparison.h"
#include "tests/support/SaveStateFixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quillmoor::state {
namespace {

using quillmoor::testing::Bytes;

TEST(BackupComparison, KeepsEachEditorToItsOwnValuesNewestFirst)
{
    quillmoor::testing::TemporaryFolder folder;
    Bytes bytes = quillmoor::testing::realisticSaveState();
    const auto file = folder.write("game.zst", bytes);
    ASSERT_TRUE(safekeeping::createBackup(file).made());  // the oldest: the file as written first

    // Fol and two slots change before the second backup.
    quillmoor::testing::putU8(bytes, character::kFolOffset,
                              static_cast<std::uint8_t>(bytes[character::kFolOffset] ^ 1));
    quillmoor::testing::putU8(bytes, items::quantityByteOffset(3), 7);
    quillmoor::testing::putU8(bytes, items::quantityByteOffset(9), 2);
    quillmoor::testing::writeFile(file, bytes);
    ASSERT_TRUE(safekeeping::createBackup(file).made());
    // And then the encounters, as the file is now.
    quillmoor::testing::putU8(bytes, character::kEncountersOffset,
                              static_cast<std::uint8_t>(bytes[character::kEncountersOffset] ^ 1));
    quillmoor::testing::writeFile(file, bytes);

    std::ostringstream warnings;
    const StateSnapshot now = readSnapshot(file, warnings);
    const auto party = compareBackups(file, now, ShownValues::Party);
    const auto inventory = compareBackups(file, now, ShownValues::Inventory);
    ASSERT_EQ(party.size(), 2u);
    ASSERT_EQ(inventory.size(), 2u);

    // Newest first: it differs only in the encounters, the inventory editor sees nothing.
    EXPECT_EQ(party[0].values.size(), 1u);
    EXPECT_EQ(inventory[0].values.size(), 0u);
    EXPECT_EQ(party[1].values.size(), 2u);
    ASSERT_EQ(inventory[1].values.size(), 2u);
    for (const auto& value : inventory[1].values) EXPECT_EQ(value.target.kind, EditTarget::Kind::Slot);
    for (const auto& value : party[1].values) EXPECT_EQ(value.target.kind, EditTarget::Kind::Party);
    EXPECT_EQ(inventory[1].values[0].target.number, 3);
    EXPECT_EQ(party[0].backup.path, safekeeping::listBackups(file).front().path);
}

TEST(BackupComparison, AnUnreadableBackupIsListedWithWhy)
{
    quillmoor::testing::TemporaryFolder folder;
    const auto file = folder.write("game.zst", quillmoor::testing::realisticSaveState());
    const auto made = safekeeping::createBackup(file);
    ASSERT_TRUE(made.made());
    quillmoor::testing::writeFile(made.backup, Bytes{});  // emptied since

    std::ostringstream warnings;
    const auto list = compareBackups(file, readSnapshot(file, warnings), ShownValues::Party);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FALSE(list[0].error.empty());
    EXPECT_TRUE(list[0].values.empty());
}

}  // namespace
}  // namespace quillmoor::state
