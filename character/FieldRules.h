#pragma once

// What may be typed into each text field of the main editor: a key rule, a
// longest text and, on six fields, a maximum that larger values are clamped to.

#include "character/CharacterLayout.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmoor::character {

enum class KeyRule {
    Digits,          // "0"-"9" and Backspace; anything else beeps
    NameCharacters,  // the name character set; anything else is dropped silently
};

struct TextFieldRule {
    KeyRule keyRule;
    int maxLength;
    std::optional<std::int32_t> clampMaximum;
};

inline constexpr std::array<TextFieldRule, kNumberFieldCount> kNumberRules{{
    {KeyRule::Digits, 4, std::nullopt},  // HP
    {KeyRule::Digits, 4, std::nullopt},  // Max HP
    {KeyRule::Digits, 4, std::nullopt},  // Present HP
    {KeyRule::Digits, 3, std::nullopt},  // MP
    {KeyRule::Digits, 3, std::nullopt},  // Max MP
    {KeyRule::Digits, 3, std::nullopt},  // Present MP
    {KeyRule::Digits, 3, 255},           // Level
    {KeyRule::Digits, 4, std::nullopt},  // Strength
    {KeyRule::Digits, 4, std::nullopt},  // Constitution
    {KeyRule::Digits, 4, 1000},          // Evade
    {KeyRule::Digits, 4, std::nullopt},  // Agility
    {KeyRule::Digits, 3, 255},           // Guts
    {KeyRule::Digits, 4, 1000},          // Intelligence
    {KeyRule::Digits, 8, std::nullopt},  // Experience
    {KeyRule::Digits, 3, std::nullopt},  // Skill Points
    {KeyRule::Digits, 4, 1000},          // Stamina
}};

constexpr const TextFieldRule& ruleOf(NumberField field) { return kNumberRules[static_cast<int>(field)]; }

inline constexpr TextFieldRule kNameRule{KeyRule::NameCharacters, 8, std::nullopt};
inline constexpr TextFieldRule kFolRule{KeyRule::Digits, 7, std::nullopt};
inline constexpr TextFieldRule kEncountersRule{KeyRule::Digits, 5, 65535};

inline constexpr char32_t kBackspace = 8;

// The digits key rule: true when the typed character may reach the field.
constexpr bool filterDigitKey(char32_t key) { return (key >= U'0' && key <= U'9') || key == kBackspace; }

// The name key rule: true when the typed character may reach the field.
bool filterNameKey(char32_t key);

// What becomes of one typed character: it reaches the field, or it is
// refused, with the beep or silently. `roomLeft` is how many characters may
// still be added in place of the selection; Backspace always passes.
enum class TypedVerdict { Pass, Refuse, RefuseWithBeep };
TypedVerdict judgeTypedCharacter(const TextFieldRule& rule, char32_t character, int roomLeft);

// What a paste puts in place of the selection. A numeric field takes digits
// that fit, or nothing with a beep, so it never holds half a number; a name
// takes the characters that could have been typed, as many as fit.
struct PasteVerdict {
    std::u32string inserted;
    bool beep = false;
};
PasteVerdict judgePaste(const TextFieldRule& rule, std::u32string_view pasted, int roomLeft);

// After every change of a clamped field's text: the text that replaces it, or
// nullopt when it stays (empty, not a number, or not above the maximum).
std::optional<std::string> clampToMaximum(const std::string& text, std::int32_t maximum);

// The whole number a numeric text holds (optional leading minus), if any.
std::optional<std::int64_t> parseWholeNumber(const std::string& text);

// Whether a value fits the stored width of a field.
bool fitsEncoding(std::int64_t value, Encoding encoding);

}  // namespace quillmoor::character
