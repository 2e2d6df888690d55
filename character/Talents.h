#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quillmoor::character {

enum class TalentByte { First, Second };

struct TalentLayout {
    std::string_view caption;
    TalentByte byte;
    std::uint8_t mask;
};

// In the order the window lists them: the left column, then the right one.
inline constexpr std::array<TalentLayout, 10> kTalents{{
    {"Originality", TalentByte::First, 0x01},
    {"Sense of Taste", TalentByte::First, 0x02},
    {"Manual Dexterity", TalentByte::First, 0x04},
    {"Design Sense", TalentByte::First, 0x08},
    {"Writing Ability", TalentByte::First, 0x10},
    {"Rhythmic Sense", TalentByte::First, 0x20},
    {"Pitch Sense", TalentByte::First, 0x40},
    {"Love of Animals", TalentByte::First, 0x80},
    {"Sixth Sense", TalentByte::Second, 0x01},
    {"Blessing of Mana", TalentByte::Second, 0x02},
}};
inline constexpr int kTalentCount = static_cast<int>(kTalents.size());

// Bits 7 to 2 of the second talent byte hold no talent the editor shows.
inline constexpr std::uint8_t kSecondTalentByteShownBits = 0x03;

}  // namespace quillmoor::character
