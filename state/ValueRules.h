#pragma once

// What the windows let into a field, applied to a value that arrives as text
// from the command line or a document: the digits rule, the longest text, the
// clamps, the name character rule, the status list and the check boxes.

#include <cstdint>
#include <optional>
#include <string>

namespace quillmoor::state {

// A value that passed its field's rules, or why it did not.
template <typename T>
struct Checked {
    std::optional<T> value;
    std::string problem;  // set when value is empty
    std::string note;     // set when the rules changed the value (a clamp)

    static Checked accept(T v, std::string note = {}) { return {std::move(v), {}, std::move(note)}; }
    static Checked refuse(std::string why) { return {std::nullopt, std::move(why), {}}; }
    explicit operator bool() const { return value.has_value(); }
};

// A numeric text field: digits only, at most maxDigits of them, and a value
// above the maximum (when the field has one) becomes the maximum.
struct NumberRule {
    int maxDigits;
    std::optional<std::int64_t> maximum;
};

// The largest value the field takes: its maximum, or else as many nines as it
// holds digits.
std::int64_t largestValue(const NumberRule& rule);

// The word "max" (any case) gives the largest value.
Checked<std::int64_t> checkNumber(const std::string& text, const NumberRule& rule);

// A name: at most eight characters, each one the game's character set can
// hold and give back (the same characters the name field lets through).
Checked<std::string> checkName(const std::string& text);

// One of the status list's names, whatever its case; gives the list index.
Checked<int> checkStatus(const std::string& text);

// A check box: yes/no, true/false, on/off or 1/0.
Checked<bool> checkSwitch(const std::string& text);

}  // namespace quillmoor::state
