/*
 * Judges text on its way into the editor's fields and numbers on their way into the file. Typed
 * characters and pastes are checked against a field's rule and the room left, changed text is
 * clamped to a maximum, and parsed numbers are checked against the stored width.
 */
#include "character/FieldRules.h"

#include "character/NameCodec.h"

#include <algorithm>
#include <charconv>

namespace quillmoor::character {

bool filterNameKey(char32_t key) { return key == kBackspace || isNameCharacter(key); }

namespace {

bool isDigit(char32_t character) { return character >= U'0' && character <= U'9'; }

}  // namespace

TypedVerdict judgeTypedCharacter(const TextFieldRule& rule, char32_t character, int roomLeft)
{
    if (rule.keyRule == KeyRule::Digits) {
        // Backspace passes before the room is looked at, so a full field can still be shortened.
        if (character == kBackspace) return TypedVerdict::Pass;
        if (!isDigit(character)) return TypedVerdict::RefuseWithBeep;
    } else {
        if (!filterNameKey(character)) return TypedVerdict::Refuse;
        if (character == kBackspace) return TypedVerdict::Pass;
    }
    return roomLeft > 0 ? TypedVerdict::Pass : TypedVerdict::Refuse;
}

PasteVerdict judgePaste(const TextFieldRule& rule, std::u32string_view pasted, int roomLeft)
{
    if (rule.keyRule == KeyRule::Digits) {
        const bool digitsOnly = !pasted.empty() && std::all_of(pasted.begin(), pasted.end(), isDigit);
        // An empty paste is refused with the beep too. With room for 3, "1234" inserts nothing
        // rather than "123".
        if (!digitsOnly || static_cast<int>(pasted.size()) > roomLeft) return {{}, true};
        return {std::u32string(pasted), false};
    }
    std::u32string passed;
    for (const char32_t character : pasted) {
        if (character != kBackspace && filterNameKey(character)) passed += character;
    }
    // Cutting comes after filtering, so dropped characters use up no room. A negative roomLeft
    // counts as 0; converted to an unsigned size it would become huge.
    passed.resize(std::min(passed.size(), static_cast<std::size_t>(std::max(0, roomLeft))));
    return {passed, false};
}

std::optional<std::int64_t> parseWholeNumber(const std::string& text)
{
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (*first == '+') return std::nullopt;
    auto [end, error] = std::from_chars(first, last, value);
    // Digits followed by anything else are refused: "12a" is no number, not 12.
    if (error != std::errc() || end != last) return std::nullopt;
    return value;
}

std::optional<std::string> clampToMaximum(const std::string& text, std::int32_t maximum)
{
    if (text.empty()) return std::nullopt;
    auto value = parseWholeNumber(text);
    if (!value) {
        // Only digits reach these fields; a number too long for 64 bits is above any maximum.
        if (text.find_first_not_of("0123456789") == std::string::npos) return std::to_string(maximum);
        return std::nullopt;
    }
    // With a maximum of 255, "300" becomes "255", while "255" stays as typed.
    if (*value > maximum) return std::to_string(maximum);
    return std::nullopt;
}

bool fitsEncoding(std::int64_t value, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Unsigned8: return value >= 0 && value <= 0xFF;
    case Encoding::Unsigned16: return value >= 0 && value <= 0xFFFF;
    case Encoding::Signed16: return value >= -32768 && value <= 32767;
    case Encoding::Signed32: return value >= INT32_MIN && value <= INT32_MAX;
    }
    return false;
}

}  // namespace quillmoor::character
