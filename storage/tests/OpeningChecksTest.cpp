/*
 * Pins how checkOpening sorts a file by its length and its first 26 bytes: a signature at offsets
 * 0 to 20, then a version at 21 to 25. The first test goes through real files opened by
 * SaveStateFile. The second hands checkOpening a reader of its own that logs the offsets asked for
 * and can fail one of them, so the number of reads is checked along with the outcome.
 */
#include "safekeeping/SaveStateFile.h"
#include "storage/OpeningChecks.h"
#include "tests/support/SaveStateFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quillmoor::storage {

using safekeeping::SaveStateFile;

namespace {

using testing::Bytes;

struct OpeningCase {
    const char* name;
    Bytes bytes;
    OpeningOutcome expected;
};

// Takes its bytes by value, so the valid state it is given stays unchanged for the next case.
Bytes withByte(Bytes bytes, std::size_t offset, char value)
{
    bytes[offset] = static_cast<std::uint8_t>(value);
    return bytes;
}

TEST(OpeningChecks, ClassifyFilesByLengthSignatureAndVersion)
{
    const Bytes valid = testing::realisticSaveState(64);
    // Twenty bytes are one short of the signature. Twenty-one hold it whole but no version, which
    // counts as another version, not as a foreign file. Offsets 20 and 25 are the last bytes of
    // the two parts.
    const std::vector<OpeningCase> cases{
        {"empty", {}, OpeningOutcome::Empty},
        {"one byte", Bytes{'Z'}, OpeningOutcome::NotASaveState},
        {"twenty bytes", Bytes(valid.begin(), valid.begin() + 20), OpeningOutcome::NotASaveState},
        {"signature only", Bytes(valid.begin(), valid.begin() + 21), OpeningOutcome::OtherVersion},
        {"wrong case", withByte(valid, 0, 'z'), OpeningOutcome::NotASaveState},
        {"last signature character", withByte(valid, 20, 'f'), OpeningOutcome::NotASaveState},
        {"older version", withByte(valid, 25, '5'), OpeningOutcome::OtherVersion},
        {"valid", valid, OpeningOutcome::Valid},
    };
    testing::TemporaryFolder folder;
    for (const auto& c : cases) {
        SaveStateFile file;
        // Even the empty file has to open: telling it apart is left to checkOpening.
        ASSERT_TRUE(file.open(folder.write("state.zst", c.bytes), OpenPurpose::Load)) << c.name;
        const auto length = file.length();
        ASSERT_TRUE(length.has_value()) << c.name;
        EXPECT_EQ(checkOpening(*length, [&](std::uint32_t offset) { return file.readU8(offset); }), c.expected)
            << c.name;
    }
}

// A byte that fails to read leaves the text short; the version bytes are only
// read once the signature matches.
TEST(OpeningChecks, FailedReadsAndTheOrderOfReads)
{
    const Bytes valid = testing::realisticSaveState(64);
    struct ReadCase {
        const char* name;
        Bytes bytes;
        std::optional<std::uint32_t> failingOffset;
        OpeningOutcome expected;
        std::size_t reads;
    };
    // A whole check reads 21 + 5 = 26 bytes. A failed or wrong signature byte still lets the other
    // signature reads happen, hence 21 and not 4 or 1; a failure at 23 likewise does not stop the
    // reads at 24 and 25.
    const std::vector<ReadCase> cases{
        {"valid", valid, std::nullopt, OpeningOutcome::Valid, 26},
        {"signature byte fails", valid, 3, OpeningOutcome::NotASaveState, 21},
        {"version byte fails", valid, 23, OpeningOutcome::OtherVersion, 26},
        {"foreign file", withByte(valid, 0, 'X'), std::nullopt, OpeningOutcome::NotASaveState, 21},
    };
    for (const auto& c : cases) {
        std::vector<std::uint32_t> read;
        const auto outcome = checkOpening(c.bytes.size(), [&](std::uint32_t offset) -> std::optional<std::uint8_t> {
            read.push_back(offset);
            // An empty failingOffset equals no offset, so those cases fail no read within the
            // file.
            if (offset == c.failingOffset || offset >= c.bytes.size()) return std::nullopt;
            return c.bytes[offset];
        });
        EXPECT_EQ(outcome, c.expected) << c.name;
        EXPECT_EQ(read.size(), c.reads) << c.name;
    }
}

}  // namespace
}  // namespace quillmoor::storage
