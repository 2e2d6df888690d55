// Containers that are damaged, lie about their sizes or hold something the
// editors do not edit: each gets the right kind of answer and a reason that
// says what is wrong; files that are none of them are left to other checks.
#include "formats/SaveStateCodec.h"
#include "formats/tests/EmulatorFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace quillmoor::formats {
namespace {

using testing::Bytes;

enum class Expect { NotRecognised, Refused, Corrupt };

struct Hostile {
    const char* name;
    std::function<Bytes()> make;
    Expect kind;
    const char* reason;  // part of the reason or of what the file is
};

// Small once compressed, so that the cases build fast.
Bytes streamOfVersion(int version)
{
    testing::Snes9xStreamOptions options;
    options.version = version;
    options.zeroFilled = true;
    return testing::snes9xStream(testing::sampleWram(1), options);
}

Bytes stream() { return streamOfVersion(12); }

void putU32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void putU64(Bytes& bytes, std::size_t at, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

Bytes withText(Bytes bytes, std::size_t at, const char* text)
{
    std::memcpy(bytes.data() + at, text, std::strlen(text));
    return bytes;
}

Bytes cut(Bytes bytes, std::size_t removed)
{
    bytes.resize(bytes.size() - removed);
    return bytes;
}

Bytes truncatedTo(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

Bytes appended(Bytes bytes, std::initializer_list<std::uint8_t> more)
{
    bytes.insert(bytes.end(), more);
    return bytes;
}

// The RASTATE file with its "MEM " block renamed.
Bytes rastateWithoutMem()
{
    return withText(testing::rastateFile(stream(), testing::retroArchExtraBlocks()), 8, "XMEM");
}

std::vector<Hostile> hostileFiles()
{
    using namespace testing;
    constexpr std::size_t kRzipHeader = 20;
    constexpr std::size_t kFirstBlock = 14;
    return {
        // rzip
        {"RzipTruncatedInAChunk", [] { return cut(rzipFile(stream()), 10); }, Expect::Corrupt,
         "the rzip chunk 7 runs past the end of the file"},
        {"RzipChunkLengthPastTheEnd",
         [] {
             Bytes file = rzipFile(stream());
             putU32(file, kRzipHeader, 0x7FFFFFFF);
             return file;
         },
         Expect::Corrupt, "the rzip chunk 1 runs past the end of the file"},
        {"RzipDeclaresTerabytes",
         [] {
             Bytes file = rzipFile(stream());
             putU64(file, 12, std::uint64_t{5} << 40);
             return file;
         },
         Expect::Corrupt, "declares 5497558138880 bytes, more than 16 MiB"},
        {"RzipDeclaresMoreThanItsChunksCanHold",
         [] {
             Bytes file = rzipFile(Bytes(100, 1));
             putU64(file, 12, std::uint64_t{16} << 20);
             return file;
         },
         Expect::Corrupt, "bytes of chunks can hold"},
        {"RzipDeclaresTooManyChunks",
         [] {
             Bytes file = rzipFile(stream());
             putU32(file, 8, 16);
             return file;
         },
         Expect::Corrupt, "chunks, more than 4096"},
        {"RzipDeclaresMoreChunksThanTheFileHolds",
         [] {
             Bytes file = rzipFile(Bytes(200000, 0));
             putU32(file, 8, 64);
             return file;
         },
         Expect::Corrupt, "but the file has room for"},
        {"RzipChunkInflatesToLess",
         [] {
             Bytes file = rzipFile(stream());
             putU64(file, 12, stream().size() + 1);
             return file;
         },
         Expect::Corrupt, "the rzip chunk 7 inflates to"},
        {"RzipJunkAfterTheLastChunk",
         [] {
             return appended(rzipFile(stream()), {1, 2, 3});
         },
         Expect::Corrupt, "3 bytes follow the last rzip chunk"},
        {"RzipZeroChunkSize",
         [] {
             Bytes file = rzipFile(stream());
             putU32(file, 8, 0);
             return file;
         },
         Expect::Corrupt, "chunks of 0 bytes"},
        {"RzipDamagedChunk",
         [] {
             Bytes file = rzipFile(stream());
             file[kRzipHeader + 4 + 10] ^= 0xFF;
             return file;
         },
         Expect::Corrupt, "the rzip chunk 1"},
        {"RzipOtherVersion", [] { return withText(rzipFile(stream()), 6, "\x02"); }, Expect::Refused,
         "an rzip file of format version 2"},
        // RASTATE
        {"RastateWithoutMem", rastateWithoutMem, Expect::Corrupt, "has no MEM block"},
        {"RzipRastateWithoutMem", [] { return rzipFile(rastateWithoutMem()); }, Expect::Corrupt, "has no MEM block"},
        {"RastateBlockPastTheEnd",
         [] {
             Bytes file = rastateFile(stream());
             putU32(file, 12, static_cast<std::uint32_t>(file.size()));
             return file;
         },
         Expect::Corrupt, "the RetroArch block \"MEM \" runs past the end of the file"},
        {"RastateWithoutEnd", [] { return cut(rastateFile(stream()), 8); }, Expect::Corrupt, "has no END block"},
        {"RastateOfAnotherCore", [] { return rastateFile(Bytes(5000, 7)); }, Expect::Refused,
         "a RetroArch save state of another core's data"},
        {"RzipRastateOfAres", [] { return rzipFile(rastateFile(aresState())); }, Expect::Refused,
         "a RetroArch save state holding an ares or bsnes save state of serializer version \"v132\" (the editors "
         "read bsnes 115 and 115.1)"},
        {"RastateOtherVersion", [] { return withText(rastateFile(stream()), 7, "\x02"); }, Expect::Refused,
         "a RetroArch save state of container version 2"},
        // The Snes9x stream
        {"Snes9xBlockPastTheData", [] { return withText(stream(), kFirstBlock, "NAM:999999:"); }, Expect::Corrupt,
         "the Snes9x block NAM at 0xE runs past the end of the data"},
        {"Snes9xLongLengthPastTheData", [] { return withText(stream(), kFirstBlock, "NAM:--\x01\x00\x00\x00:"); },
         Expect::Corrupt, "runs past the end of the data"},
        {"Snes9xTruncatedInWram", [] { return gzipFile(truncatedTo(stream(), 100000)); }, Expect::Corrupt,
         "the Snes9x block RAM at 0x10B8C runs past the end of the data"},
        {"Snes9xWithoutWram", [] { return withText(stream(), testing::kSnes9xWramOffset - 11, "RAX"); },
         Expect::Corrupt, "has no RAM block"},
        {"Snes9xGarbageAfterTheBlocks",
         [] {
             return appended(stream(), {0, 0, 'x'});
         },
         Expect::Corrupt, "holds no block header at"},
        {"Snes9xDamagedHeader", [] { return withText(stream(), 9, "00x2"); }, Expect::Corrupt,
         "the Snes9x snapshot header is damaged"},
        {"Snes9xVersion13", [] { return streamOfVersion(13); }, Expect::Refused, "a Snes9x snapshot of version 13"},
        {"Snes9xVersion0InGzip", [] { return gzipFile(streamOfVersion(0)); }, Expect::Refused,
         "a Snes9x snapshot of version 0"},
        // gzip
        {"GzipWithTrailingJunk",
         [] {
             return appended(gzipFile(stream()), {0x1F, 0x8B, 0});
         },
         Expect::Corrupt, "3 bytes follow the end of the gzip data"},
        {"GzipTruncated", [] { return cut(gzipFile(stream()), 20); }, Expect::Corrupt,
         "the gzip data ends before its compressed stream does"},
        {"GzipWrongChecksum",
         [] {
             Bytes file = gzipFile(stream());
             file[file.size() - 6] ^= 1;
             return file;
         },
         Expect::Corrupt, "the gzip data is damaged"},
        {"GzipBomb", [] { return gzipFile(Bytes((std::size_t{16} << 20) + 1, 0)); }, Expect::Corrupt,
         "inflates to more than 16 MiB"},
        {"GzipOfSomethingElse", [] { return gzipFile(Bytes(3000, 'q')); }, Expect::Refused,
         "a gzip-compressed file that holds no Snes9x snapshot"},
        // The bsnes family
        {"Ares", aresState, Expect::Refused,
         "an ares or bsnes save state of serializer version \"v132\" (the editors read bsnes 115 and 115.1)"},
        {"BsnesSizeFieldNotTheLength", [] { return cut(bsnesV115State(testing::sampleWram(2)), 1); }, Expect::Corrupt,
         "the bsnes save state says it holds"},
        {"BsnesEndingBeforeWram", [] { return truncatedTo(bsnesV115State(testing::sampleWram(2)), 5000); },
         Expect::Corrupt, "ends after 5000 bytes, before its work memory"},
        {"BsnesNoPlaceFits",
         [] {
             Bytes file = bsnesV115State(testing::sampleWram(2));
             putU32(file, testing::kBsnesClockOffset, 3579545);
             return file;
         },
         Expect::Refused,
         "a bsnes 115 save state whose work memory cannot be found (no cartridge save-memory size fits the state)"},
        {"BsnesTwoPlacesFit",
         [] {
             // The clock again where an 8 KiB save memory would put it.
             testing::BsnesOptions options;
             options.saveRamSize = 2048;
             Bytes file = bsnesV115State(testing::sampleWram(2), options);
             putU32(file, testing::kBsnesClockOffset + 8192, 21477272);
             file[testing::kBsnesClockOffset + 8192 + 12] = 0;
             file[testing::kBsnesClockOffset + 8192 + 13] = 0;
             return file;
         },
         Expect::Refused,
         "a bsnes 115 save state whose work memory cannot be found (2 cartridge save-memory sizes fit the state)"},
        {"MercuryUnknownProfile", [] { return bsnesMercuryState(testing::sampleWram(2), "Compatibility"); },
         Expect::Refused, "a bsnes-mercury save state of an unknown profile (\"Compatibility\")"},
        {"MercuryOtherVersion",
         [] {
             Bytes file = bsnesMercuryState(testing::sampleWram(2));
             putU32(file, 4, 28);
             return file;
         },
         Expect::Refused, "a bsnes-mercury save state of serializer version 28 (the editors read version 27)"},
        {"MercuryNoPlaceFits",
         [] {
             Bytes file = bsnesMercuryState(testing::sampleWram(2), "Balanced", 4096);
             putU32(file, testing::kMercuryClockOffset + 4096, 0);
             return file;
         },
         Expect::Refused,
         "a bsnes-mercury Balanced save state whose work memory cannot be found (no cartridge save-memory size fits "
         "the state)"},
        {"QuickStateRleCutShort",
         [] {
             Bytes file = bsnesQuickStateFile(bsnesV115State(testing::sampleWram(2)));
             const std::uint32_t body = file[4] | file[5] << 8 | file[6] << 16 | std::uint32_t{file[7]} << 24;
             // The body loses its last 100 bytes; the header still adds up.
             file.erase(file.begin() + 12 + body - 100, file.begin() + 12 + body);
             putU32(file, 4, body - 100);
             return file;
         },
         Expect::Corrupt, "the RLE body"},
        {"QuickStateSizesNotTheLength",
         [] { return cut(bsnesQuickStateFile(bsnesV115State(testing::sampleWram(2))), 1); }, Expect::Corrupt,
         "the bsnes quick state's header says"},
        // Mesen2
        {"MesenWithoutWorkRam",
         [] {
             testing::MesenOptions options;
             options.withWorkRam = false;
             return mesenStateFile(testing::sampleWram(2), options);
         },
         Expect::Refused, "a Mesen2 save state without the work memory record (memoryManager.workRam)"},
        {"MesenBodyCutShort", [] { return cut(mesenStateFile(testing::sampleWram(2)), 50); }, Expect::Corrupt,
         "the Mesen2 save state's body runs past the end of the file"},
        {"MesenBodyDamaged",
         [] {
             Bytes file = mesenStateFile(testing::sampleWram(2));
             file[file.size() - 3] ^= 0x55;  // inside the zlib checksum
             return file;
         },
         Expect::Corrupt, "the Mesen2 save state's compressed body does not inflate to its size"},
        {"MesenOfAnotherConsole",
         [] {
             testing::MesenOptions options;
             options.console = 2;
             return mesenStateFile(testing::sampleWram(2), options);
         },
         Expect::Refused, "a Mesen2 save state of another console than the SNES"},
        {"MesenRecordPastTheEnd",
         [] {
             testing::MesenOptions options;
             options.compressed = false;
             return cut(mesenStateFile(testing::sampleWram(2), options), 10);
         },
         Expect::Corrupt, "runs past the end of the state"},
        {"MesenHeaderCutShort", [] { return truncatedTo(mesenStateFile(testing::sampleWram(2)), 30); }, Expect::Corrupt,
         "the Mesen2 save state ends inside its header"},
        // Not these containers at all
        {"Zsnes", zsnesState, Expect::NotRecognised, ""},
        {"RandomBytes", [] { return testing::sampleWram(77); }, Expect::NotRecognised, ""},
        {"Empty", [] { return Bytes{}; }, Expect::NotRecognised, ""},
        {"AlmostAMagic",
         [] {
             return Bytes{'#', '!', 's', '9', 'x'};
         },
         Expect::NotRecognised, ""},
    };
}

void PrintTo(const Hostile& hostile, std::ostream* out) { *out << hostile.name; }

class HostileContainers : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileContainers, GetTheRightAnswerAndAClearReason)
{
    const Hostile& hostile = GetParam();
    const DecodeResult result = decodeSaveState(hostile.make());
    switch (hostile.kind) {
    case Expect::NotRecognised: EXPECT_TRUE(std::holds_alternative<NotRecognised>(result)); break;
    case Expect::Refused: {
        const auto* refused = std::get_if<Refused>(&result);
        ASSERT_NE(refused, nullptr) << "answer " << result.index();
        EXPECT_EQ(refused->what, hostile.reason);
        break;
    }
    case Expect::Corrupt: {
        const auto* corrupt = std::get_if<Corrupt>(&result);
        ASSERT_NE(corrupt, nullptr) << "answer " << result.index();
        EXPECT_NE(corrupt->reason.find(hostile.reason), std::string::npos) << corrupt->reason;
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, HostileContainers, ::testing::ValuesIn(hostileFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmoor::formats
