// Every container form the emulators write around a Snes9x snapshot: found,
// its work memory read at the right place, and written back around changed
// bytes with everything else as it was.
#include "formats/SaveStateCodec.h"
#include "formats/tests/EmulatorFiles.h"
#include "tests/support/SaveStateFixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

namespace quillmoor::formats {
namespace {

using testing::Bytes;

// The order matters: kindsOf casts a Layer's index to Kind, so the enumerators must follow the
// order of that variant's alternatives.
enum class Kind { Gzip, Rzip, Rastate };

// One way of packing a snapshot: options shape the stream, frame wraps it into a file, and the
// rest is what decoding must report. layers runs from the outermost frame inwards, so an rzip file
// holding RASTATE is Rzip, then Rastate.
struct Form {
    const char* name;
    std::function<Bytes(const Bytes& stream)> frame;
    std::vector<Kind> layers;
    const char* emulator;
    const char* description;
    testing::Snes9xStreamOptions options = {};
};

std::vector<Kind> kindsOf(const Decoded& decoded)
{
    std::vector<Kind> kinds;
    for (const Layer& layer : decoded.framing) kinds.push_back(static_cast<Kind>(layer.index()));
    return kinds;
}

// 1000003 bytes are too many for six digits, so the SHO block needs the "--" form of length. The
// 24 zeros are longer than an 11-byte block header, so the reader tries them as a header, fails,
// and then accepts them as padding.
testing::Snes9xStreamOptions withOptionalBlocks()
{
    testing::Snes9xStreamOptions options;
    options.optionalBlocks = {{"SHO", Bytes(1000003, 0x21)}, {"MOV", Bytes(40, 0x22)}};
    options.trailingZeros = 24;
    return options;
}

// Lets a row ask for a version other than the default; the table uses it for 1, the lowest that
// readSnes9xLayout accepts.
testing::Snes9xStreamOptions ofVersion(int version)
{
    testing::Snes9xStreamOptions options;
    options.version = version;
    return options;
}

std::vector<Form> forms()
{
    using namespace testing;
    // Adds further RASTATE blocks beside the snapshot, which encoding has to keep. The row that
    // calls it from another lambda captures it by value, since the stored function outlives this
    // local.
    const auto withExtras = [](const Bytes& stream) { return rastateFile(stream, retroArchExtraBlocks()); };
    return {
        {"Snes9xGzip",
         [](const Bytes& s) { return gzipFile(s); },
         {Kind::Gzip},
         "Snes9x",
         "gzip, Snes9x snapshot version 12"},
        {"Snes9xPlain", [](const Bytes& s) { return s; }, {}, "Snes9x", "Snes9x snapshot version 12"},
        {"RetroArchRzipRastate",
         [=](const Bytes& s) { return rzipFile(withExtras(s)); },
         {Kind::Rzip, Kind::Rastate},
         "RetroArch",
         "rzip, RASTATE, Snes9x snapshot version 12"},
        {"RetroArchPlainRastate", withExtras, {Kind::Rastate}, "RetroArch", "RASTATE, Snes9x snapshot version 12"},
        {"RetroArchRzip",
         [](const Bytes& s) { return rzipFile(s); },
         {Kind::Rzip},
         "RetroArch",
         "rzip, Snes9x snapshot version 12"},
        {"RetroArchRzipSmallChunks",
         [](const Bytes& s) { return rzipFile(s, 50000); },
         {Kind::Rzip},
         "RetroArch",
         "rzip, Snes9x snapshot version 12"},
        // A core handed a larger buffer than it filled, with optional blocks,
        // one of them over 999999 bytes.
        {"BareWithOptionalBlocks",
         [](const Bytes& s) { return s; },
         {},
         "Snes9x",
         "Snes9x snapshot version 12",
         withOptionalBlocks()},
        {"RastateWithOldVersion",
         [](const Bytes& s) { return testing::rastateFile(s); },
         {Kind::Rastate},
         "RetroArch",
         "RASTATE, Snes9x snapshot version 1",
         ofVersion(1)},
    };
}

Bytes bytesOf(std::span<const std::uint8_t> bytes) { return Bytes(bytes.begin(), bytes.end()); }

// Keeps failure messages to the row's name; it has to stay in Form's namespace, where GoogleTest
// looks it up by argument type.
void PrintTo(const Form& form, std::ostream* out) { *out << form.name; }

class ContainerForms : public ::testing::TestWithParam<Form> {};

TEST_P(ContainerForms, FindsWramAndWritesBackOnlyTheChangedBytes)
{
    const Form& form = GetParam();
    const Bytes wram = testing::sampleWram(3);
    const Bytes stream = testing::snes9xStream(wram, form.options);
    const Bytes file = form.frame(stream);

    auto result = decodeSaveState(file);
    ASSERT_TRUE(std::holds_alternative<Decoded>(result)) << result.index();
    Decoded decoded = std::get<Decoded>(std::move(result));
    // The same offset holds for each row: it counts inside the snapshot, so neither the frames nor
    // the optional blocks may move it.
    EXPECT_EQ(decoded.wramOffset, testing::kSnes9xWramOffset);
    EXPECT_EQ(Bytes(decoded.wram().begin(), decoded.wram().end()), wram);
    // The comparison takes in the optional blocks and the zero padding, which decoding must not
    // trim.
    EXPECT_EQ(bytesOf(decoded.coreData()), stream);
    EXPECT_EQ(kindsOf(decoded), form.layers);
    EXPECT_EQ(decoded.emulator(), form.emulator);
    EXPECT_EQ(decoded.describe(), form.description);
    EXPECT_EQ(decoded.snapshotVersion, form.options.version);
    // empty() is asked first because front() on an empty vector is undefined; the plain stream has
    // no layers.
    EXPECT_EQ(decoded.wasGzip(), !form.layers.empty() && form.layers.front() == Kind::Gzip);

    // Change bytes at both ends of WRAM and in its middle (bank $7F).
    const std::vector<std::size_t> changed = {0, 0x10000, 0x1FFFF};
    for (std::size_t offset : changed) decoded.wram()[offset] ^= 0xFF;
    const auto encoded = encodeSaveState(decoded);
    ASSERT_TRUE(encoded.has_value());

    auto again = decodeSaveState(*encoded);
    ASSERT_TRUE(std::holds_alternative<Decoded>(again)) << again.index();
    const Decoded& reread = std::get<Decoded>(again);
    EXPECT_EQ(reread.framing, decoded.framing);  // same chunk size, every other RASTATE block byte for byte
    EXPECT_EQ(reread.wramOffset, decoded.wramOffset);
    // Stops on a change of length, since the offsets below compare the two streams position by
    // position.
    ASSERT_EQ(reread.coreData().size(), stream.size());
    std::vector<std::uint32_t> expected;
    for (std::size_t offset : changed) expected.push_back(static_cast<std::uint32_t>(decoded.wramOffset + offset));
    EXPECT_EQ(quillmoor::testing::differingOffsets(stream, bytesOf(reread.coreData())), expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, ContainerForms, ::testing::ValuesIn(forms()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ContainerForms, UnchangedDataEncodesToTheSameFileWhereZlibIsNotInvolved)
{
    const Bytes stream = testing::snes9xStream(testing::sampleWram(5));
    // RASTATE and the bare stream carry no compression: what was read is
    // what is written, to the byte.
    for (const Bytes& file : {stream, testing::rastateFile(stream, testing::retroArchExtraBlocks())}) {
        auto result = decodeSaveState(file);
        ASSERT_TRUE(std::holds_alternative<Decoded>(result));
        EXPECT_EQ(encodeSaveState(std::get<Decoded>(result)), file);
    }
}

// Standalone Snes9x writes through zlib's gz functions; read one made so, and
// let them read what the encoder writes.
TEST(ContainerForms, GzipIsWhatZlibsFileFunctionsWriteAndRead)
{
    const Bytes stream = testing::snes9xStream(testing::sampleWram(9));
    quillmoor::testing::TemporaryFolder folder;
    const auto written = folder.file("state.000");
    gzFile out = gzopen(written.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // Snes9x writes block by block.
    for (std::size_t at = 0; at < stream.size(); at += 4096) {
        // The last piece is shorter unless the size is a multiple of 4096; gzwrite returns the
        // number of bytes it took, or 0 on error.
        const auto size = static_cast<unsigned>(std::min<std::size_t>(4096, stream.size() - at));
        ASSERT_EQ(gzwrite(out, stream.data() + at, size), static_cast<int>(size));
    }
    // Closing writes out what is still buffered and the gzip trailer, so the file is complete only
    // after this.
    ASSERT_EQ(gzclose(out), Z_OK);

    const Bytes zlibWrote = quillmoor::testing::readFile(written);
    auto result = decodeSaveState(zlibWrote);
    ASSERT_TRUE(std::holds_alternative<Decoded>(result));
    Decoded& decoded = std::get<Decoded>(result);
    EXPECT_TRUE(decoded.wasGzip());
    EXPECT_EQ(bytesOf(decoded.coreData()), stream);

    // Whether this changes the byte does not matter: the checks below compare with decoded itself,
    // edit included.
    decoded.wram()[42] = 0x42;
    const auto encoded = encodeSaveState(decoded);
    ASSERT_TRUE(encoded);
    // The same member header (flags, time, extra flags, system) as zlib's.
    EXPECT_EQ(Bytes(encoded->begin(), encoded->begin() + 10), Bytes(zlibWrote.begin(), zlibWrote.begin() + 10));
    const auto reencoded = folder.write("again.000", *encoded);
    gzFile in = gzopen(reencoded.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    // One byte more than expected, so that a file with surplus data shows up as a larger count
    // from gzread.
    Bytes read(decoded.coreData().size() + 1);
    EXPECT_EQ(gzread(in, read.data(), static_cast<unsigned>(read.size())), static_cast<int>(decoded.coreData().size()));
    gzclose(in);
    // Drops the spare byte, which would make the comparison fail.
    read.resize(decoded.coreData().size());
    EXPECT_EQ(read, bytesOf(decoded.coreData()));
}

TEST(ContainerForms, DataTooLargeForItsCompressionIsNotEncoded)
{
    auto result = decodeSaveState(testing::gzipFile(testing::snes9xStream(testing::sampleWram(1))));
    ASSERT_TRUE(std::holds_alternative<Decoded>(result));
    Decoded decoded = std::get<Decoded>(result);
    // 16 MiB and one byte, 16777217 in all. The gzip layer found by decoding stays in place, and
    // encoding has to give nothing for data of this size.
    decoded.buffer.resize((std::size_t{16} << 20) + 1);
    // coreSize is kept in step with the buffer, so that the core data reaches to its new end.
    decoded.coreSize = decoded.buffer.size() - decoded.coreOffset;
    EXPECT_FALSE(encodeSaveState(decoded).has_value());
}

}  // namespace
}  // namespace quillmoor::formats
