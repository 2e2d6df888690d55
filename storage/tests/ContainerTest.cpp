// The file layer under the fields: which container a file opens as, and what
// an open that only looks holds of the file.
#include "safekeeping/DiskFile.h"
#include "safekeeping/SaveStateFile.h"
#include "storage/Container.h"
#include "storage/HeldFile.h"
#include "storage/WorkMemory.h"
#include "tests/support/SaveStateFixture.h"

#include <gtest/gtest.h>

namespace quillmoor::storage {

using safekeeping::readWholeFile;
using safekeeping::SaveStateFile;

namespace {

using testing::Bytes;

TEST(Container, ZsnesStateIsReadAndWrittenInPlaceAtTheLayoutsOffsets)
{
    const testing::TemporaryFolder folder;
    const auto path = folder.file("game.zst");
    Bytes bytes = testing::realisticSaveState();
    bytes[kZsnesWorkMemoryOffset + 0x273] = 0x5A;  // the party's money, low byte: offset 0x0E86
    testing::writeFile(path, bytes);

    SaveStateFile file;
    ASSERT_TRUE(file.open(path, OpenPurpose::Save));
    EXPECT_EQ(file.emulator(), "ZSNES");
    EXPECT_TRUE(file.hasZsnesHeader());
    EXPECT_EQ(file.readU8(0x0E86), 0x5A);
    // The write goes to the byte after the one just read, so the two checks cannot hide each
    // other's mistakes.
    ASSERT_TRUE(file.writeU8(0x0E87, 0x77));
    ASSERT_TRUE(file.flush());
    EXPECT_TRUE(file.readBack());
    file.close();

    // The expected file is the original with this one byte changed; comparing whole files shows
    // that the flush left the rest alone.
    bytes[0x0E87] = 0x77;
    EXPECT_EQ(testing::readFile(path), bytes);
}

TEST(Container, ALookReadsTheFileOnceAndKeepsWhatItRead)
{
    const testing::TemporaryFolder folder;
    const auto path = folder.file("game.zst");
    Bytes bytes = testing::realisticSaveState();
    bytes[0x7C4E] = 12;
    testing::writeFile(path, bytes);

    SaveStateFile file;
    ASSERT_TRUE(file.open(path, OpenPurpose::Read));
    // Taken before the other program's write, so it describes the file as the look found it.
    const auto identity = file.identity();
    // Another program writes the file after the look opened it: the look
    // goes on with the one consistent read it made.
    bytes[0x7C4E] = 99;
    testing::writeFile(path, bytes);
    EXPECT_EQ(file.readU8(0x7C4E), 12);
    ASSERT_TRUE(identity.has_value());
    EXPECT_EQ(identity->size, bytes.size());
    // Opening for reading alone refuses a write and fails the lock, even with no other holder.
    EXPECT_FALSE(file.writeU8(0x7C4E, 1));
    EXPECT_EQ(file.lockForWriting(std::chrono::milliseconds(0)), LockResult::Failed);
}

TEST(Container, WholeFileReadNamesWhatItCannotRead)
{
    const testing::TemporaryFolder folder;
    std::string error;
    // The system words this reason, so the test asks only that there is one.
    EXPECT_FALSE(readWholeFile(folder.file("missing.zst"), error));
    EXPECT_FALSE(error.empty());

    error.clear();
    EXPECT_FALSE(readWholeFile(folder.path(), error));
    EXPECT_EQ(error, "not a regular file");

    const auto path = folder.file("game.zst");
    const Bytes bytes = testing::randomSaveState(7);
    testing::writeFile(path, bytes);
    // `error` still holds the folder's reason here, so success is judged by the returned value.
    const auto whole = readWholeFile(path, error);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->bytes, bytes);
    EXPECT_EQ(whole->identity.size, bytes.size());
}

TEST(Container, SnapshotStoreServesOnlyItsFileAndOnlyForLooking)
{
    const Bytes bytes = testing::randomSaveState(3);
    // The store answers from the bytes and identity handed to it here; the last expectations get
    // both back unchanged.
    SnapshotStore store("/saves/game.zst", bytes, FileIdentity{1, 2, bytes.size()});
    bool readOnly = false;
    EXPECT_EQ(store.open("/saves/other.zst", OpenPurpose::Read, readOnly), nullptr);
    // The path is the right one this time: the purpose alone makes the store refuse.
    EXPECT_EQ(store.open("/saves/game.zst", OpenPurpose::Save, readOnly), nullptr);
    EXPECT_EQ(store.kindOf("/saves/other.zst"), PathKind::Missing);
    EXPECT_FALSE(store.createBackup("/saves/game.zst").made());

    // The same file class reads through the store it is given, so callers need no second way of
    // looking.
    SaveStateFile file(nullptr, store);
    ASSERT_TRUE(file.open("/saves/game.zst", OpenPurpose::Read));
    EXPECT_EQ(file.wholeFile(), bytes);
    EXPECT_EQ(file.identity(), (FileIdentity{1, 2, bytes.size()}));
}

TEST(WorkMemory, ZsnesOffsetsMapToWorkMemoryAddresses)
{
    // The lower edge: 0xC12 is just outside, 0xC13 is the first byte inside.
    EXPECT_FALSE(inWorkMemory(kZsnesWorkMemoryOffset - 1));
    EXPECT_TRUE(inWorkMemory(kZsnesWorkMemoryOffset));
    // 0x7C16 less 0xC13 is 0x7003.
    EXPECT_EQ(workMemoryAddress(0x7C16), 0x7003u);
    // The upper edge is 0x20C13, one past the end. Two bytes from 0x20C11 stop exactly there and
    // fit; two from 0x20C12 would reach 0x20C14.
    EXPECT_TRUE(inWorkMemory(kWorkMemoryEnd - 2, 2));
    EXPECT_FALSE(inWorkMemory(kWorkMemoryEnd - 1, 2));
}

}  // namespace
}  // namespace quillmoor::storage
