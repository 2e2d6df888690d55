/*
 * Checks the guards around a save against a real file in a temporary folder: the write lock, the
 * identity that tells one file from another, and the read-back of written bytes. Each test opens
 * handles for saving, disturbs the file or the operation from outside, and expects the guard to
 * report it. An injector handed to the handle makes single kinds of step fail without a faulty
 * disk.
 */
#include "safekeeping/SaveStateFile.h"
#include "storage/FileIdentity.h"
#include "storage/FileLock.h"
#include "tests/support/SaveStateFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace quillmoor::safekeeping {

using storage::FaultInjector;
using storage::FileIdentity;
using storage::FileOperation;
using storage::FileStep;
using storage::identityOf;
using storage::LockResult;
using storage::OpenPurpose;
using storage::stillNames;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(FileLock, ASecondWriterWaitsThenFindsTheFileBusy)
{
    testing::TemporaryFolder folder;
    const auto path = folder.write("state.zs1", testing::realisticSaveState(64));
    SaveStateFile first;
    SaveStateFile second;
    ASSERT_TRUE(first.open(path, OpenPurpose::Save));
    ASSERT_TRUE(second.open(path, OpenPurpose::Save));
    // Both handles belong to this one process and must still exclude each other, so the lock has
    // to go with the handle, not with the process.
    ASSERT_EQ(first.lockForWriting(), LockResult::Locked);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(second.lockForWriting(200ms), LockResult::Busy);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);

    // Closing the first handle ends its lock.
    first.close();
    EXPECT_EQ(second.lockForWriting(0ms), LockResult::Locked);
}

TEST(FileIdentity, TellsTheFileFromOneRenamedOverItOrResized)
{
    testing::TemporaryFolder folder;
    const auto path = folder.write("state.zs1", testing::realisticSaveState(64));
    const auto taken = identityOf(path);
    ASSERT_TRUE(taken.has_value());
    EXPECT_TRUE(stillNames(path, *taken));
    EXPECT_EQ(identityOf(folder.file("missing")), std::nullopt);

    // Same size, same bytes, but another file.
    const auto other = folder.write("other.zs1", testing::readFile(path));
    fs::rename(other, path);
    EXPECT_FALSE(stillNames(path, *taken));

    const auto renamed = identityOf(path);
    // Growing the file from 64 to 65 bytes keeps it the same file on disk, so only the size in the
    // identity can give the change away.
    fs::resize_file(path, 65);
    EXPECT_FALSE(stillNames(path, *renamed));
}

TEST(SaveStateFile, ReadBackFindsBytesThatDifferFromTheWritten)
{
    testing::TemporaryFolder folder;
    const auto path = folder.write("state.zs1", testing::realisticSaveState(256));
    SaveStateFile file;
    ASSERT_TRUE(file.open(path, OpenPurpose::Save));
    ASSERT_TRUE(file.writeField(100, {1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_TRUE(file.writeU8(200, 9));
    EXPECT_TRUE(file.flush());
    EXPECT_TRUE(file.readBack());

    // Another writer changes one byte this handle wrote.
    const int other = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(other, 0);
    // The field covers offsets 100 to 107, so offset 105 holds its sixth byte, 6. Writing 0 there
    // is sure to differ.
    const std::uint8_t byte = 0;
    ASSERT_EQ(::pwrite(other, &byte, 1, 105), 1);
    ::close(other);
    EXPECT_FALSE(file.readBack());
}

TEST(SaveStateFile, FlushAndReadBackFailWhenMadeTo)
{
    testing::TemporaryFolder folder;
    const auto path = folder.write("state.zs1", testing::realisticSaveState(256));
    for (auto operation : {FileOperation::Flush, FileOperation::ReadBack}) {
        // Fails every step of one kind and lets the others through, so the open and the write
        // below still succeed.
        struct FailOne final : FaultInjector {
            FileOperation which;
            explicit FailOne(FileOperation w) : which(w) {}
            bool shouldFail(const FileStep& step) override { return step.operation == which; }
        } faults(operation);
        SaveStateFile file(&faults);
        ASSERT_TRUE(file.open(path, OpenPurpose::Save));
        ASSERT_TRUE(file.writeU8(30, 1));
        // Each pass breaks one call alone: a failed flush leaves the read-back true, and the other
        // way round.
        EXPECT_EQ(file.flush(), operation != FileOperation::Flush);
        EXPECT_EQ(file.readBack(), operation != FileOperation::ReadBack);
    }
}

}  // namespace
}  // namespace quillmoor::safekeeping
