/*
 * Looks up labels by part of their name in one long text, where the line number of a match is the
 * answer. press compares the typed text with the remembered one and picks a new or a repeated
 * search. Both go through find, which moves the selection, and a repeated search resumes behind
 * that selection, so the result of a press depends on the presses before it.
 */
#include "items/ItemSearch.h"

#include "catalogue/ItemCatalogue.h"

#include <algorithm>

namespace quillmoor::items {

namespace {

// Folds ASCII letters only; other bytes must match exactly.
char folded(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameIgnoringCase(char a, char b) { return folded(a) == folded(b); }

constexpr const char* kFailedTitle = "Search Failed";

}  // namespace

ItemSearch::ItemSearch() : ItemSearch(catalogue::searchText()) {}

ItemSearch::ItemSearch(std::string searchText) : text_(std::move(searchText)) {}

long ItemSearch::find(std::string_view text, std::size_t from)
{
    // A resume point can lie beyond the end when the last match sat close to it; the test on
    // `from` keeps the iterator below inside the text.
    if (text.empty() || from >= text_.size()) return -1;
    const auto begin = text_.begin() + static_cast<std::ptrdiff_t>(from);
    const auto found = std::search(begin, text_.end(), text.begin(), text.end(), sameIgnoringCase);
    if (found == text_.end()) return -1;
    selectionStart_ = static_cast<std::size_t>(found - text_.begin());
    selectionLength_ = text.size();
    return static_cast<long>(selectionStart_);
}

int ItemSearch::lineOf(std::size_t position) const
{
    const auto end = text_.begin() + static_cast<std::ptrdiff_t>(std::min(position, text_.size()));
    return static_cast<int>(std::count(text_.begin(), end, '\n'));
}

SearchResult ItemSearch::press(const std::string& typed)
{
    // Letter case counts here: a text typed again in other capitals starts over.
    return typed == rememberedText_ ? repeatedSearch(typed) : newSearch(typed);
}

SearchResult ItemSearch::newSearch(const std::string& typed)
{
    // Cleared before the outcome is known: after a failed new search the old text, still
    // remembered, resumes at 0 + 0 + 1 = 1.
    selectionStart_ = 0;
    selectionLength_ = 0;
    const long found = find(typed);
    if (found < 0) return {SearchOutcome::NotFound};
    rememberedText_ = typed;
    rememberedLine_ = lineOf(static_cast<std::size_t>(found));
    return {SearchOutcome::Shown, rememberedLine_};
}

SearchResult ItemSearch::repeatedSearch(const std::string& typed)
{
    // Resumes one past the end of the selection, so an occurrence right after
    // the last one is passed over.
    long found = find(typed, pastSelection());
    if (found < 0) {
        // The next press with this text starts over at position 1, so a match at position 0 is out
        // of its reach.
        selectionStart_ = 0;
        selectionLength_ = 0;
        return {SearchOutcome::NoMore};
    }
    int line = lineOf(static_cast<std::size_t>(found));
    if (line == rememberedLine_) {
        // The label shown already holds the text again: look once more. A label
        // holding it three times can still come up twice in a row.
        found = find(typed, pastSelection());
        if (found < 0) {
            rememberedLine_ = 0;
            return {SearchOutcome::NoMore};
        }
        line = lineOf(static_cast<std::size_t>(found));
    }
    rememberedText_ = typed;
    rememberedLine_ = line;
    return {SearchOutcome::Shown, line};
}

opensave::Message searchNotFoundMessage()
{
    return {"The specified word(s) to be searched could not be found.", kFailedTitle, opensave::MessageIcon::Warning,
            opensave::MessageButtons::Ok};
}

opensave::Message searchNoMoreMessage()
{
    return {"There are no more word(s) that was specified to be found.", kFailedTitle, opensave::MessageIcon::Warning,
            opensave::MessageButtons::Ok};
}

opensave::Message searchErrorMessage()
{
    return {"An error has occured while trying to search.", "Error", opensave::MessageIcon::Error,
            opensave::MessageButtons::Ok};
}

std::string describeItemPlace(int itemCode)
{
    constexpr int sectionSize = 256;
    if (itemCode < 0 || itemCode >= catalogue::kItemCodeCount) return {};
    return "Item code " + std::to_string(itemCode) + ", in the " + (itemCode < sectionSize ? "first" : "second") +
           " section";
}

}  // namespace quillmoor::items
