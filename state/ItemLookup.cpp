/*
 * Resolves typed text to one item code or to a refusal that helps the user choose. Text made only
 * of digits is taken as a code and never searched for in labels. Other text is compared in lower
 * case, first with whole labels and then as a part of them; a single match wins, no match brings
 * suggestions, and several bring a list.
 */
#include "state/ItemLookup.h"

#include "catalogue/ItemCatalogue.h"
#include "state/NearestNames.h"
#include "state/Text.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace quillmoor::state {

namespace {

bool allDigits(const std::string& text)
{
    // all_of is true for an empty range, so empty text is ruled out separately.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The labels in lower case, made once: every lookup of a name compares it
// with all of them.
const std::array<std::string, catalogue::kItemCodeCount>& lowerCaseLabels()
{
    static const auto labels = [] {
        std::array<std::string, catalogue::kItemCodeCount> lower;
        for (int code = 0; code < catalogue::kItemCodeCount; ++code) {
            // The index is the item code, which the searches below rely on when they return it.
            lower[static_cast<std::size_t>(code)] = lowerCase(catalogue::itemLabel(code));
        }
        return lower;
    }();
    return labels;
}

}  // namespace

std::vector<int> itemsContaining(const std::string& text)
{
    const std::string wanted = lowerCase(text);
    const auto& labels = lowerCaseLabels();
    std::vector<int> codes;
    for (int code = 0; code < catalogue::kItemCodeCount; ++code) {
        // Empty text is found in every label, so it returns every code; checkItem refuses it
        // before coming here.
        if (labels[static_cast<std::size_t>(code)].find(wanted) != std::string::npos) codes.push_back(code);
    }
    return codes;
}

Checked<int> checkItem(const std::string& text)
{
    if (text.empty()) return Checked<int>::refuse("needs an item code or part of an item's label");
    if (allDigits(text)) {
        // The length is tested first so that std::stoi can't throw on a number too long for int.
        // "005" is read as 5, while "0005" is refused for its length.
        if (text.size() > 3 || std::stoi(text) >= catalogue::kItemCodeCount) {
            return Checked<int>::refuse("\"" + text + "\" is not an item code (the codes run from 0 to 511)");
        }
        return Checked<int>::accept(std::stoi(text));
    }
    // A whole label picks its item even where the text is part of other labels.
    const std::string wanted = lowerCase(text);
    const auto& labels = lowerCaseLabels();
    std::vector<int> exact;
    for (int code = 0; code < catalogue::kItemCodeCount; ++code) {
        if (labels[static_cast<std::size_t>(code)] == wanted) exact.push_back(code);
    }
    // If two codes share the same whole label, neither is picked; both also contain the text, so
    // the search below finds them and the user is asked for a code.
    if (exact.size() == 1) return Checked<int>::accept(exact.front());

    const auto codes = itemsContaining(text);
    if (codes.size() == 1) return Checked<int>::accept(codes.front());
    if (codes.empty()) {
        return Checked<int>::refuse("no item label contains \"" + text + "\"" + didYouMean(nearestItemNames(text)));
    }
    std::string problem = std::to_string(codes.size()) + " item labels contain \"" + text + "\"; give the code of one:";
    constexpr std::size_t kListed = 8;
    // With 10 matches, 8 are listed and the closing line points to the command that shows the
    // rest.
    for (std::size_t i = 0; i < codes.size() && i < kListed; ++i) problem += "\n    " + describeItem(codes[i]);
    if (codes.size() > kListed) problem += "\n    ... (quillmoor-state items \"" + text + "\" lists them all)";
    return Checked<int>::refuse(problem);
}

int sectionOf(int itemCode) { return itemCode < 256 ? 1 : 2; }

std::string describeItem(int itemCode)
{
    const std::string& label = catalogue::itemLabel(itemCode);
    std::string text = std::to_string(itemCode);
    // The 3 covers the space and the two brackets, so the appends need no further allocation.
    text.reserve(text.size() + label.size() + 3);
    text.append(" (").append(label).append(")");
    return text;
}

}  // namespace quillmoor::state
