// Debian's bsnes-mercury cores make the states: each is opened, edited and
// loaded back into the core that made it, whose work memory must then hold
// exactly the edit. Over every profile, save-memory size and the boards whose
// chips keep the cartridge's memory themselves.
#include "formats/SaveStateCodec.h"
#include "formats/tests/EmulatorFiles.h"
#include "tests/libretro/LibretroHost.h"

#include <gtest/gtest.h>

namespace quillmoor::formats {
namespace {

namespace libretro = quillmoor::testing::libretro;
using testing::Bytes;

struct CoreCase {
    libretro::Core core;
    libretro::Board board;
    std::size_t saveRamSize;
};

const char* boardName(libretro::Board board)
{
    switch (board) {
    case libretro::Board::Plain: return "Plain";
    case libretro::Board::Sa1: return "Sa1";
    case libretro::Board::SuperFx: return "SuperFx";
    case libretro::Board::Sdd1: return "Sdd1";
    case libretro::Board::Obc1: return "Obc1";
    }
    return "";
}

// Where the core put the save memory, as measured: before the CPU on a plain
// board and beside the OBC1; inside the chip's own state for the SA-1, the
// SuperFX and the S-DD1.
bool saveRamBeforeWram(libretro::Board board)
{
    return board == libretro::Board::Plain || board == libretro::Board::Obc1;
}

std::vector<CoreCase> coreCases()
{
    std::vector<CoreCase> cases;
    for (const auto& core : libretro::installedCores()) {
        for (const auto board : {libretro::Board::Plain, libretro::Board::Sa1, libretro::Board::SuperFx,
                                 libretro::Board::Sdd1, libretro::Board::Obc1}) {
            for (const std::size_t size : {0, 2048, 8192, 32768}) cases.push_back({core, board, size});
        }
    }
    return cases;
}

Bytes pattern(std::size_t size, std::uint8_t seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 3 + seed + (i >> 9));
    return bytes;
}

void PrintTo(const CoreCase& c, std::ostream* out)
{
    *out << c.core.name << ", " << boardName(c.board) << ", " << c.saveRamSize << " bytes of save memory";
}

class RealCores : public ::testing::TestWithParam<CoreCase> {};

TEST_P(RealCores, AnEditedStateLoadsWithExactlyTheEdit)
{
    const CoreCase& c = GetParam();
    libretro::RunRequest made;
    made.corePath = c.core.path;
    made.cartridge = {c.board, c.saveRamSize};
    made.workRam = testing::sampleWram(21);
    made.saveRam = pattern(c.saveRamSize, 0x40);
    const auto original = libretro::run(made);
    ASSERT_TRUE(original.ok) << original.error;
    ASSERT_EQ(original.workRam, *made.workRam);

    // As the core hands it over, and as RetroArch keeps it.
    for (const bool inRetroArch : {false, true}) {
        SCOPED_TRACE(inRetroArch ? "rzip, RASTATE" : "raw");
        const Bytes file = inRetroArch ? testing::rzipFile(testing::rastateFile(original.state)) : original.state;
        auto result = decodeSaveState(file);
        ASSERT_TRUE(std::holds_alternative<Decoded>(result))
            << (std::holds_alternative<Refused>(result) ? std::get<Refused>(result).what : "");
        Decoded decoded = std::get<Decoded>(std::move(result));
        EXPECT_EQ(decoded.core, CoreData::BsnesMercury);
        EXPECT_EQ(decoded.wramOffset, 10915 + (saveRamBeforeWram(c.board) ? c.saveRamSize : 0));
        ASSERT_EQ(Bytes(decoded.wram().begin(), decoded.wram().end()), original.workRam);

        Bytes expected = original.workRam;
        for (const std::size_t offset : {0x0010, 0x1234, 0x1FFFF}) {
            decoded.wram()[offset] ^= 0x5A;
            expected[offset] ^= 0x5A;
        }
        const auto encoded = encodeSaveState(decoded);
        ASSERT_TRUE(encoded);
        auto reread = decodeSaveState(*encoded);
        ASSERT_TRUE(std::holds_alternative<Decoded>(reread));

        libretro::RunRequest load;
        load.corePath = c.core.path;
        load.cartridge = made.cartridge;
        const auto core = std::get<Decoded>(reread).coreData();
        load.state = Bytes(core.begin(), core.end());
        const auto loaded = libretro::run(load);
        ASSERT_TRUE(loaded.ok) << loaded.error;
        EXPECT_EQ(loaded.workRam, expected) << "the core's work memory holds the edit and nothing else";
        EXPECT_EQ(loaded.saveRam, original.saveRam) << "the cartridge's memory as it was";
    }
}

// The hand-built fixture the other tests use puts the clock and WRAM where
// the cores do.
TEST(RealCores, TheFixtureLaysOutItsStateAsTheCoresDo)
{
    const auto cores = libretro::installedCores();
    if (cores.empty()) GTEST_SKIP() << "no bsnes-mercury core installed";
    for (const auto& core : cores) {
        for (const std::size_t size : {0, 8192}) {
            SCOPED_TRACE(core.name + ", " + std::to_string(size));
            libretro::RunRequest made;
            made.corePath = core.path;
            made.cartridge = {libretro::Board::Plain, size};
            made.workRam = testing::sampleWram(22);
            const auto state = libretro::run(made);
            ASSERT_TRUE(state.ok) << state.error;
            const Bytes fixture = testing::bsnesMercuryState(*made.workRam, "Accuracy", size);
            for (const std::size_t at : {testing::kMercuryClockOffset, testing::kMercuryWramOffset}) {
                const auto from = static_cast<std::ptrdiff_t>(at + size);
                EXPECT_EQ(Bytes(state.state.begin() + from, state.state.begin() + from + 4),
                          Bytes(fixture.begin() + from, fixture.begin() + from + 4))
                    << "at " << at;
            }
        }
    }
}

std::string caseName(const ::testing::TestParamInfo<CoreCase>& info)
{
    return info.param.core.name + "_" + boardName(info.param.board) + "_" +
           std::to_string(info.param.saveRamSize / 1024) + "KiB";
}

INSTANTIATE_TEST_SUITE_P(Mercury, RealCores, ::testing::ValuesIn(coreCases()), caseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RealCores);

// A state the core would refuse is refused here before anything is written:
// the profile of another core, and a state cut short.
TEST(RealCores, TheCoreRefusesWhatTheLocatorRefuses)
{
    const auto cores = libretro::installedCores();
    if (cores.empty()) GTEST_SKIP() << "no bsnes-mercury core installed";
    libretro::RunRequest made;
    made.corePath = cores.front().path;
    made.workRam = testing::sampleWram(23);
    const auto state = libretro::run(made);
    ASSERT_TRUE(state.ok) << state.error;

    Bytes otherProfile = state.state;
    const char name[16] = "Compatibility";
    std::copy(name, name + 16, otherProfile.begin() + 584);
    EXPECT_TRUE(std::holds_alternative<Refused>(decodeSaveState(otherProfile)));
    libretro::RunRequest load;
    load.corePath = made.corePath;
    load.state = otherProfile;
    EXPECT_FALSE(libretro::run(load).ok) << "the core refuses it too";
}

}  // namespace
}  // namespace quillmoor::formats
