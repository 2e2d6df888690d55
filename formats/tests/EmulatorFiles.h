#pragma once

// Save-state files made the way the emulators make them, for tests, fuzz
// seeds and benchmarks. Built with zlib directly, apart from the codecs they
// check.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quillmoor::formats::testing {

using Bytes = std::vector<std::uint8_t>;

struct Snes9xBlock {
    std::string name;
    std::size_t size;
};

// The blocks every Snes9x snapshot has, in its order and sizes.
const std::vector<Snes9xBlock>& snes9xBlocks();

// Where WRAM's data starts in a stream of those blocks.
inline constexpr std::size_t kSnes9xWramOffset = 0x10B97;
inline constexpr std::size_t kWramBytes = 131072;

struct OptionalBlock {
    std::string name;
    Bytes data;
};

struct Snes9xStreamOptions {
    int version = 12;
    // Blocks after the fixed ones (a length over 999999 takes the long form).
    std::vector<OptionalBlock> optionalBlocks;
    // Zero bytes after the last block, as a front end's larger buffer leaves.
    std::size_t trailingZeros = 0;
    // Fill the other blocks with zeros (small when compressed) instead of
    // data that compresses about as a real state does.
    bool zeroFilled = false;
};

// The snapshot stream with `wram` as its RAM block.
Bytes snes9xStream(std::span<const std::uint8_t> wram, const Snes9xStreamOptions& options = {});

// One block's header: name, ':', the length as 6 digits or "--" and 4 bytes
// big-endian, ':'.
Bytes snes9xBlockHeader(const std::string& name, std::size_t length);

// 128 KiB of work memory, different for each seed.
Bytes sampleWram(std::uint32_t seed);

// One gzip member, as gzopen(..., "wb") writes it.
Bytes gzipFile(std::span<const std::uint8_t> data);

// RetroArch's rzip around `data`.
Bytes rzipFile(std::span<const std::uint8_t> data, std::uint32_t chunkSize = 131072);

struct RastateBlock {
    std::string id;  // 4 characters
    Bytes payload;
};

// RASTATE: "MEM " with `mem`, then `others`, then "END ".
Bytes rastateFile(std::span<const std::uint8_t> mem, const std::vector<RastateBlock>& others = {});

// The extra blocks RetroArch writes with achievements and a replay.
std::vector<RastateBlock> retroArchExtraBlocks();

// The start of a bsnes save state: "BST1", a serializer version, data.
Bytes bsnesState();

// The start of a ZSNES save state.
Bytes zsnesState();

}  // namespace quillmoor::formats::testing
