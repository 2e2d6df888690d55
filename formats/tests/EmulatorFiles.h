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

// A "BST1" state of a serializer version the editors do not read ("v132"),
// framed as ares and the other bsnes releases frame theirs.
Bytes aresState();

struct BsnesOptions {
    std::string version = "115";
    // The cartridge's save memory, which bsnes serializes before the CPU.
    std::size_t saveRamSize = 0;
    bool pal = false;
    // The bytes after WRAM (the rest of the system).
    std::size_t restSize = 120000;
};

// A bsnes state as System::serialize frames it: header, random generator,
// save memory, the CPU's registers, thread and PPU counter, then `wram` and
// the rest of the system.
Bytes bsnesV115State(std::span<const std::uint8_t> wram, const BsnesOptions& options = {});

// Where `bsnesV115State` puts the CPU thread's clock, for tests that damage it.
inline constexpr std::size_t kBsnesClockOffset = 606;

// A bsnes-mercury state as its System::serialize frames it (version 27, a
// hash, the profile), with `saveRamSize` bytes of save memory before the
// system, random generator and CPU, and WRAM at 10915 + that size. The tests
// check these offsets against the real cores where they are installed.
Bytes bsnesMercuryState(std::span<const std::uint8_t> wram, const std::string& profile = "Accuracy",
                        std::size_t saveRamSize = 0, std::size_t restSize = 180000);
inline constexpr std::size_t kMercuryClockOffset = 653;
inline constexpr std::size_t kMercuryWramOffset = 10915;

// The standalone program's quick state around `state`: its header, the state
// RLE-encoded (in literal runs and fills, not bsnes's own choice of runs)
// and a preview.
Bytes bsnesQuickStateFile(std::span<const std::uint8_t> state);

struct MesenRecord {
    std::string key;
    Bytes value;
};

struct MesenOptions {
    bool compressed = true;
    bool withWorkRam = true;
    std::uint32_t formatVersion = 4;
    std::uint32_t console = 0;  // the SNES
    // A small frame and small other records, for seeds.
    bool small = false;
};

// A Mesen2 save state as SaveStateManager writes it: header, a compressed
// frame, the ROM's name, then the records (the CPU's, `wram` as
// "memoryManager.workRam", the video memory's) compressed.
Bytes mesenStateFile(std::span<const std::uint8_t> wram, const MesenOptions& options = {});

// The start of a ZSNES save state.
Bytes zsnesState();

}  // namespace quillmoor::formats::testing
