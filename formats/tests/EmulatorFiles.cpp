#include "formats/tests/EmulatorFiles.h"

#include <zlib.h>

#include <cstdio>
#include <stdexcept>

namespace quillmoor::formats::testing {

namespace {

void appendText(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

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
        state = state * 1664525u + 1013904223u;
        const std::uint32_t kind = (i / 64 + seed) % 5;
        bytes[i] = kind == 0   ? static_cast<std::uint8_t>(state >> 24)
                   : kind == 1 ? static_cast<std::uint8_t>(i / 64)
                               : 0;
    }
    return bytes;
}

Bytes compress(std::span<const std::uint8_t> data, int windowBits)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    Bytes out(deflateBound(&stream, data.size()));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(out.size() - stream.avail_out);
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
        for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<std::uint8_t>(length >> shift));
    }
    header.push_back(':');
    return header;
}

Bytes snes9xStream(std::span<const std::uint8_t> wram, const Snes9xStreamOptions& options)
{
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

Bytes sampleWram(std::uint32_t seed) { return filler(kWramBytes, seed + 100); }

Bytes gzipFile(std::span<const std::uint8_t> data) { return compress(data, MAX_WBITS + 16); }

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
        file.resize(file.size() + ((8 - payload.size() % 8) % 8), 0);
    };
    block("MEM ", mem);
    for (const auto& other : others) block(other.id, other.payload);
    block("END ", {});
    return file;
}

std::vector<RastateBlock> retroArchExtraBlocks() { return {{"ACHV", filler(301, 40)}, {"RPLY", filler(1234, 41)}}; }

Bytes bsnesState()
{
    Bytes state;
    appendText(state, "BST1");
    appendLittleEndian(state, 115, 4);
    const Bytes rest = filler(4096, 50);
    state.insert(state.end(), rest.begin(), rest.end());
    return state;
}

Bytes zsnesState()
{
    Bytes state;
    appendText(state, "ZSNES Save State File V0.6");
    state.push_back(0x1A);
    state.push_back(0x3C);
    const Bytes rest = filler(266879 - state.size(), 60);
    state.insert(state.end(), rest.begin(), rest.end());
    return state;
}

}  // namespace quillmoor::formats::testing
