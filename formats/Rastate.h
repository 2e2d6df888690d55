#pragma once

// RetroArch's save-state container: "RASTATE", version 1, then blocks of a
// 4-character id, a u32 LE length and the payload, zero-padded to a multiple
// of 8 bytes. "MEM " holds the core's data and "END " (length 0) closes; the
// others ("ACHV", "RPLY", ...) belong to RetroArch and are kept as found.

#include "formats/Outcome.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace quillmoor::formats {

// Everything of a RASTATE file but the core's data, byte for byte.
struct RastateFraming {
    // Each block other than "MEM " as it stands in the file, header and
    // padding included, in file order ("END " is the last).
    std::vector<Bytes> blocks;
    // How many of `blocks` come before "MEM ".
    std::size_t memIndex = 0;
    // What follows "END ", kept as it is.
    Bytes tail;
    bool operator==(const RastateFraming&) const = default;
};

struct RastateContent {
    RastateFraming framing;
    Bytes mem;
};

// Where the core's data lies in a RASTATE file, and everything else of it:
// for a caller that reads the data where it lies.
struct RastateLayout {
    RastateFraming framing;
    std::size_t memOffset = 0;  // the "MEM " block's payload, from the file's start
    std::size_t memLength = 0;
};

// Starts with "RASTATE".
bool looksLikeRastate(std::span<const std::uint8_t> file);

// Refused for another container version; Corrupt for a block that runs past
// the end, no "MEM " block, two of them, or no "END ".
Outcome<RastateContent> decodeRastate(std::span<const std::uint8_t> file);
// The same checks, without a copy of the core's data.
Outcome<RastateLayout> readRastateLayout(std::span<const std::uint8_t> file);

// Whether `file` is, byte for byte, what encodeRastate(framing, mem) makes of
// its own bytes from `memOffset`, `memLength` long: a decoded file edited
// only inside its "MEM " payload still is, and needs no encoding again.
bool holdsRastate(const RastateFraming& framing, std::span<const std::uint8_t> file, std::size_t memOffset,
                  std::size_t memLength);

// The framing's blocks with `mem` as the "MEM " block; nothing when `mem` is
// longer than a block's length can say.
std::optional<Bytes> encodeRastate(const RastateFraming& framing, std::span<const std::uint8_t> mem);

}  // namespace quillmoor::formats
