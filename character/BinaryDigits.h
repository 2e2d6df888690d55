#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmoor::character {

// Each hexadecimal digit ("0"-"9", "A"-"F") becomes four binary digits; any
// other character adds nothing.
std::string hexToBinaryDigits(std::string_view hexadecimal);

// The binary digits of a byte without leading zeros; 0 gives the empty text.
std::string byteToBinaryDigits(std::uint8_t value);

// "0" in front until eight characters; longer texts come back unchanged.
std::string padToEightDigits(std::string digits);

// Digit i (1 to 8) of the padded text is bit 8 - i: whether that bit is set.
bool binaryDigitSet(std::uint8_t value, int bit);

}  // namespace quillmoor::character
