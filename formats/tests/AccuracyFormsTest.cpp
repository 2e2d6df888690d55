// The bsnes family's and Mesen2's save states, as their sources frame them:
// the work memory found where it lies, and written back around changed bytes
// with everything else as it was.
#include "formats/BsnesQuickState.h"
#include "formats/SaveStateCodec.h"
#include "formats/tests/EmulatorFiles.h"
#include "tests/support/SaveStateFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace quillmoor::formats {
namespace {

using testing::Bytes;

// One kind of file under test: make wraps the given work memory into a whole file, and the other
// fields are what decoding it must report. The name becomes part of the test's name, so it must be
// unique and made of letters, digits and underscores.
struct Form {
    const char* name;
    std::function<Bytes(const Bytes& wram)> make;
    const char* emulator;
    const char* description;
    // 0 leaves the offset unchecked, as in the Mesen2 rows.
    std::size_t wramOffset;  // in the core data
};

testing::BsnesOptions bsnes(const char* version, std::size_t saveRamSize, bool pal = false)
{
    testing::BsnesOptions options;
    options.version = version;
    options.saveRamSize = saveRamSize;
    options.pal = pal;
    return options;
}

std::vector<Form> forms()
{
    using namespace testing;
    // The expected offset grows by the size of the save RAM: 644 + 8192 = 8836 for bsnes, 10915 +
    // 32768 = 43683 for bsnes-mercury. Outer frames such as rzip, RASTATE or the quick-state file
    // do not shift it, because it counts from the start of the core data.
    return {
        {"Bsnes115", [](const Bytes& w) { return bsnesV115State(w); }, "bsnes", "bsnes state version 115", 644},
        {"Bsnes1151With8KiB", [](const Bytes& w) { return bsnesV115State(w, bsnes("115.1", 8192)); }, "bsnes",
         "bsnes state version 115.1", 644 + 8192},
        {"Bsnes115PalWith128KiB", [](const Bytes& w) { return bsnesV115State(w, bsnes("115", 131072, true)); }, "bsnes",
         "bsnes state version 115", 644 + 131072},
        {"RetroArchRzipRastateBsnes",
         [](const Bytes& w) {
             return rzipFile(rastateFile(bsnesV115State(w, bsnes("115", 2048)), retroArchExtraBlocks()));
         },
         "RetroArch", "rzip, RASTATE, bsnes state version 115", 644 + 2048},
        {"BsnesQuickState", [](const Bytes& w) { return bsnesQuickStateFile(bsnesV115State(w, bsnes("115", 32768))); },
         "bsnes", "bsnes quick state, bsnes state version 115", 644 + 32768},
        {"Mercury", [](const Bytes& w) { return bsnesMercuryState(w); }, "bsnes-mercury",
         "bsnes-mercury Accuracy state version 27", 10915},
        {"RetroArchRastateMercuryWith32KiB",
         [](const Bytes& w) { return rastateFile(bsnesMercuryState(w, "Performance", 32768)); }, "RetroArch",
         "RASTATE, bsnes-mercury Performance state version 27", 10915 + 32768},
        {"Mesen2", [](const Bytes& w) { return mesenStateFile(w); }, "Mesen2",
         "Mesen2 save state, records of format version 4", 0},
        {"Mesen2UncompressedFormat3",
         [](const Bytes& w) {
             MesenOptions options;
             options.compressed = false;
             options.formatVersion = 3;
             return mesenStateFile(w, options);
         },
         "Mesen2", "Mesen2 save state, records of format version 3", 0},
    };
}

// GoogleTest finds this by argument type and shows the name in failure messages instead of the raw
// bytes of the object.
void PrintTo(const Form& form, std::ostream* out) { *out << form.name; }

class AccuracyForms : public ::testing::TestWithParam<Form> {};

TEST_P(AccuracyForms, FindWramAndWriteBackOnlyTheChangedBytes)
{
    const Form& form = GetParam();
    const Bytes wram = testing::sampleWram(4);
    const Bytes file = form.make(wram);

    auto result = decodeSaveState(file);
    // std::get throws on the wrong alternative, so the test stops here first and prints the index
    // of the one it got.
    ASSERT_TRUE(std::holds_alternative<Decoded>(result)) << result.index();
    Decoded decoded = std::get<Decoded>(std::move(result));
    EXPECT_EQ(Bytes(decoded.wram().begin(), decoded.wram().end()), wram);
    EXPECT_EQ(decoded.emulator(), form.emulator);
    EXPECT_EQ(decoded.describe(), form.description);
    if (form.wramOffset != 0) {
        EXPECT_EQ(decoded.wramOffset, form.wramOffset);
    }
    // A copy, taken before the edit: wram() gives access to the decoded data itself, so coreData()
    // shows the flipped bytes afterwards.
    const Bytes original(decoded.coreData().begin(), decoded.coreData().end());

    // The first byte, the start of the second 64 KiB and the last of the 131072 bytes. XOR with
    // 0xFF flips each bit, so these bytes differ whatever they held.
    const std::vector<std::size_t> changed = {0, 0x10000, 0x1FFFF};
    for (std::size_t offset : changed) decoded.wram()[offset] ^= 0xFF;
    const auto encoded = encodeSaveState(decoded);
    ASSERT_TRUE(encoded.has_value());

    auto again = decodeSaveState(*encoded);
    ASSERT_TRUE(std::holds_alternative<Decoded>(again)) << again.index();
    const Decoded& reread = std::get<Decoded>(again);
    EXPECT_EQ(reread.framing, decoded.framing) << "header, preview, frame and other blocks kept";
    ASSERT_EQ(reread.coreData().size(), original.size());
    std::vector<std::uint32_t> expected;
    // The offsets move from work memory to core data: at a wramOffset of 644 they become 644,
    // 66180 and 131715. A difference anywhere else in the core data makes the two lists unequal.
    for (std::size_t offset : changed) expected.push_back(static_cast<std::uint32_t>(decoded.wramOffset + offset));
    EXPECT_EQ(quillmoor::testing::differingOffsets(original, Bytes(reread.coreData().begin(), reread.coreData().end())),
              expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, AccuracyForms, ::testing::ValuesIn(forms()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AccuracyForms, UncompressedStatesEncodeToTheSameFile)
{
    const Bytes wram = testing::sampleWram(6);
    testing::MesenOptions uncompressed;
    uncompressed.compressed = false;
    for (const Bytes& file : {testing::bsnesV115State(wram), testing::bsnesMercuryState(wram, "Balanced", 2048),
                              testing::mesenStateFile(wram, uncompressed)}) {
        auto result = decodeSaveState(file);
        ASSERT_TRUE(std::holds_alternative<Decoded>(result));
        // The whole file is compared, header included. A failed encode holds no file and so counts
        // as a mismatch too.
        EXPECT_EQ(encodeSaveState(std::get<Decoded>(result)), file);
    }
}

// The runs bsnes itself writes: literals gather until four equal bytes
// start a fill, a fill takes at most 131 bytes, a literal run 128.
TEST(AccuracyForms, RleEncodesAsBsnesDoes)
{
    // Puts the original size in front of the runs as eight bytes, lowest first: 6 becomes 06 and
    // seven zero bytes.
    const auto sized = [](std::uint64_t size, Bytes runs) {
        Bytes out;
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
        out.insert(out.end(), runs.begin(), runs.end());
        return out;
    };
    // Values 0 to 129, no two alike, so no fill can start. The run splits after 128 bytes: a lead
    // byte of 127 for those, then a lead byte of 1 for the last two.
    Bytes literals(130);
    for (std::size_t i = 0; i < literals.size(); ++i) literals[i] = static_cast<std::uint8_t>(i);
    Bytes literalRuns{127};
    literalRuns.insert(literalRuns.end(), literals.begin(), literals.begin() + 128);
    literalRuns.insert(literalRuns.end(), {1, 128, 129});

    // A lead byte below 0x80 is a literal count less one; from 0x80 on it is 0x80 plus a fill
    // count less four. So five equal bytes give 0x81, and 140 give 0xFF for the first 131 and 0x85
    // for the other 9.
    const struct {
        const char* name;
        Bytes input;
        Bytes encoded;
    } cases[] = {
        {"empty", {}, sized(0, {})},
        {"a fill then a literal", {'A', 'A', 'A', 'A', 'A', 'B'}, sized(6, {0x81, 'A', 0x00, 'B'})},
        {"three equal bytes stay literal", {'C', 'C', 'C', 'D'}, sized(4, {0x03, 'C', 'C', 'C', 'D'})},
        {"literals before a fill", {'x', 'y', 0, 0, 0, 0}, sized(6, {0x01, 'x', 'y', 0x80, 0})},
        {"a long fill splits at 131", Bytes(140, 7), sized(140, {0xFF, 7, 0x85, 7})},
        {"a long literal run splits at 128", literals, sized(130, literalRuns)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encodeRle(c.input), c.encoded);
        const auto decoded = decodeRle(c.encoded);
        ASSERT_TRUE(std::holds_alternative<Bytes>(decoded));
        EXPECT_EQ(std::get<Bytes>(decoded), c.input);
    }
}

}  // namespace
}  // namespace quillmoor::formats
