/*
 * Turns text into a number, a name, a status index or a yes/no answer, or into a message that says
 * why the text was refused. The four checks share no state and can be called in any order. Each
 * returns a Checked whose refusal quotes the text through quoted, so control characters reach the
 * message only as escapes. The number and name checks stop at the first rule that fails, so the
 * order of their tests decides which message the caller gets. Only checkNumber accepts with a
 * note, when it lowers a value to the field's maximum.
 */
#include "state/ValueRules.h"

#include "character/FieldRules.h"
#include "character/NameCodec.h"
#include "character/StatusCodes.h"
#include "state/Text.h"

#include <algorithm>

namespace quillmoor::state {

namespace {

// Control characters (a NUL, an escape, a line break) are shown as escapes
// so that they neither cut the message short nor act on the terminal; every
// other character, UTF-8 included, is shown as itself.
std::string shownText(const std::string& text)
{
    std::string shown;
    for (char c : text) {
        // The range tests below need the unsigned value: where char is signed, the UTF-8 byte 0xC3
        // is negative and would pass as below 0x20, but as 195 it is copied unchanged.
        const auto code = static_cast<unsigned char>(c);
        if (code == 0) {
            shown += "\\0";
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (code < 0x20 || code == 0x7F) {
            const char* digits = "0123456789abcdef";
            // The high half comes first: the escape character 0x1B gives digits 1 and 11, shown as
            // \x1b.
            shown += std::string("\\x") + digits[code >> 4] + digits[code & 0xF];
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string quoted(const std::string& text) { return "\"" + shownText(text) + "\""; }

// The length of the UTF-8 character that starts with this byte (1 for a byte
// that starts none).
std::size_t utf8Length(unsigned char lead)
{
    // 0xC3 gives 2, 0xE2 gives 3 and 0xF0 gives 4. A continuation byte (0x80 to 0xBF) and anything
    // from 0xF8 up give 1.
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

std::int64_t largestValue(const NumberRule& rule)
{
    if (rule.maximum) return *rule.maximum;
    std::int64_t nines = 0;
    // Three digits build 9, 99, 999. More than 18 digits may not fit the 64-bit result.
    for (int digit = 0; digit < rule.maxDigits; ++digit) nines = nines * 10 + 9;
    return nines;
}

Checked<std::int64_t> checkNumber(const std::string& text, const NumberRule& rule)
{
    if (text.empty()) return Checked<std::int64_t>::refuse("needs a value");
    if (lowerCase(text) == "max") return Checked<std::int64_t>::accept(largestValue(rule));
    // The size test matters because all_of is true for an empty range: a lone "-" must fall
    // through, as "-5x" does, to the loop below and its message about whole numbers.
    if (text[0] == '-' && text.size() > 1 &&
        std::all_of(text.begin() + 1, text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return Checked<std::int64_t>::refuse(quoted(text) +
                                             " has a minus sign: the field holds no value below 0 (digits 0-9 only)");
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return Checked<std::int64_t>::refuse(quoted(text) +
                                                 " is not a whole number: the field takes the digits 0-9 only");
        }
    }
    // Leading zeros count towards the length, so with three digits allowed "0012" is refused
    // although its value is 12. A text that is too long is refused here even when the field has a
    // maximum to clamp to.
    if (static_cast<int>(text.size()) > rule.maxDigits) {
        return Checked<std::int64_t>::refuse(quoted(text) + " is too long: the field takes at most " +
                                             std::to_string(rule.maxDigits) + " digits (0 to " +
                                             std::to_string(largestValue(rule)) + ")");
    }
    if (rule.maximum) {
        // With a maximum of 255, "300" is accepted as 255 and the note names both numbers. The
        // cast needs a maximum that fits 32 bits.
        if (auto clamped = character::clampToMaximum(text, static_cast<std::int32_t>(*rule.maximum))) {
            return Checked<std::int64_t>::accept(
                *rule.maximum, text + " is above the field's maximum, " + *clamped + ", and was set to " + *clamped);
        }
    }
    // Leading zeros are digits the field accepts; the value is what counts.
    return Checked<std::int64_t>::accept(*character::parseWholeNumber(text));
}

Checked<std::string> checkName(const std::string& text)
{
    int length = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto code = static_cast<unsigned char>(text[at]);
        if (!character::isNameCharacter(code)) {
            // The whole UTF-8 character is cut out, not just its first byte, so the message stays
            // readable; substr stops at the end of a text that breaks off in the middle of one.
            const std::string shown = shownText(text.substr(at, utf8Length(code)));
            return Checked<std::string>::refuse(quoted(text) + " holds \"" + shown +
                                                "\", which a name cannot hold (no space, $, @, [ \\ ] ^ _ `, { | } ~ "
                                                "or letters beyond A-Z and a-z)");
        }
        ++length;
    }
    // The characters are tested first, so a text that is both too long and holds a bad character
    // is refused for the character. An empty text passes both tests and is accepted.
    if (length > character::kNameRule.maxLength) {
        return Checked<std::string>::refuse(quoted(text) + " is too long: a name has at most " +
                                            std::to_string(character::kNameRule.maxLength) + " characters");
    }
    return Checked<std::string>::accept(text);
}

Checked<int> checkStatus(const std::string& text)
{
    const std::string wanted = lowerCase(text);
    std::string names;
    for (std::size_t i = 0; i < character::kStatusNames.size(); ++i) {
        const std::string name(character::kStatusNames[i]);
        if (lowerCase(name) == wanted) return Checked<int>::accept(static_cast<int>(i));
        // The list is used only when no name matches; by then the loop has run to its end and the
        // list is complete.
        names += (i == 0 ? "" : ", ") + name;
    }
    return Checked<int>::refuse(quoted(text) + " is not a status; the statuses are " + names);
}

Checked<bool> checkSwitch(const std::string& text)
{
    const std::string word = lowerCase(text);
    if (word == "yes" || word == "true" || word == "on" || word == "1") return Checked<bool>::accept(true);
    if (word == "no" || word == "false" || word == "off" || word == "0") return Checked<bool>::accept(false);
    // Anything else, an empty text included, is refused and not taken as no.
    return Checked<bool>::refuse(quoted(text) + " is neither yes nor no (use yes/no, true/false, on/off or 1/0)");
}

}  // namespace quillmoor::state
