/*
 * Builds the save state the tests share and checks which bytes of a file changed and whether it
 * was written at all. partySaveState lays known values over realisticSaveState. ageFile has to run
 * before the command under test, since wasWritten only compares the file's time with the one
 * ageFile sets.
 */
#include "cli/tests/PartyFixture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quillmoor::testing {

namespace {
// Taken once at program start, so ageFile and wasWritten use the same instant.
const auto kAgedTime = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365);
}

Bytes partySaveState()
{
    Bytes bytes = realisticSaveState();
    const std::uint8_t name[] = {33, 44, 37, 56};  // A L E X
    for (std::uint32_t i = 0; i < 4; ++i) putU8(bytes, 0x80A2 + i, name[i]);
    putU8(bytes, 0x804E, 12);
    putU16(bytes, 0x8042, 120);
    putU16(bytes, 0x80CE, 1200);
    putU8(bytes, 0x8016, 0x03);
    putU8(bytes, 0x8090, 0x25);
    putU8(bytes, 0x8091, 0x01);
    putU8(bytes, 0x80CA, 0x81);
    putU8(bytes, 0x80CB, 0xFE);
    for (std::uint32_t k = 0; k < 5; ++k) putU8(bytes, 0x9074 + k, 0x01);
    putU8(bytes, 0x9079, 0x81);

    putU16(bytes, 0x7C42, 0xFFFF);
    putU8(bytes, 0x7CA2, 33);
    putU8(bytes, 0x7CA4, 34);
    putU16(bytes, 0x7F5D, 1000);

    putS32(bytes, 0x0E86, 123456);
    putU16(bytes, 0x0EEE, 300);

    putU8(bytes, 0x8BF4, 0x2C);
    // 0x85 is 0x80 + 5: the top bit adds 256 to item byte 0x2C (44), giving item 300, quantity 5.
    putU8(bytes, 0x8DF4, 0x85);
    putU8(bytes, 0x8BFC, 0x05);
    putU8(bytes, 0x8DFC, 50);
    return bytes;
}

void expectChangedBytes(const Bytes& before, const Bytes& after, const std::map<std::uint32_t, std::uint8_t>& expected)
{
    // Equal lengths also keep after[offset] in range below.
    ASSERT_EQ(before.size(), after.size()) << "the file changed its length";
    std::map<std::uint32_t, std::uint8_t> changed;
    for (std::uint32_t offset : differingOffsets(before, after)) changed[offset] = after[offset];
    EXPECT_EQ(changed, expected);
}

void ageFile(const std::filesystem::path& path) { std::filesystem::last_write_time(path, kAgedTime); }

bool wasWritten(const std::filesystem::path& path) { return std::filesystem::last_write_time(path) != kAgedTime; }

}  // namespace quillmoor::testing
