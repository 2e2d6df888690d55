#include "state/NearestNames.h"

#include "catalogue/ItemCatalogue.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <sstream>

namespace quillmoor::state {

namespace {

std::string comparable(std::string_view text)
{
    std::string result;
    for (char c : text) {
        if (c == ' ' || c == '-' || c == '_') continue;
        result += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

// Single-letter edits from a to b, a swap of neighbours counting as one, as
// far as `limit`: limit + 1 stands for any distance beyond it, which no
// suggestion needs to tell apart. An entry of the table is at least as far
// from the diagonal as its distance, so only the entries within `limit` of
// the diagonal are counted; the others stand at limit + 1. Three rows of the
// table suffice (a swap looks two rows back), kept between calls: one
// suggestion compares a word with every name.
std::size_t editDistanceWithin(const std::string& a, const std::string& b, std::size_t limit)
{
    const std::size_t far = limit + 1;
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit) return far;
    const std::size_t width = b.size() + 1;
    thread_local std::vector<std::size_t> rows;
    rows.assign(3 * width, far);
    auto row = [&](std::size_t i) { return rows.data() + (i % 3) * width; };
    for (std::size_t j = 0; j < width && j <= limit; ++j) row(0)[j] = j;
    std::size_t upLeast = 0;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t* const d = row(i);
        const std::size_t* const up = row(i - 1);
        const std::size_t* const twoUp = row(i - 2 + 3);
        const std::size_t first = i > limit ? i - limit : 1;
        const std::size_t last = std::min(b.size(), i + limit);
        // The entries the next two rows read beside this row's band.
        d[0] = std::min(i, far);
        if (first > 1) d[first - 1] = far;
        if (last + 1 < width) d[last + 1] = far;
        std::size_t least = d[0];
        for (std::size_t j = first; j <= last; ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            std::size_t distance = std::min(std::min(up[j], d[j - 1]) + 1, up[j - 1] + change);
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                distance = std::min(distance, twoUp[j - 2] + 1);
            }
            d[j] = std::min(distance, far);
            least = std::min(least, d[j]);
        }
        // Every later entry grows from this row or the one above it.
        if (least > limit && upLeast > limit) return far;
        upLeast = least;
    }
    return std::min(row(a.size())[b.size()], far);
}

// One edit in four letters, at least one: "levle" finds "level", "x" finds
// no field at all.
std::size_t allowedEdits(const std::string& wanted) { return std::max<std::size_t>(1, wanted.size() / 4); }

std::vector<std::string> wordsOf(const std::string& text)
{
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
        while (start < text.size() && isSpace(text[start])) ++start;
        std::size_t end = start;
        while (end < text.size() && !isSpace(text[end])) ++end;
        if (end > start) words.push_back(text.substr(start, end - start));
        start = end;
    }
    return words;
}

// "35 - Long Sword (Sword)" -> "long sword"
std::string itemName(const std::string& label)
{
    std::string name = label;
    if (const auto dash = name.find(" - "); dash != std::string::npos) name.erase(0, dash + 3);
    if (const auto section = name.rfind(" ("); section != std::string::npos && name.ends_with(")")) {
        name.erase(section);
    }
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

// An item's name as the suggestions compare it, made once for every item.
struct ComparableItemName {
    std::string name;                // "long sword"
    std::string whole;               // "longsword"
    std::vector<std::string> words;  // "long", "sword"
};

const std::vector<ComparableItemName>& comparableItemNames()
{
    static const auto names = [] {
        std::vector<ComparableItemName> all;
        all.reserve(catalogue::kItemCodeCount);
        for (const auto& label : catalogue::itemLabels()) {
            ComparableItemName item;
            item.name = itemName(label);
            item.whole = comparable(item.name);
            for (const auto& word : wordsOf(item.name)) item.words.push_back(comparable(word));
            all.push_back(std::move(item));
        }
        return all;
    }();
    return names;
}

}  // namespace

std::vector<std::string> nearestNames(std::string_view typed, const std::vector<std::string>& names, std::size_t limit)
{
    const std::string wanted = comparable(typed);
    if (wanted.empty()) return {};
    const std::size_t allowed = allowedEdits(wanted);
    std::size_t best = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> distances;
    for (const auto& name : names) {
        const std::string candidate = comparable(name);
        std::size_t distance = editDistanceWithin(wanted, candidate, allowed);
        if (wanted.size() >= 3 && candidate.size() > wanted.size() && candidate.starts_with(wanted)) {
            distance = std::min<std::size_t>(distance, 1);
        }
        distances.push_back(distance);
        if (distance > 0) best = std::min(best, distance);
    }
    std::vector<std::string> nearest;
    if (best > allowed) return nearest;
    for (std::size_t i = 0; i < names.size() && nearest.size() < limit; ++i) {
        if (distances[i] == best && std::find(nearest.begin(), nearest.end(), names[i]) == nearest.end()) {
            nearest.push_back(names[i]);
        }
    }
    return nearest;
}

std::vector<int> nearestItemCodes(std::string_view typed, std::size_t limit)
{
    const std::string wanted = comparable(typed);
    const std::size_t wordCount = std::max<std::size_t>(1, wordsOf(std::string(typed)).size());
    if (wanted.empty()) return {};
    const std::size_t allowed = allowedEdits(wanted);
    // Past the edits allowed, how far does not matter: the lengths alone
    // rule out most names without the table.
    auto within = [&](const std::string& candidate) { return editDistanceWithin(wanted, candidate, allowed); };
    const auto& names = comparableItemNames();
    std::vector<std::size_t> distances;
    distances.reserve(names.size());
    std::size_t best = std::numeric_limits<std::size_t>::max();
    std::string run;
    for (const auto& name : names) {
        std::size_t distance = within(name.whole);
        // Each run of as many words as were typed, its words run together.
        for (std::size_t first = 0; first + wordCount <= name.words.size(); ++first) {
            run.clear();
            for (std::size_t i = first; i < first + wordCount; ++i) run += name.words[i];
            distance = std::min(distance, within(run));
        }
        distances.push_back(distance);
        best = std::min(best, distance);
    }
    std::vector<int> nearest;
    if (best > allowed) return nearest;
    std::vector<const std::string*> shown;
    for (int code = 0; code < catalogue::kItemCodeCount && nearest.size() < limit; ++code) {
        const std::string& name = names[static_cast<std::size_t>(code)].name;
        if (distances[static_cast<std::size_t>(code)] == best &&
            std::none_of(shown.begin(), shown.end(), [&](const std::string* s) { return *s == name; })) {
            shown.push_back(&name);
            nearest.push_back(code);
        }
    }
    return nearest;
}

std::vector<std::string> nearestItemNames(std::string_view typed, std::size_t limit)
{
    std::vector<std::string> names;
    for (int code : nearestItemCodes(typed, limit)) names.push_back(itemName(catalogue::itemLabel(code)));
    return names;
}

std::string didYouMean(const std::vector<std::string>& names)
{
    if (names.empty()) return {};
    std::string text = " (did you mean ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += "`" + names[i] + "`";
    }
    return text + "?)";
}

}  // namespace quillmoor::state
