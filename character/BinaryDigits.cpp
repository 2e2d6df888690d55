/*
 * Turns a byte into text of binary digits and tests single bits by reading that text. A byte goes
 * through hexadecimal first, loses its leading zeros, and is padded back to eight digits before a
 * bit is looked up.
 */
#include "character/BinaryDigits.h"

#include <array>

namespace quillmoor::character {

std::string hexToBinaryDigits(std::string_view hexadecimal)
{
    static constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::string binary;
    for (char digit : hexadecimal) {
        const auto value = kDigits.find(digit);
        if (value == std::string_view::npos) continue;
        for (int bit = 3; bit >= 0; --bit) binary += ((value >> bit) & 1U) != 0 ? '1' : '0';
    }
    return binary;
}

std::string byteToBinaryDigits(std::uint8_t value)
{
    static constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::string hexadecimal;
    if (value >= 16) hexadecimal += kDigits[value >> 4];
    hexadecimal += kDigits[value & 0x0F];
    std::string binary = hexToBinaryDigits(hexadecimal);
    // Value 5 gives "0101" and leaves "101". Zero has no digit other than '0', so the whole text
    // goes.
    binary.erase(0, binary.find_first_not_of('0') == std::string::npos ? binary.size() : binary.find_first_not_of('0'));
    return binary;
}

std::string padToEightDigits(std::string digits)
{
    if (digits.size() < 8) digits.insert(0, 8 - digits.size(), '0');
    return digits;
}

bool binaryDigitSet(std::uint8_t value, int bit)
{
    const std::string digits = padToEightDigits(byteToBinaryDigits(value));
    // Bit must lie in 0 to 7, or the index leaves the text.
    return digits[static_cast<std::size_t>(7 - bit)] == '1';
}

}  // namespace quillmoor::character
