#pragma once

// The serialized states of the bsnes family ("BST1"), as the standalone
// program, its libretro core and the bsnes-mercury cores write them. The
// work memory (WRAM) lies after the cartridge's save memory, whose size the
// file does not state: the locator tries every size a cartridge can have and
// takes the one place where the processor's state around WRAM reads as it
// must. No checksum covers the data, so WRAM is edited in place.
//
// bsnes (v115 and later): "BST1", u32 total size (equal to the file's
// length), a 16-byte version string ("115", "115.1"), a 512-byte
// description, two flags, the random generator (20 bytes), the cartridge's
// save memory, then the CPU (registers, thread, PPU counter) and WRAM.
//
// bsnes-mercury: "BST1", u32 serializer version (27), the ROM's SHA-256 as
// 64 hex digits, a 512-byte description, a 16-byte profile name
// ("Accuracy", "Balanced", "Performance"), the save memory, the system's
// region and expansion, the random generator, the CPU and WRAM.
//
// Where a coprocessor owns the cartridge's memory (SA-1, SuperFX, S-DD1) the
// chip serializes it after WRAM, so the size before WRAM is 0.

#include "formats/Outcome.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quillmoor::formats {

enum class BsnesFamily { Bsnes, Mercury };

struct BsnesLayout {
    BsnesFamily family = BsnesFamily::Bsnes;
    // "115.1" for bsnes; the profile ("Accuracy") for bsnes-mercury.
    std::string variant;
    std::uint32_t serializerVersion = 0;  // bsnes-mercury's; 0 for bsnes
    std::size_t saveRamSize = 0;          // what lies before the CPU's state
    std::size_t wramOffset = 0;
    bool operator==(const BsnesLayout&) const = default;
};

// Starts with "BST1".
bool looksLikeBsnesState(std::span<const std::uint8_t> data);

// Refused, naming the emulator and the reason, for a version or profile the
// editors do not know, an ares state, or a state in which no place (or more
// than one) for WRAM passes every check; Corrupt for a header the file is too
// short for or a size field that is not the file's length.
Outcome<BsnesLayout> locateBsnesWram(std::span<const std::uint8_t> data);

// "bsnes-mercury Accuracy state version 27", "bsnes state version 115".
std::string describeBsnes(const BsnesLayout& layout);

}  // namespace quillmoor::formats
