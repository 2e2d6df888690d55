#pragma once

// Fixed-width integers in the byte orders the containers use. Readers take a
// position the caller has already checked against the input's length.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quillmoor::formats {

inline std::uint32_t readU32LittleEndian(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

inline std::uint64_t readU64LittleEndian(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint64_t>(readU32LittleEndian(bytes, at)) |
           static_cast<std::uint64_t>(readU32LittleEndian(bytes, at + 4)) << 32;
}

inline std::uint32_t readU32BigEndian(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | static_cast<std::uint32_t>(bytes[at + 3]);
}

inline void appendU32LittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline void appendU64LittleEndian(std::vector<std::uint8_t>& out, std::uint64_t value)
{
    for (int shift = 0; shift < 64; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// True when `bytes` starts with the characters of `text` (no terminator).
template <std::size_t N>
bool startsWith(std::span<const std::uint8_t> bytes, const char (&text)[N])
{
    if (bytes.size() < N - 1) return false;
    for (std::size_t i = 0; i + 1 < N; ++i) {
        if (bytes[i] != static_cast<std::uint8_t>(text[i])) return false;
    }
    return true;
}

}  // namespace quillmoor::formats
