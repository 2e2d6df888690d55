/*
 * Checks the text rules of the editor's fields with tables of inputs and expected results. The
 * functions under test work at different moments: single keys and typed characters are judged as
 * they arrive, a paste is judged as one piece, and a finished text is parsed, clamped and checked
 * against the width of its encoding. The tests share no state, so a row can be added to one
 * without touching the others.
 */
#include "character/FieldRules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillmoor::character {
namespace {

TEST(FieldRules, ClampReplacesOnlyValuesAboveTheMaximum)
{
    struct Case {
        std::string text;
        std::int32_t maximum;
        std::optional<std::string> replacement;
    };
    // No replacement means the text stays as it is, both for numbers up to the maximum and for
    // text that is not a plain run of digits ("", "-5", "12a"). Leading zeroes do not hide the
    // size: "0300" is above 255 and becomes "255".
    const std::vector<Case> cases{
        {"1001", 1000, "1000"},
        {"1000", 1000, {}},
        {"1200", 1000, "1000"},
        {"", 1000, {}},
        {"-5", 1000, {}},
        {"300", 255, "255"},
        {"256", 255, "255"},
        {"255", 255, {}},
        {"99999", 65535, "65535"},
        {"65535", 65535, {}},
        {"0300", 255, "255"},
        {"123456789012345678901234", 1000, "1000"},  // too long for any number type, still digits
        {"12a", 1000, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(clampToMaximum(c.text, c.maximum), c.replacement) << c.text;
}

TEST(FieldRules, KeyRulesLetThroughDigitsAndNameCharacters)
{
    std::string digits;
    std::string name;
    // Walking the codes upwards puts the accepted keys in code order, so backspace (8) leads both
    // strings. Space, $ and @ are missing from the name string.
    for (char32_t key = 0; key < 256; ++key) {
        if (filterDigitKey(key)) digits += static_cast<char>(key);
        if (filterNameKey(key)) name += static_cast<char>(key);
    }
    EXPECT_EQ(digits, "\b0123456789");
    EXPECT_EQ(name, "\b!\"#%&'()*+,-./0123456789:;<=>?ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
}

TEST(FieldRules, WholeNumbersAndTheWidthsTheyFit)
{
    EXPECT_EQ(parseWholeNumber("-1"), -1);
    EXPECT_EQ(parseWholeNumber("007"), 7);
    EXPECT_EQ(parseWholeNumber(""), std::nullopt);
    EXPECT_EQ(parseWholeNumber("+1"), std::nullopt);
    EXPECT_EQ(parseWholeNumber("1 "), std::nullopt);
    EXPECT_EQ(parseWholeNumber("1.5"), std::nullopt);

    struct Case {
        std::int64_t value;
        Encoding encoding;
        bool fits;
    };
    // Limits are paired with the value one step outside them. The 64-bit type is needed for the
    // steps past the 32-bit limits.
    const std::vector<Case> cases{
        {255, Encoding::Unsigned8, true},        {256, Encoding::Unsigned8, false},
        {-1, Encoding::Unsigned8, false},        {65535, Encoding::Unsigned16, true},
        {65536, Encoding::Unsigned16, false},    {-1, Encoding::Unsigned16, false},
        {32767, Encoding::Signed16, true},       {32768, Encoding::Signed16, false},
        {-32768, Encoding::Signed16, true},      {-32769, Encoding::Signed16, false},
        {2147483647, Encoding::Signed32, true},  {2147483648, Encoding::Signed32, false},
        {-2147483648, Encoding::Signed32, true}, {-2147483649, Encoding::Signed32, false},
    };
    for (const auto& c : cases) EXPECT_EQ(fitsEncoding(c.value, c.encoding), c.fits) << c.value;
}

TEST(FieldRules, TypedCharactersMeetTheKeyRuleAndTheRoomLeft)
{
    const TextFieldRule& level = ruleOf(NumberField::Level);
    struct Case {
        const TextFieldRule& rule;
        char32_t typed;
        int roomLeft;
        TypedVerdict verdict;
    };
    // The level field beeps at a wrong character while the name field refuses it in silence.
    // Backspace passes with no room left because it takes a character away.
    const std::vector<Case> cases{
        {level, U'7', 1, TypedVerdict::Pass},
        {level, U'7', 0, TypedVerdict::Refuse},  // a fourth digit: refused without a beep
        {level, U'a', 3, TypedVerdict::RefuseWithBeep},
        {level, U'\r', 3, TypedVerdict::RefuseWithBeep},
        {level, 22, 3, TypedVerdict::RefuseWithBeep},  // Ctrl+V
        {level, kBackspace, 0, TypedVerdict::Pass},
        {kNameRule, U'A', 1, TypedVerdict::Pass},
        {kNameRule, U'A', 0, TypedVerdict::Refuse},
        {kNameRule, U' ', 8, TypedVerdict::Refuse},  // silently
        {kNameRule, U'@', 8, TypedVerdict::Refuse},
        {kNameRule, kBackspace, 0, TypedVerdict::Pass},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(judgeTypedCharacter(c.rule, c.typed, c.roomLeft), c.verdict)
            << "character " << static_cast<int>(c.typed) << ", room " << c.roomLeft;
    }
}

TEST(FieldRules, APasteTakesWholeNumbersOrNameCharactersThatFit)
{
    const TextFieldRule& hp = ruleOf(NumberField::HP);
    EXPECT_EQ(judgePaste(hp, U"123", 4).inserted, U"123");
    EXPECT_FALSE(judgePaste(hp, U"123", 4).beep);
    EXPECT_TRUE(judgePaste(hp, U"12345", 4).beep) << "more digits than fit: nothing";
    EXPECT_EQ(judgePaste(hp, U"12345", 4).inserted, U"");
    EXPECT_TRUE(judgePaste(hp, U"1 2", 4).beep);
    EXPECT_TRUE(judgePaste(hp, U"", 4).beep);
    // Unlike a number, which goes in whole or not at all, a name is filtered and then cut: "Al
    // ice@Bob" becomes "AliceBob", and six places leave "AliceB".
    EXPECT_EQ(judgePaste(kNameRule, U"Al ice@Bob", 6).inserted, U"AliceB");
    EXPECT_FALSE(judgePaste(kNameRule, U"Al ice", 6).beep);
}

}  // namespace
}  // namespace quillmoor::character
