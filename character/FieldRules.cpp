#include "character/FieldRules.h"

#include "character/NameCodec.h"

#include <charconv>

namespace quillmoor::character {

bool filterNameKey(char32_t key) { return key == kBackspace || isNameCharacter(key); }

std::optional<std::int64_t> parseWholeNumber(const std::string& text)
{
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (*first == '+') return std::nullopt;
    auto [end, error] = std::from_chars(first, last, value);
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
