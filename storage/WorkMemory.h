#pragma once

#include <cstdint>

namespace quillmoor::storage {

// Every value the editors own is a place in the game's work memory (WRAM):
// 128 KiB, bank $7E then $7F. Emulators differ only in where they keep it.
inline constexpr std::uint32_t kWorkMemorySize = 0x20000;

// A ZSNES save state holds the work memory uncompressed from this offset.
// The layouts name each field by its offset in such a file, so a field's
// work-memory address is its offset less this one, in every kind of file.
inline constexpr std::uint32_t kZsnesWorkMemoryOffset = 0xC13;

// The end of the field offsets a save state can hold: one past the last
// byte of the work memory, as a ZSNES file places it.
inline constexpr std::uint32_t kWorkMemoryEnd = kZsnesWorkMemoryOffset + kWorkMemorySize;

// Whether the bytes at a field offset lie in the work memory.
constexpr bool inWorkMemory(std::uint32_t offset, std::uint32_t width = 1)
{
    return offset >= kZsnesWorkMemoryOffset && std::uint64_t{offset} + width <= kWorkMemoryEnd;
}

// The work-memory address of the byte at a field offset; the offset must
// lie in the work memory.
constexpr std::uint32_t workMemoryAddress(std::uint32_t offset) { return offset - kZsnesWorkMemoryOffset; }

}  // namespace quillmoor::storage
