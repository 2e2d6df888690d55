#pragma once

// The Snes9x snapshot stream: "#!s9xsnp:", four version digits and a line
// feed, then blocks of a 3-character name, ':', the length as 6 decimal
// digits, ':' and the data. A length over 999999 is written as "--" and four
// bytes big-endian in place of the digits. The work memory (WRAM) is the
// block "RAM" of 131072 bytes.

#include "formats/Outcome.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace quillmoor::formats {

inline constexpr std::size_t kWramSize = 131072;
inline constexpr int kNewestSnes9xVersion = 12;

struct Snes9xLayout {
    int version = 0;
    std::size_t wramOffset = 0;  // of the RAM block's data, in the stream
    bool operator==(const Snes9xLayout&) const = default;
};

// Starts with "#!s9xsnp".
bool looksLikeSnes9xStream(std::span<const std::uint8_t> data);

// Walks the blocks from the start to the end (zero bytes after the last block
// are allowed: a front end may hand the core a larger buffer). Refused for
// another version than 1 to 12; Corrupt for a damaged header or block, a
// block that runs past the data, or no RAM block of 131072 bytes.
Outcome<Snes9xLayout> readSnes9xLayout(std::span<const std::uint8_t> data);

}  // namespace quillmoor::formats
