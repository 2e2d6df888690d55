// Writes the seed corpora of the container fuzz targets, made by the same
// builders as the tests' files, into fuzz/corpus/<target>/ under the given
// root. Run once after changing the builders:
//     build/formats/tests/write_fuzz_seeds fuzz/corpus
// The states are mostly zeros, so that the compressed seeds stay small.
#include "formats/tests/EmulatorFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace quillmoor::formats::testing;

// Creates missing parent folders first, since opening a file in an absent folder would fail.
// Opening truncates, so running again replaces a seed of the same name, while files with other
// names stay in the folder. Binary mode keeps the platform from translating newline bytes.
void write(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes)
{
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Puts control bytes ahead of the content. For the quick state target, {0} means the rest is a
// file to decode and {1} means it is data to encode.
Bytes prefixed(std::initializer_list<std::uint8_t> prefix, const Bytes& rest)
{
    Bytes bytes(prefix);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace

// Builds the shared states first, then fills one folder per fuzz target. Each folder's name has to
// equal its target's, as the corpus is laid out by target. A wrong argument count returns 2 before
// anything is written.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS-ROOT\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];

    Bytes wram(kWramBytes, 0);
    // A small recognisable patch in zeroed memory, at the same 0x1000 that the state seeds give as
    // their offset. Values wrap at a byte: i = 37 gives 259, stored as 3.
    for (std::size_t i = 0; i < 64; ++i) wram[0x1000 + i] = static_cast<std::uint8_t>(i * 7);
    Snes9xStreamOptions options;
    options.zeroFilled = true;
    const Bytes stream = snes9xStream(wram, options);
    // The first stream is already built, so only the second gets version 13; zeroFilled carries
    // over to it.
    options.version = 13;
    const Bytes newer = snes9xStream(wram, options);
    const Bytes small = text("a little data, a little data, a little data");

    const auto gzip = root / "GzipCodecFuzzer";
    write(gzip, "snes9x-state", prefixed({0}, gzipFile(stream)));
    write(gzip, "small", prefixed({0}, gzipFile(small)));
    write(gzip, "data-to-encode", prefixed({1}, small));

    const auto rzip = root / "RzipCodecFuzzer";
    write(rzip, "retroarch-state", prefixed({0}, rzipFile(rastateFile(stream, retroArchExtraBlocks()))));
    // The 43 bytes of text in chunks of 8 make six chunks, the last holding 3 bytes, so this seed
    // has several chunks and a partial one.
    write(rzip, "small-chunks", prefixed({0}, rzipFile(small, 8)));
    write(rzip, "data-to-encode", prefixed({1, 15, 0}, small));

    const auto rastate = root / "RastateCodecFuzzer";
    write(rastate, "with-extra-blocks", rastateFile(small, retroArchExtraBlocks()));
    write(rastate, "mem-only", rastateFile(text("abc")));

    // Mode byte and a WRAM offset of 0x1000 before each file.
    const auto state = root / "SaveStateCodecFuzzer";
    // The offset is little-endian after the mode byte: 0, 0x10, 0, 0 reads as 0x1000.
    write(state, "snes9x-gzip", prefixed({0, 0, 0x10, 0, 0}, gzipFile(stream)));
    write(state, "retroarch-rzip-rastate",
          prefixed({0, 0, 0x10, 0, 0}, rzipFile(rastateFile(stream, retroArchExtraBlocks()))));
    write(state, "retroarch-rzip", prefixed({0, 0, 0x10, 0, 0}, rzipFile(stream)));
    write(state, "snes9x-version-13", prefixed({0, 0, 0x10, 0, 0}, gzipFile(newer)));
    // The accuracy emulators' states: small only once compressed or RLE'd.
    BsnesOptions bsnesOptions;
    bsnesOptions.saveRamSize = 2048;
    bsnesOptions.restSize = 64;
    const Bytes bsnes115 = bsnesV115State(wram, bsnesOptions);
    write(state, "bsnes-quick-state", prefixed({0, 0, 0x10, 0, 0}, bsnesQuickStateFile(bsnes115)));
    write(state, "retroarch-rzip-bsnes", prefixed({0, 0, 0x10, 0, 0}, rzipFile(rastateFile(bsnes115))));
    write(state, "retroarch-rzip-bsnes-mercury",
          prefixed({0, 0, 0x10, 0, 0}, rzipFile(rastateFile(bsnesMercuryState(wram, "Performance", 8192, 64)))));
    MesenOptions mesenOptions;
    mesenOptions.small = true;
    write(state, "mesen2", prefixed({0, 0, 0x10, 0, 0}, mesenStateFile(wram, mesenOptions)));

    const auto quick = root / "BsnesQuickStateCodecFuzzer";
    write(quick, "quick-state", prefixed({0}, bsnesQuickStateFile(bsnes115)));
    // Mixes long runs of one letter with a stretch of differing ones, so the encoder meets both
    // repeated and unrepeated bytes.
    write(quick, "data-to-encode", prefixed({1}, text("aaaaaaaabcdefgggggggggggggggggggggggh")));

    const auto mesen = root / "MesenStateCodecFuzzer";
    write(mesen, "compressed", mesenStateFile(wram, mesenOptions));
    // Changed only after the seeds above are written, which keep the default format version; the
    // small setting still applies here.
    mesenOptions.formatVersion = 3;
    write(mesen, "format-3", mesenStateFile(wram, mesenOptions));

    const Bytes bsnes = aresState();
    const Bytes zsnes = zsnesState();
    // Only the first 64 bytes go in, which keeps these uncompressed states small; both must be at
    // least that long.
    write(state, "bsnes", prefixed({0, 0, 0x10, 0, 0}, Bytes(bsnes.begin(), bsnes.begin() + 64)));
    write(state, "zsnes", prefixed({0, 0, 0x10, 0, 0}, Bytes(zsnes.begin(), zsnes.begin() + 64)));
    // Blocks after WRAM: a short one, one in the long form, zero padding.
    Bytes blocks = snes9xBlockHeader("CTL", 3);
    blocks.insert(blocks.end(), {1, 2, 3});
    // Only the header is appended: it announces 1000000 bytes and none follow, so the data ends
    // inside this block.
    const Bytes longForm = snes9xBlockHeader("SHO", 1000000);
    blocks.insert(blocks.end(), longForm.begin(), longForm.end());
    // Mode byte 1 goes with bare block data, where the seeds holding a state file have 0.
    write(state, "blocks-after-wram", prefixed({1, 0, 0x10, 0, 0}, blocks));
    write(state, "zeros-after-wram", prefixed({1, 0, 0x10, 0, 0}, Bytes(16, 0)));
    return 0;
}
