/*
 * Finds the names closest to a mistyped one and words them as a question to append to an error
 * message. nearestNames reduces both sides to a comparable form, measures each name's edit
 * distance and returns those that share the smallest one, if it is small enough. didYouMean then
 * turns that list into text.
 */
#include "cli/NearestNames.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace quillmoor::cli {

namespace {

std::string comparable(std::string_view text)
{
    std::string result;
    for (char c : text) {
        if (c == ' ' || c == '-' || c == '_') continue;
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values, which a plain char may hold.
        result += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

// Single-letter edits from a to b, a swap of neighbours counting as one.
std::size_t editDistance(const std::string& a, const std::string& b)
{
    // d[i][j] is the distance between the first i letters of a and the first j of b; the first row
    // and column are pure insertions or deletions.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // A swap steps back two letters on both sides, so i and j must be at least 2. It makes
            // "levle" to "level" one edit instead of two.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

std::vector<std::string> nearestNames(std::string_view typed, const std::vector<std::string>& names, std::size_t limit)
{
    const std::string wanted = comparable(typed);
    if (wanted.empty()) return {};
    // One edit in four letters, at least one: "levle" finds "level", "x" finds
    // no field at all.
    const std::size_t allowed = std::max<std::size_t>(1, wanted.size() / 4);
    std::size_t best = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> distances;
    for (const auto& name : names) {
        const std::string candidate = comparable(name);
        std::size_t distance = editDistance(wanted, candidate);
        // A typed beginning counts as one edit: "enc" is 7 letters short of "encounters" but still
        // finds it. Below three letters this does not apply, as too many names would match.
        if (wanted.size() >= 3 && candidate.size() > wanted.size() && candidate.starts_with(wanted)) {
            distance = std::min<std::size_t>(distance, 1);
        }
        distances.push_back(distance);
        // A name equal to the typed one is no suggestion, so distance 0 never becomes the best.
        if (distance > 0) best = std::min(best, distance);
    }
    std::vector<std::string> nearest;
    // Also the way out for an empty list of names, where best is still the largest value.
    if (best > allowed) return nearest;
    for (std::size_t i = 0; i < names.size() && nearest.size() < limit; ++i) {
        if (distances[i] == best && std::find(nearest.begin(), nearest.end(), names[i]) == nearest.end()) {
            nearest.push_back(names[i]);
        }
    }
    return nearest;
}

std::string didYouMean(const std::vector<std::string>& names)
{
    // Callers can append the result unconditionally: no names give an empty text, otherwise it
    // brings its own leading space.
    if (names.empty()) return {};
    std::string text = " (did you mean ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += "`" + names[i] + "`";
    }
    return text + "?)";
}

}  // namespace quillmoor::cli
