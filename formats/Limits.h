#pragma once

// Caps on what a decoder believes before it allocates. Every size a file
// declares (an rzip's total, a gzip member's inflated length) is checked
// against these first, so a hostile file costs at most this much memory.

#include <cstddef>
#include <cstdint>

namespace quillmoor::formats {

// The largest core data a decoder produces. A Snes9x snapshot is about
// 0.8 MiB (its video, work and cartridge memories and sound state) and stays
// under 2 MiB with a screenshot, a movie and a coprocessor's blocks; 16 MiB
// leaves room for every such block while keeping a decompression bomb small.
inline constexpr std::size_t kMaxDecodedSize = std::size_t{16} << 20;

// The most chunks an rzip file may declare. RetroArch writes 128 KiB chunks,
// eight to a Snes9x state; this many lets a writer use chunks of 4 KiB and
// still reach the size cap, and keeps the per-chunk work bounded.
inline constexpr std::uint64_t kMaxRzipChunks = 4096;

// Deflate cannot expand data more than about 1032 times (a 258-byte match in
// two bits): no compressed stream honestly declares more per byte it has.
inline constexpr std::uint64_t kMaxDeflateRatio = 1032;

}  // namespace quillmoor::formats
