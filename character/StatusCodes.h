#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quillmoor::character {

// The status list shows these names in this order; the list index is what
// the data model keeps.
inline constexpr std::array<std::string_view, 5> kStatusNames{"Normal", "Death", "Paralysis", "Stone", "Poison"};
inline constexpr std::array<std::uint8_t, 5> kStatusBytes{0x00, 0x01, 0x02, 0x04, 0x08};

// Any byte but the four single conditions shows as "Normal".
constexpr int statusIndexOfByte(std::uint8_t byte)
{
    for (int i = 1; i < static_cast<int>(kStatusBytes.size()); ++i) {
        if (kStatusBytes[i] == byte) return i;
    }
    return 0;
}

// An index outside the list writes "Normal".
constexpr std::uint8_t statusByteOfIndex(int index)
{
    return index >= 0 && index < static_cast<int>(kStatusBytes.size()) ? kStatusBytes[index] : 0x00;
}

}  // namespace quillmoor::character
