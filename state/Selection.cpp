/*
 * Turns the text of a command line option into a sorted list of distinct numbers within given
 * bounds. The word "all" takes the whole span at once; other text is split at commas, and each
 * piece is read as N or N-M, checked and expanded. The first piece that fails ends the parse with
 * an exception, so no partial list is returned.
 */
#include "state/Selection.h"

#include "state/StateError.h"
#include "state/Text.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <sstream>

namespace quillmoor::state {

namespace {

std::optional<int> plainNumber(const std::string& text)
{
    // Nine digits at most, so the largest value, 999999999, fits a 32-bit int and from_chars
    // cannot overflow.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

std::vector<int> parseSelection(const std::string& text, int lowest, int highest, const std::string& option)
{
    const std::string range = std::to_string(lowest) + "-" + std::to_string(highest);
    auto refuse = [&](const std::string& why) -> StateError {
        return StateError(Failure::BadRequest, option + " \"" + text + "\": " + why);
    };
    std::vector<int> numbers;
    if (lowerCase(text) == "all") {
        for (int n = lowest; n <= highest; ++n) numbers.push_back(n);
        return numbers;
    }
    std::istringstream parts(text);
    std::string part;
    bool any = false;
    while (std::getline(parts, part, ',')) {
        any = true;
        const auto dash = part.find('-');
        const auto first = plainNumber(part.substr(0, dash));
        const auto last = dash == std::string::npos ? first : plainNumber(part.substr(dash + 1));
        if (!first || !last) {
            throw refuse("\"" + part + "\" is not a number or a range (give all, N, N-M or a list such as 1-3,9)");
        }
        if (*first > *last) throw refuse("\"" + part + "\" runs backwards");
        // Checked before the expansion, so a huge range such as 1-999999999 is refused without
        // filling the list.
        if (*first < lowest || *last > highest) throw refuse("\"" + part + "\" is outside " + range);
        for (int n = *first; n <= *last; ++n) numbers.push_back(n);
    }
    // getline gives no empty last piece for "1-3,", so a trailing comma needs its own test; `any`
    // is false only for empty text, which keeps back() off an empty string.
    if (!any || text.back() == ',') throw refuse("an empty list (give all, N, N-M or a list such as 1-3,9)");
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

}  // namespace quillmoor::state
