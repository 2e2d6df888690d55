/*
 * Builds emulator save files in memory from fixed arithmetic, so the same arguments give the same
 * bytes on each run. The builders append fields in file order to a byte vector, drawing made-up
 * memory contents from one seeded generator and packing through one zlib helper where a format
 * needs it. Some nest: a snapshot stream can go into a gzip, rzip or RASTATE wrapper, and a bsnes
 * state into a quick state. Field widths and order matter beyond the format itself, because the
 * offsets in the header are literal numbers that hold only while the bytes before them add up.
 */
#include "formats/tests/EmulatorFiles.h"

#include <zlib.h>

#include <cstdio>
#include <stdexcept>

namespace quillmoor::formats::testing {

namespace {

void appendText(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// Writes the low byte first, so 131072 (0x20000) in 4 bytes becomes 00 00 02 00. Higher bytes that
// do not fit are dropped silently, and `bytes` must not exceed 8, the width of the value being
// shifted.
void appendLittleEndian(Bytes& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Data with some structure: runs of zeros and repeated bytes between noise,
// so that it compresses to about a fifth, as an emulator's memories do.
Bytes filler(std::size_t size, std::uint32_t seed)
{
    Bytes bytes(size);
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < size; ++i) {
        // The generator steps for zero and repeated bytes too, so a noise byte depends only on its
        // position and the seed.
        state = state * 1664525u + 1013904223u;
        // The pattern changes every 64 bytes and repeats every five such runs; the seed shifts
        // where it begins. With seed 8 the first run has kind 3 and is zeros, and the noise first
        // appears in the third run, at byte 128.
        const std::uint32_t kind = (i / 64 + seed) % 5;
        bytes[i] = kind == 0   ? static_cast<std::uint8_t>(state >> 24)
                   : kind == 1 ? static_cast<std::uint8_t>(i / 64)
                               : 0;
    }
    return bytes;
}

// `windowBits` also picks the wrapper: 15 gives a zlib stream, and 16 more gives a gzip member.
Bytes compress(std::span<const std::uint8_t> data, int windowBits)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound gives the worst case for these settings, so the single Z_FINISH call below has
    // room to reach Z_STREAM_END without a loop.
    Bytes out(deflateBound(&stream, data.size()));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(out.size() - stream.avail_out);
    // Released before the result is checked, so that a failed deflate does not leak zlib's state.
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("deflate");
    return out;
}

}  // namespace

const std::vector<Snes9xBlock>& snes9xBlocks()
{
    static const std::vector<Snes9xBlock> blocks = {
        {"NAM", 8},      {"CPU", 48},     {"REG", 16},    {"PPU", 2652},  {"DMA", 152}, {"VRA", 65536},
        {"RAM", 131072}, {"SRA", 524288}, {"FIL", 32768}, {"SND", 66560}, {"CTL", 91},  {"TIM", 70},
    };
    return blocks;
}

// Both length forms take six characters, so a three-letter name gives an 11-byte header whatever
// the length. That is how the WRAM offset comes out: 14 bytes of snapshot header, seven block
// headers (77) and 68412 bytes of earlier blocks make 68503, or 0x10B97.
Bytes snes9xBlockHeader(const std::string& name, std::size_t length)
{
    Bytes header;
    appendText(header, name + ":");
    if (length <= 999999) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%06zu", length);
        appendText(header, digits);
    } else {
        appendText(header, "--");
        // Highest byte first, unlike the little-endian fields elsewhere here: 1000000 is written
        // as 00 0F 42 40.
        for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<std::uint8_t>(length >> shift));
    }
    header.push_back(':');
    return header;
}

Bytes snes9xStream(std::span<const std::uint8_t> wram, const Snes9xStreamOptions& options)
{
    // Any other size would contradict the length that the block table puts in the RAM header and
    // would shift every later block.
    if (wram.size() != kWramBytes) throw std::invalid_argument("WRAM is 128 KiB");
    Bytes stream;
    char header[16];
    std::snprintf(header, sizeof header, "#!s9xsnp:%04d\n", options.version);
    appendText(stream, header);
    std::uint32_t seed = 7;
    for (const auto& block : snes9xBlocks()) {
        const Bytes header = snes9xBlockHeader(block.name, block.size);
        stream.insert(stream.end(), header.begin(), header.end());
        if (block.name == "RAM") {
            stream.insert(stream.end(), wram.begin(), wram.end());
        } else if (options.zeroFilled) {
            stream.resize(stream.size() + block.size, 0);
        } else {
            // The seed advances for each generated block, so no two share one: NAM gets 8, CPU 9.
            const Bytes data = filler(block.size, ++seed);
            stream.insert(stream.end(), data.begin(), data.end());
        }
    }
    for (const auto& block : options.optionalBlocks) {
        const Bytes header = snes9xBlockHeader(block.name, block.data.size());
        stream.insert(stream.end(), header.begin(), header.end());
        stream.insert(stream.end(), block.data.begin(), block.data.end());
    }
    stream.resize(stream.size() + options.trailingZeros, 0);
    return stream;
}

// The added 100 keeps small seeds apart from those the other builders pass to the generator.
Bytes sampleWram(std::uint32_t seed) { return filler(kWramBytes, seed + 100); }

Bytes gzipFile(std::span<const std::uint8_t> data) { return compress(data, MAX_WBITS + 16); }

// The header takes 20 bytes, and each chunk is a separate zlib stream after its own 4-byte packed
// length. `chunkSize` must not be zero when there is data, since the loop advances by it. The
// default snapshot of 823407 bytes makes seven chunks, the last holding 36975; empty data gives
// the header alone.
Bytes rzipFile(std::span<const std::uint8_t> data, std::uint32_t chunkSize)
{
    Bytes file;
    appendText(file, "#RZIPv");
    file.push_back(1);
    file.push_back('#');
    appendLittleEndian(file, chunkSize, 4);
    appendLittleEndian(file, data.size(), 8);
    for (std::size_t at = 0; at < data.size(); at += chunkSize) {
        const Bytes chunk = compress(data.subspan(at, std::min<std::size_t>(chunkSize, data.size() - at)), MAX_WBITS);
        appendLittleEndian(file, chunk.size(), 4);
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    return file;
}

Bytes rastateFile(std::span<const std::uint8_t> mem, const std::vector<RastateBlock>& others)
{
    Bytes file;
    appendText(file, "RASTATE");
    file.push_back(1);
    const auto block = [&file](const std::string& id, std::span<const std::uint8_t> payload) {
        appendText(file, id);
        appendLittleEndian(file, payload.size(), 4);
        file.insert(file.end(), payload.begin(), payload.end());
        // The length field counts the payload without this padding, which brings the next block to
        // a multiple of 8. A payload of 301 bytes gets 3 zeros; the outer remainder turns 8 into 0
        // when the payload already fits.
        file.resize(file.size() + ((8 - payload.size() % 8) % 8), 0);
    };
    block("MEM ", mem);
    for (const auto& other : others) block(other.id, other.payload);
    block("END ", {});
    return file;
}

std::vector<RastateBlock> retroArchExtraBlocks() { return {{"ACHV", filler(301, 40)}, {"RPLY", filler(1234, 41)}}; }

namespace {

// The text must be no longer than `size`, because the copy writes into a field of exactly that
// many bytes.
void appendPadded(Bytes& out, const std::string& text, std::size_t size)
{
    Bytes field(size, 0);
    std::copy(text.begin(), text.end(), field.begin());
    out.insert(out.end(), field.begin(), field.end());
}

void append(Bytes& out, std::span<const std::uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

}  // namespace

Bytes aresState()
{
    BsnesOptions options;
    options.version = "v132";
    return bsnesV115State(sampleWram(50), options);
}

Bytes bsnesV115State(std::span<const std::uint8_t> wram, const BsnesOptions& options)
{
    Bytes state;
    appendText(state, "BST1");
    appendLittleEndian(state, 0, 4);  // the size, set at the end
    appendPadded(state, options.version, 16);
    appendPadded(state, "", 512);
    state.push_back(1);               // synchronized
    state.push_back(0);               // the accurate PPU
    appendLittleEndian(state, 2, 4);  // entropy: high
    appendLittleEndian(state, 0x853C49E6748FEA9Bull, 8);
    appendLittleEndian(state, 0xDA3E39CB94B95BDBull, 8);
    append(state, filler(options.saveRamSize, 51));
    // The processor's registers: pc, a, x, y, z, s, d, b, the flags, e, irq,
    // wai, stp, vector, mar, mdr, u, v, w.
    appendLittleEndian(state, 0x008003, 4);
    for (std::uint16_t r : {0x1234, 0x0010, 0x0000, 0x0000, 0x01FF, 0x0000}) appendLittleEndian(state, r, 2);
    state.push_back(0);
    for (int flag = 0; flag < 8; ++flag) state.push_back(flag == 2 ? 1 : 0);
    for (int flag = 0; flag < 4; ++flag) state.push_back(flag == 0 ? 1 : 0);
    appendLittleEndian(state, 0xFFFC, 2);
    appendLittleEndian(state, 0x008003, 4);
    state.push_back(0xFE);
    for (int r = 0; r < 3; ++r) appendLittleEndian(state, 0, 4);
    // The CPU thread: its clock and its counter.
    appendLittleEndian(state, options.pal ? 21281370 : 21477272, 4);
    appendLittleEndian(state, 0x1234567, 8);
    // The PPU counter: interlace, field, then the periods and positions.
    state.push_back(0);
    state.push_back(1);
    for (std::uint32_t v : {262u, 1364u, 120u, 600u, 262u, 1364u}) appendLittleEndian(state, v, 4);
    append(state, wram);
    // The rest of the CPU, the SMP, PPU, DSP and the controllers.
    append(state, filler(options.restSize, 52));
    const auto size = static_cast<std::uint32_t>(state.size());
    // The total is known only now; it counts the signature and this field itself, and replaces the
    // zeros at bytes 4 to 7.
    for (int i = 0; i < 4; ++i) state[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    return state;
}

Bytes bsnesMercuryState(std::span<const std::uint8_t> wram, const std::string& profile, std::size_t saveRamSize,
                        std::size_t restSize)
{
    Bytes state;
    appendText(state, "BST1");
    appendLittleEndian(state, 27, 4);
    appendText(state, "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
    appendPadded(state, "", 512);
    appendPadded(state, profile, 16);
    append(state, filler(saveRamSize, 53));
    appendLittleEndian(state, 0, 4);  // region: NTSC
    appendLittleEndian(state, 1, 4);  // expansion port
    appendLittleEndian(state, 0xD59D048E, 4);
    while (state.size() < kMercuryClockOffset + saveRamSize) state.push_back(0);
    // The fields so far end at 612 plus the save memory, and the loop above adds 41 zeros to bring
    // the clock to its offset.
    appendLittleEndian(state, 21477272, 4);
    // The clock, the PPU counter and its history.
    append(state, filler(kMercuryWramOffset - kMercuryClockOffset - 4, 54));
    append(state, wram);
    append(state, filler(restSize, 55));
    return state;
}

Bytes bsnesQuickStateFile(std::span<const std::uint8_t> state)
{
    // Runs of equal bytes as fills, everything else as literal runs.
    Bytes body;
    appendLittleEndian(body, state.size(), 8);
    std::size_t at = 0;
    while (at < state.size()) {
        std::size_t same = 1;
        while (at + same < state.size() && state[at + same] == state[at] && same < 131) ++same;
        if (same >= 4) {
            // A set high bit marks a fill. Runs of 4 to 131 bytes map to 0 to 127, which is why
            // the scan stops at 131.
            body.push_back(static_cast<std::uint8_t>(0x80 | (same - 4)));
            body.push_back(state[at]);
            at += same;
            continue;
        }
        // The length varies with the position, from 1 to 97, so the loop always advances and the
        // count byte keeps its high bit clear. A literal may swallow the start of a run; it still
        // decodes to the same bytes.
        const std::size_t count = std::min<std::size_t>(state.size() - at, 1 + at % 97);
        body.push_back(static_cast<std::uint8_t>(count - 1));
        body.insert(body.end(), state.begin() + static_cast<std::ptrdiff_t>(at),
                    state.begin() + static_cast<std::ptrdiff_t>(at + count));
        at += count;
    }
    // The preview, 256x240 16-bit words, as one fill after a few literals.
    Bytes preview;
    appendLittleEndian(preview, 256 * 240 * 2, 8);
    preview.push_back(2);
    for (int i = 0; i < 6; ++i) preview.push_back(static_cast<std::uint8_t>(0x30 + i));
    for (std::size_t left = 256 * 240 - 3; left > 0;) {
        const std::size_t run = std::min<std::size_t>(left, 129);
        // Counts here are in words and fills start at 2, so 129 is the longest. The 61437 words
        // left make 476 full fills and one of 33; a remainder of 1 could not be encoded.
        preview.push_back(static_cast<std::uint8_t>(0x80 | (run - 2)));
        preview.push_back(0x1F);
        preview.push_back(0x7C);
        left -= run;
    }
    Bytes file;
    appendLittleEndian(file, 0x5A220000, 4);
    appendLittleEndian(file, body.size(), 4);
    appendLittleEndian(file, preview.size(), 4);
    append(file, body);
    append(file, preview);
    return file;
}

Bytes mesenStateFile(std::span<const std::uint8_t> wram, const MesenOptions& options)
{
    Bytes file;
    appendText(file, "MSS");
    appendLittleEndian(file, 0x020101, 4);  // 2.1.1
    appendLittleEndian(file, options.formatVersion, 4);
    if (options.formatVersion <= 3) append(file, Bytes(40, '0'));
    appendLittleEndian(file, options.console, 4);
    const Bytes frame = options.small ? Bytes(512, 0) : filler(256 * 239 * 2, 70);
    appendLittleEndian(file, frame.size(), 4);
    appendLittleEndian(file, 256, 4);
    appendLittleEndian(file, 239, 4);
    appendLittleEndian(file, 100, 4);
    const Bytes packedFrame = compress(frame, 15);
    appendLittleEndian(file, packedFrame.size(), 4);
    append(file, packedFrame);
    const std::string rom = "Quest of the Moor.sfc";
    appendLittleEndian(file, rom.size(), 4);
    appendText(file, rom);

    std::vector<MesenRecord> records = {
        {"cpu.a", {0x34, 0x12}},
        {"cpu.pc", {0x03, 0x80}},
        {"memoryManager.masterClock", Bytes(8, 7)},
    };
    if (options.withWorkRam) records.push_back({"memoryManager.workRam", Bytes(wram.begin(), wram.end())});
    records.push_back({"ppu.vram", options.small ? Bytes(64, 1) : filler(0x10000, 71)});
    records.push_back({"spc.ram", options.small ? Bytes(64, 2) : filler(0x10000, 72)});
    Bytes body;
    for (const auto& record : records) {
        appendText(body, record.key);
        // The zero byte ends the key, so a reader needs no key length: "cpu.a" with its 2-byte
        // value takes 12 bytes in all.
        body.push_back(0);
        appendLittleEndian(body, record.value.size(), 4);
        append(body, record.value);
    }
    file.push_back(options.compressed ? 1 : 0);
    // The two sizes exist only in the compressed form; otherwise the records follow the flag
    // directly and run to the end of the file.
    if (options.compressed) {
        const Bytes packed = compress(body, 15);
        appendLittleEndian(file, body.size(), 4);
        appendLittleEndian(file, packed.size(), 4);
        append(file, packed);
    } else {
        append(file, body);
    }
    return file;
}

Bytes zsnesState()
{
    Bytes state;
    appendText(state, "ZSNES Save State File V0.6");
    state.push_back(0x1A);
    state.push_back(0x3C);
    // The signature takes 28 bytes, and the filler makes up the rest of the fixed total of 266879.
    const Bytes rest = filler(266879 - state.size(), 60);
    state.insert(state.end(), rest.begin(), rest.end());
    return state;
}

}  // namespace quillmoor::formats::testing
