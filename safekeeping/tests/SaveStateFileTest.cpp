/*
 * Pins down how a save-state file is read and written on disk: little-endian values at fixed
 * offsets, zeros for reads past the end, refusal of writes that do not fit, and what each open
 * purpose allows. The write tests compare the whole file afterwards, so a stray change to a
 * neighbouring byte or to the length shows up. The last tests put a FieldReader or FieldWriter and
 * a StepRunner on top of the file, with injected faults, to show how a yes or no after a failure
 * decides whether the remaining steps run.
 */
#include "opensave/FieldAccess.h"
#include "safekeeping/SaveStateFile.h"
#include "storage/FaultInjector.h"
#include "tests/support/FailAtOffset.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/SaveStateFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace quillmoor::safekeeping {

using opensave::FieldReader;
using opensave::FieldWriter;
using opensave::OperationStopped;
using opensave::StepRunner;
using storage::FailNthOperation;
using storage::FileOperation;
using storage::OpenPurpose;
using storage::PathKind;

namespace {

using testing::Bytes;
namespace fs = std::filesystem;

// The highest offsets either editor touches: the last technique byte and the
// last inventory quantity byte.
constexpr std::uint32_t kLastTechnique = 0x90F3;
// Both offsets are odd, so two-byte and four-byte values placed here are not aligned.
constexpr std::uint32_t kLastQuantity = 0x8FF3;

// All four widths are read from the same offset: u8 expects the first byte, u16 and s16 the first
// two, s32 all four.
struct ReadCase {
    const char* name;
    std::uint32_t offset;
    std::vector<std::uint8_t> bytes;  // placed at offset
    std::uint8_t u8;
    std::uint16_t u16;
    std::int16_t s16;
    std::int32_t s32;
};

TEST(SaveStateFile, ReadsEachWidthLittleEndianWithItsSign)
{
    // In the sign-bit case, 00 80 gives 0x8000, which is 32768 unsigned and -32768 signed, and all
    // four bytes give 0x80008000, or -2147450880. In the money case, 40 42 0F 00 is 0x000F4240, or
    // 1000000, while the shorter reads see only 0x40 and 0x4240.
    const std::vector<ReadCase> cases{
        {"all ones", kLastTechnique, {0xFF, 0xFF, 0xFF, 0xFF}, 255, 65535, -1, -1},
        {"sign bits only", kLastQuantity, {0x00, 0x80, 0x00, 0x80}, 0, 32768, -32768, -2147450880},
        {"largest positive", kLastTechnique, {0xFF, 0x7F, 0xFF, 0x7F}, 255, 32767, 32767, 2147450879},
        {"byte order", kLastQuantity, {0x78, 0x56, 0x34, 0x12}, 0x78, 0x5678, 0x5678, 0x12345678},
        {"money", 0x0E86, {0x40, 0x42, 0x0F, 0x00}, 0x40, 0x4240, 0x4240, 1000000},
    };
    testing::TemporaryFolder folder;
    for (const auto& c : cases) {
        Bytes bytes = testing::realisticSaveState();
        // The default state must reach at least to 0x90F7, four bytes from the highest offset, or
        // this copy would run off the vector.
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + c.offset);
        SaveStateFile file;
        ASSERT_TRUE(file.open(folder.write("state.zst", bytes), OpenPurpose::Load)) << c.name;
        EXPECT_EQ(file.readU8(c.offset), c.u8) << c.name;
        EXPECT_EQ(file.readU16(c.offset), c.u16) << c.name;
        EXPECT_EQ(file.readS16(c.offset), c.s16) << c.name;
        EXPECT_EQ(file.readS32(c.offset), c.s32) << c.name;
    }
}

TEST(SaveStateFile, WritesEachWidthInPlaceAndChangesNoOtherByte)
{
    struct WriteCase {
        const char* name;
        std::uint32_t offset;
        // A plain function pointer is enough because the lambdas below capture nothing; each fixes
        // its width and value and is told only the handle and the offset.
        bool (*write)(SaveStateFile&, std::uint32_t);
        std::vector<std::uint8_t> expected;
    };
    // The expected bytes are the two's complement value, lowest byte first: -2 is 0xFFFE and
    // becomes FE FF. The lowest s32 starts three bytes early, at 0x90F0, so that its top byte, 80,
    // lands exactly on the last technique byte.
    const std::vector<WriteCase> cases{
        {"u8", kLastTechnique, [](SaveStateFile& f, std::uint32_t o) { return f.writeU8(o, 0xAB); }, {0xAB}},
        {"u16 top",
         kLastQuantity,
         [](SaveStateFile& f, std::uint32_t o) { return f.writeU16(o, 65535); },
         {0xFF, 0xFF}},
        {"s16 minus two",
         kLastTechnique,
         [](SaveStateFile& f, std::uint32_t o) { return f.writeS16(o, -2); },
         {0xFE, 0xFF}},
        {"s16 lowest",
         kLastQuantity,
         [](SaveStateFile& f, std::uint32_t o) { return f.writeS16(o, -32768); },
         {0x00, 0x80}},
        {"s32 lowest",
         kLastTechnique - 3,
         [](SaveStateFile& f, std::uint32_t o) { return f.writeS32(o, INT32_MIN); },
         {0x00, 0x00, 0x00, 0x80}},
        {"s32 byte order",
         kLastQuantity,
         [](SaveStateFile& f, std::uint32_t o) { return f.writeS32(o, 0x12345678); },
         {0x78, 0x56, 0x34, 0x12}},
    };
    testing::TemporaryFolder folder;
    for (const auto& c : cases) {
        const Bytes before = testing::randomSaveState(7);
        const auto path = folder.write("state.zst", before);
        {
            // The inner block ends the handle before the file is read back through another one.
            SaveStateFile file;
            ASSERT_TRUE(file.open(path, OpenPurpose::Save)) << c.name;
            EXPECT_TRUE(c.write(file, c.offset)) << c.name;
        }
        Bytes expected = before;
        std::copy(c.expected.begin(), c.expected.end(), expected.begin() + c.offset);
        EXPECT_EQ(testing::readFile(path), expected) << c.name;
    }
}

TEST(SaveStateFile, ReadsPastTheEndGiveZeroes)
{
    // The file ends right after the last technique byte but one.
    Bytes bytes = testing::realisticSaveState(kLastTechnique + 2);
    // The file is 0x90F5 bytes long, so these two markers, at 0x90F3 and 0x90F4, are its last
    // bytes.
    bytes[kLastTechnique] = 0x11;
    bytes[kLastTechnique + 1] = 0x22;
    testing::TemporaryFolder folder;
    SaveStateFile file;
    ASSERT_TRUE(file.open(folder.write("short.zst", bytes), OpenPurpose::Load));

    EXPECT_EQ(file.readS32(kLastTechnique), 0x2211);  // two bytes in the file, two past it
    // Starts on the last byte: 0x22 comes from the file and the upper byte counts as zero.
    EXPECT_EQ(file.readS16(kLastTechnique + 1), 0x22);
    EXPECT_EQ(file.readU8(kLastTechnique + 2), 0);
    EXPECT_EQ(file.readS16(kLastTechnique + 2), 0);
    EXPECT_EQ(file.readS32(0x00FFFFFF), 0);
    // Reading beyond the end must not have made the file longer.
    EXPECT_EQ(file.length(), kLastTechnique + 2);
}

TEST(SaveStateFile, WritesPastTheEndFailAndLeaveTheFileAsItWas)
{
    const Bytes before = testing::randomSaveState(3, kLastTechnique + 2);  // last byte at 0x90F4
    testing::TemporaryFolder folder;
    const auto path = folder.write("short.zst", before);
    {
        SaveStateFile file;
        ASSERT_TRUE(file.open(path, OpenPurpose::Save));
        // The first offset past the end, 0x90F5.
        EXPECT_FALSE(file.writeU8(kLastTechnique + 2, 1));
        EXPECT_FALSE(file.writeS16(kLastTechnique + 1, 0x0101));  // straddles the end
        // Covers 0x90F2 to 0x90F5, so three bytes would fit and one would not. The write is
        // refused as a whole and the three are not kept.
        EXPECT_FALSE(file.writeS32(kLastTechnique - 1, 0x01010101));
        EXPECT_FALSE(file.writeU16(0x00FFFFFF, 1));
    }
    EXPECT_EQ(testing::readFile(path), before);

    // The last byte itself can still be written.
    {
        SaveStateFile file;
        ASSERT_TRUE(file.open(path, OpenPurpose::Save));
        EXPECT_TRUE(file.writeU8(kLastTechnique + 1, 0x5A));
    }
    Bytes expected = before;
    expected[kLastTechnique + 1] = 0x5A;
    EXPECT_EQ(testing::readFile(path), expected);
}

TEST(SaveStateFile, NeitherPurposeCreatesAMissingFileAndANamedPipeNeverBlocks)
{
    testing::TemporaryFolder folder;
    for (OpenPurpose purpose : {OpenPurpose::Load, OpenPurpose::Save}) {
        const auto path = folder.file("new.zst");
        SaveStateFile file;
        EXPECT_FALSE(file.open(path, purpose));
        EXPECT_FALSE(file.isOpen());
        EXPECT_FALSE(fs::exists(path));
        // The text is the system's own for a missing file, so the cause of the failed open reaches
        // the caller unchanged.
        EXPECT_EQ(file.lastError(), "No such file or directory");
    }
    // Read-only to the user, so a Load falls back to reading: it opens at
    // once without a writer and is refused as what it is.
    const auto pipe = folder.file("pipe.zst");
    // A blocking open of a pipe for reading waits until somebody opens it for writing. Nobody does
    // here, so an open that waited would hang the test rather than fail it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0400), 0);
    SaveStateFile file;
    EXPECT_FALSE(file.open(pipe, OpenPurpose::Load));
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(pathKind(pipe), PathKind::NamedPipe);
    EXPECT_EQ(pathKind(folder.path()), PathKind::Folder);
    EXPECT_EQ(pathKind(folder.file("none")), PathKind::Missing);
}

TEST(SaveStateFile, ReadingNeverCreatesNorWritesAFile)
{
    const Bytes before = testing::randomSaveState(12, 0x9100);
    testing::TemporaryFolder folder;
    const auto path = folder.write("state.zst", before);
    {
        SaveStateFile file;
        ASSERT_TRUE(file.open(path, OpenPurpose::Read));
        EXPECT_TRUE(file.isReadOnly());
        EXPECT_EQ(file.readU8(kLastTechnique), before[kLastTechnique]);
        // The complement differs from the stored byte whatever that is, so a write that slipped
        // through would show in the comparison below.
        EXPECT_FALSE(file.writeU8(kLastTechnique, static_cast<std::uint8_t>(~before[kLastTechnique])));
    }
    EXPECT_EQ(testing::readFile(path), before);

    SaveStateFile file;
    EXPECT_FALSE(file.open(folder.file("gone.zst"), OpenPurpose::Read));
    EXPECT_FALSE(fs::exists(folder.file("gone.zst")));
}

TEST(SaveStateFile, FoldersAndMissingFoldersDoNotOpen)
{
    testing::TemporaryFolder folder;
    fs::create_directory(folder.file("saves.zst"));
    for (auto purpose : {OpenPurpose::Load, OpenPurpose::Save, OpenPurpose::Read}) {
        SaveStateFile file;
        EXPECT_FALSE(file.open(folder.file("saves.zst"), purpose));
        EXPECT_FALSE(file.open(folder.file("missing") / "state.zst", purpose));
        EXPECT_FALSE(file.isOpen());
        // Without an open file there is no value at all, unlike a read past the end of an open
        // one, which gives 0.
        EXPECT_FALSE(file.length().has_value());
        EXPECT_FALSE(file.readU8(0).has_value());
    }
    // A failed open must not create the folder on the way to the file either.
    EXPECT_FALSE(fs::exists(folder.file("missing")));
}

TEST(SaveStateFile, AReadOnlyFileOpensForViewingButNotForSaving)
{
    const Bytes before = testing::randomSaveState(11, 0x9100);
    testing::TemporaryFolder folder;
    const auto path = folder.write("locked.zst", before);
    testing::makeReadOnly(path);

    // The superuser is not held back by permission bits, so a Save would open after all. The
    // rights are dropped only once the file is written and made read-only, and the test is skipped
    // where they cannot be dropped.
    testing::OrdinaryUser user(folder.path());
    if (user.failed()) GTEST_SKIP() << "cannot drop the superuser's rights here";
    {
        SaveStateFile file;
        ASSERT_TRUE(file.open(path, OpenPurpose::Load));
        EXPECT_TRUE(file.isReadOnly());
        EXPECT_EQ(file.length(), before.size());
        EXPECT_EQ(file.readU8(kLastTechnique), before[kLastTechnique]);
        EXPECT_FALSE(file.writeU8(kLastTechnique, static_cast<std::uint8_t>(~before[kLastTechnique])));
    }
    SaveStateFile file;
    EXPECT_FALSE(file.open(path, OpenPurpose::Save));
    EXPECT_EQ(testing::readFile(path), before);
}

TEST(StepRunner, YesSkipsAFailedWriteAndTheRestGoOn)
{
    const Bytes before = testing::realisticSaveState(0x100);
    testing::TemporaryFolder folder;
    const auto path = folder.write("state.zst", before);

    // Hits only the write that begins at 0x41. The writes below cover 0x40, then 0x41 to 0x42,
    // then 0x43 to 0x46, so just the middle one fails.
    testing::FailAtOffset faults(FileOperation::Write, 0x41);
    SaveStateFile file(&faults);
    ASSERT_TRUE(file.open(path, OpenPurpose::Save));
    int questions = 0;
    StepRunner steps([&] {
        ++questions;
        return true;
    });
    FieldWriter writer(file, steps);
    EXPECT_TRUE(writer.u8(0x40, 1));
    EXPECT_FALSE(writer.s16(0x41, 0x0202));
    EXPECT_TRUE(writer.s32(0x43, 0x03030303));
    EXPECT_FALSE(writer.fail(0, "not a whole number"));  // a value that cannot be written asks the same way
    file.close();

    // One question for the failed write and one for the value that could not be written; both also
    // count as failures.
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(steps.failures(), 2);
    Bytes expected = before;
    expected[0x40] = 1;
    // Offsets 0x41 and 0x42 are left out on purpose: the skipped write must leave their old bytes.
    for (std::uint32_t o = 0x43; o < 0x47; ++o) expected[o] = 3;
    EXPECT_EQ(testing::readFile(path), expected);
}

TEST(StepRunner, NoStopsAtTheFailedStepAndKeepsWhatWasDone)
{
    const Bytes before = testing::realisticSaveState(0x100);
    testing::TemporaryFolder folder;
    const auto path = folder.write("state.zst", before);

    // The count starts at 0: the open is 0, the write at 0x40 is 1, and the write at 0x41 is 2 and
    // fails.
    FailNthOperation faults(2);  // open, first write, then this one
    SaveStateFile file(&faults);
    ASSERT_TRUE(file.open(path, OpenPurpose::Save));
    StepRunner steps([] { return false; });
    FieldWriter writer(file, steps);
    std::vector<std::uint32_t> written;
    try {
        for (std::uint32_t o = 0x40; o < 0x44; ++o) {
            writer.u8(o, 0xEE);
            // Reached only when the write returned. The exception at 0x41 skips it, so the list
            // ends with 0x40, and 0x42 and 0x43 are never tried.
            written.push_back(o);
        }
        FAIL() << "the operation went on after No";
    } catch (const OperationStopped&) {
    }
    file.close();

    EXPECT_EQ(written, std::vector<std::uint32_t>{0x40});
    Bytes expected = before;
    expected[0x40] = 0xEE;
    EXPECT_EQ(testing::readFile(path), expected);
}

TEST(StepRunner, AFailedReadGivesNoValueAndTheNextReadsGoOn)
{
    Bytes bytes = testing::realisticSaveState(0x100);
    bytes[0x40] = 7;
    bytes[0x41] = 8;
    testing::TemporaryFolder folder;
    testing::FailAtOffset faults(FileOperation::Read, 0x40);
    SaveStateFile file(&faults);
    ASSERT_TRUE(file.open(folder.write("state.zst", bytes), OpenPurpose::Load));
    StepRunner steps([] { return true; });
    FieldReader reader(file, steps);
    // A read that fails gives no value rather than 0, so it cannot be mistaken for a stored zero.
    EXPECT_EQ(reader.u8(0x40), std::nullopt);
    EXPECT_EQ(reader.u8(0x41), 8);
    EXPECT_EQ(steps.failures(), 1);

    // The same file and the same fault with the answer no: the two-byte read also begins at 0x40,
    // fails, and now throws instead of giving no value.
    StepRunner stopping([] { return false; });
    FieldReader stoppingReader(file, stopping);
    EXPECT_THROW(stoppingReader.s16(0x40), OperationStopped);
}

}  // namespace
}  // namespace quillmoor::safekeeping
