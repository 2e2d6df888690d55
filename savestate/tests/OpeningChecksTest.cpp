/*
 * Writes altered copies of a realistic save state to a temporary file, opens each through
 * SaveStateFile and compares checkOpening()'s verdict with the expected one.
 */
#include "savestate/OpeningChecks.h"
#include "savestate/SaveStateFile.h"
#include "tests/support/SaveStateFixture.h"

#include <gtest/gtest.h>

namespace quillmoor {
namespace {

using testing::Bytes;

struct OpeningCase {
    const char* name;
    Bytes bytes;
    OpeningOutcome expected;
};

// Takes the bytes by value, so the caller's valid state stays intact for the next case.
Bytes withByte(Bytes bytes, std::size_t offset, char value)
{
    bytes[offset] = static_cast<std::uint8_t>(value);
    return bytes;
}

TEST(OpeningChecks, ClassifyFilesByLengthSignatureAndVersion)
{
    const Bytes valid = testing::realisticSaveState(64);
    // The signature fills offsets 0 to 20. Twenty bytes cut it short, while twenty-one hold it
    // whole but no version, which counts as another version. Offset 25 lies in the version, so
    // changing it leaves the signature matching.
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
        ASSERT_TRUE(file.open(folder.write("state.zst", c.bytes), OpenPurpose::Load)) << c.name;
        EXPECT_EQ(checkOpening(file), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace quillmoor
