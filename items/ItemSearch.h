#pragma once

#include "opensave/Message.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmoor::items {

enum class SearchOutcome {
    Shown,     // a label holds the text: show its line
    NotFound,  // a new search found nothing
    NoMore,    // a repeated search found nothing further
};

struct SearchResult {
    SearchOutcome outcome = SearchOutcome::NotFound;
    int line = -1;  // the item code whose label to show; Shown only

    friend bool operator==(const SearchResult&, const SearchResult&) = default;
};

// Finds an item's label from part of its name. Holds the search text (the
// catalogue labels, one per line, so a line number is an item code) with a
// selection, and what the last successful search looked for. Pressing Enter
// again with the same text moves on to the next label that holds it.
class ItemSearch {
public:
    // The catalogue's search text.
    ItemSearch();
    // Any text of lines ending in '\n'; tests use small ones.
    explicit ItemSearch(std::string searchText);

    // One press of the Search button with the text typed.
    SearchResult press(const std::string& typed);

    // The first occurrence of `text` at or after `from`, letter case ignored.
    // Selects it and returns its position; -1, selection unchanged, when there
    // is none. An empty text is found nowhere.
    long find(std::string_view text, std::size_t from = 0);
    // The number of line breaks before a position.
    int lineOf(std::size_t position) const;

    std::size_t selectionStart() const { return selectionStart_; }
    std::size_t selectionLength() const { return selectionLength_; }

private:
    std::size_t pastSelection() const { return selectionStart_ + selectionLength_ + 1; }
    SearchResult newSearch(const std::string& typed);
    SearchResult repeatedSearch(const std::string& typed);

    std::string text_;
    std::size_t selectionStart_ = 0;
    std::size_t selectionLength_ = 0;
    std::string rememberedText_;
    int rememberedLine_ = 0;  // nothing remembered compares as line 0
};

// Where an item code lies in an item list, in words: "Item code 308, in the
// second section". The first section holds codes 0 to 255, the second 256 to
// 511; each starts again at the hexadecimal digits 00. Empty for a code
// outside the catalogue.
std::string describeItemPlace(int itemCode);

// The dialog's three messages, word for word.
opensave::Message searchNotFoundMessage();
opensave::Message searchNoMoreMessage();
opensave::Message searchErrorMessage();

}  // namespace quillmoor::items
