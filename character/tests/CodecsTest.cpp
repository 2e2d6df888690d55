/*
 * Pins down the conversions between stored bytes and what the editor shows: names, binary digits,
 * status, equipment and techniques. Where the input is a single byte, the tests mostly run through
 * all 256 values, and tables of cases cover the rest. Several conversions are not reversible for
 * every byte, so the tests check decoding and encoding separately and check round trips only over
 * values that survive them.
 */
#include "character/BinaryDigits.h"
#include "character/EquipmentCode.h"
#include "character/NameCodec.h"
#include "character/StatusCodes.h"
#include "character/Techniques.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillmoor::character {
namespace {

// The game's name character set by code, '_' marking a code without a
// character: 0 to 92, with the small letters at character code - 32.
constexpr std::string_view kNameSet =
    "_!\"#_%&'()*+,-./0123456789:;<=>?_ABCDEFGHIJKLMNOPQRSTUVWXYZ______abcdefghijklmnopqrstuvwxyz__";
// A character's place in the string is its code, so one '_' too few would shift every later code;
// the length check catches that.
static_assert(kNameSet.size() == 93);

// The marker cannot hide a real character: an underscore would have code 63, which lies in the gap
// between the capital and small letters.
std::string expectedDecoding(int code)
{
    if (code >= static_cast<int>(kNameSet.size()) || kNameSet[static_cast<std::size_t>(code)] == '_') return "";
    return std::string(1, kNameSet[static_cast<std::size_t>(code)]);
}

TEST(NameCodec, EveryCodeDecodesToItsCharacterOrToNothing)
{
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
    for (int code = 0; code <= 255; ++code) {
        EXPECT_EQ(decodeNameByte(static_cast<std::uint8_t>(code)), expectedDecoding(code)) << "code " << code;
        // The character table has entries only for codes 0 to 92, so larger codes are checked
        // through decodeNameByte alone.
        if (code < 93) {
            EXPECT_EQ(nameCharacters()[static_cast<std::size_t>(code)], expectedDecoding(code)) << "entry " << code;
        }
    }
}

TEST(NameCodec, EncodesTheCharacterAtAPositionOrFails)
{
    struct Case {
        std::string text;
        int position;
        std::optional<std::uint8_t> code;
    };
    // A code is the character's value minus 32, so "o" gives 111 - 32 = 79. Encoding does not ask
    // whether the code has a character: "$" gives 4 and "~" gives 94, though neither decodes to
    // anything. Only characters below 32 and positions outside the text, counted from 1, give no
    // code.
    const std::vector<Case> cases{
        {"!", 1, 1},  {"0", 1, 16},     {"?", 1, 31},     {"A", 1, 33},     {"Z", 1, 58},
        {"a", 1, 65}, {"z", 1, 90},     {" ", 1, 0},      {"$", 1, 4},      {"@", 1, 32},
        {"~", 1, 94}, {"\xFF", 1, 223}, {"Hello", 5, 79}, {"Hello", 6, {}}, {"Hello", 0, {}},
        {"", 1, {}},  {"\x1F", 1, {}},  {"A\tB", 2, {}},  {"A\tB", 3, 34},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeNameCharacter(c.text, c.position), c.code) << '"' << c.text << "\" at " << c.position;
    }
}

TEST(NameCodec, EveryCharacterANameMayHoldReadsBackAsItself)
{
    std::string accepted;
    for (char32_t character = 0; character < 256; ++character) {
        // Characters such as "$" encode but do not decode, so the round trip is required only of
        // those isNameCharacter accepts.
        if (!isNameCharacter(character)) continue;
        accepted += static_cast<char>(character);
        const auto code = encodeNameCharacter(std::string(1, static_cast<char>(character)), 1);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(decodeNameByte(*code), std::string(1, static_cast<char>(character)));
    }
    // The name field's key rule: "!" to "#", "%" to "?", "A" to "Z", "a" to "z".
    EXPECT_EQ(accepted, "!\"#%&'()*+,-./0123456789:;<=>?ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
}

TEST(NameCodec, CodesWithoutACharacterLeaveNoGapInTheName)
{
    EXPECT_EQ(decodeName({33, 0, 34, 0, 0, 0, 0, 0}), "AB");
    EXPECT_EQ(decodeName({0, 0, 0, 0, 0, 0, 0, 0}), "");
    // These codes are gaps inside the set, such as 4 and 59, and codes beyond its end, 93 and 255.
    EXPECT_EQ(decodeName({4, 32, 59, 64, 91, 92, 93, 255}), "");
    // 50, 65, 78, 65 give "Rana"; the zeros are skipped, so 65 and 1 add "a!" directly after it.
    EXPECT_EQ(decodeName({50, 65, 78, 65, 0, 65, 0, 1}), "Ranaa!");
}

TEST(BinaryDigits, BytesBecomeEightDigitsMostSignificantFirst)
{
    struct Case {
        std::uint8_t byte;
        const char* digits;
        const char* padded;
    };
    const std::vector<Case> cases{
        {0, "", "00000000"},           {1, "1", "00000001"},          {15, "1111", "00001111"},
        {16, "10000", "00010000"},     {128, "10000000", "10000000"}, {160, "10100000", "10100000"},
        {255, "11111111", "11111111"},
    };
    // byteToBinaryDigits drops leading zeros, so 15 gives "1111" and 0 gives an empty string;
    // padToEightDigits then restores the full width.
    for (const auto& c : cases) {
        EXPECT_EQ(byteToBinaryDigits(c.byte), c.digits) << int{c.byte};
        EXPECT_EQ(padToEightDigits(byteToBinaryDigits(c.byte)), c.padded) << int{c.byte};
    }
    for (int value = 0; value <= 255; ++value) {
        // Bit 0 is the least significant, the opposite end from the first digit of the text: 160
        // has bits 7 and 5 set.
        for (int bit = 0; bit < 8; ++bit) {
            EXPECT_EQ(binaryDigitSet(static_cast<std::uint8_t>(value), bit), ((value >> bit) & 1) == 1)
                << value << " bit " << bit;
        }
    }
}

TEST(BinaryDigits, HexadecimalDigitsAndPadding)
{
    EXPECT_EQ(hexToBinaryDigits("1F"), "00011111");
    EXPECT_EQ(hexToBinaryDigits("A0"), "10100000");
    EXPECT_EQ(hexToBinaryDigits("a"), "");  // capital letters only
    // A character that is not a capital hexadecimal digit adds nothing, so only the "1" yields its
    // four digits.
    EXPECT_EQ(hexToBinaryDigits("G1"), "0001");
    EXPECT_EQ(hexToBinaryDigits(""), "");
    // Padding only lengthens: nine digits come back uncut.
    EXPECT_EQ(padToEightDigits("101010101"), "101010101");
    EXPECT_EQ(padToEightDigits("11111111"), "11111111");
    EXPECT_EQ(padToEightDigits(""), "00000000");
}

TEST(StatusCodes, OnlyTheFourSingleConditionsShowOtherThanNormal)
{
    // Combined bits count as unlisted too: 0x03 is expected to show as "Normal", not as "Death" or
    // "Paralysis".
    for (int byte = 0; byte <= 255; ++byte) {
        const int index = statusIndexOfByte(static_cast<std::uint8_t>(byte));
        const std::string_view expected = byte == 0x01   ? "Death"
                                          : byte == 0x02 ? "Paralysis"
                                          : byte == 0x04 ? "Stone"
                                          : byte == 0x08 ? "Poison"
                                                         : "Normal";
        EXPECT_EQ(kStatusNames[static_cast<std::size_t>(index)], expected) << "byte " << byte;
    }
    const std::vector<std::pair<std::string_view, std::uint8_t>> written{
        {"Normal", 0x00}, {"Death", 0x01}, {"Paralysis", 0x02}, {"Stone", 0x04}, {"Poison", 0x08}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(kStatusNames[static_cast<std::size_t>(i)], written[static_cast<std::size_t>(i)].first);
        EXPECT_EQ(statusByteOfIndex(i), written[static_cast<std::size_t>(i)].second);
    }
    // -1 is the index for no selection and 5 is the first one past the list; both write the
    // "Normal" byte.
    EXPECT_EQ(statusByteOfIndex(-1), 0x00);
    EXPECT_EQ(statusByteOfIndex(5), 0x00);
}

TEST(EquipmentCode, BankFlagChoosesTheSectionAndAnyOtherFlagShowsNothing)
{
    struct Case {
        EquipmentBytes bytes;
        int itemCode;
    };
    // Flag 0x01 adds 256 to the code byte, so 0x25 gives 37 + 256 = 293, and flag 0x00 adds
    // nothing. With another flag the code byte is ignored and the result is 0.
    const std::vector<Case> cases{
        {{0x25, 0x01}, 293}, {{0x25, 0x02}, 0}, {{0x10, 0x01}, 272}, {{0x10, 0x05}, 0}, {{0xFF, 0x01}, 511},
        {{0xFF, 0x00}, 255}, {{0x00, 0x00}, 0}, {{0x00, 0x01}, 256}, {{0x7F, 0xFF}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(equipmentItemCode(c.bytes), c.itemCode) << int{c.bytes.codeByte} << "/" << int{c.bytes.bankFlag};
    }
    EXPECT_EQ(equipmentBytesOf(300), (EquipmentBytes{0x2C, 0x01}));
    EXPECT_EQ(equipmentBytesOf(511), (EquipmentBytes{0xFF, 0x01}));
    EXPECT_EQ(equipmentBytesOf(256), (EquipmentBytes{0x00, 0x01}));
    EXPECT_EQ(equipmentBytesOf(255), (EquipmentBytes{0xFF, 0x00}));
    // The round trip is checked from item code to bytes and back. The opposite direction loses
    // information, as 0x10 with flag 0x05 reads as item code 0.
    for (int code = 0; code < 512; ++code) EXPECT_EQ(equipmentItemCode(equipmentBytesOf(code)), code);
}

TEST(Techniques, OnlyOneAndOneWithTheHighBitMeanLearned)
{
    for (int byte = 0; byte <= 255; ++byte) {
        EXPECT_EQ(techniqueLearned(static_cast<std::uint8_t>(byte)), byte == 0x01 || byte == 0x81) << byte;
    }
    // Both learned bytes are written as 0x01, so the high bit of 0x81 does not survive being
    // decoded and encoded again.
    EXPECT_EQ(techniqueByte(true), 0x01);
    EXPECT_EQ(techniqueByte(false), 0x00);
}

}  // namespace
}  // namespace quillmoor::character
