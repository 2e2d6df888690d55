#pragma once

// "Did you mean" hints for a mistyped verb, option, field name or item text.

#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::state {

// The names nearest to what was typed, in the order given: those at the
// smallest number of single-letter edits (a letter added, dropped or changed,
// or two neighbours swapped), when that number is small for the word's
// length; a name that begins with what was typed counts as one edit away.
// Case, spaces, hyphens and underscores do not count. At most `limit`.
std::vector<std::string> nearestNames(std::string_view typed, const std::vector<std::string>& names,
                                      std::size_t limit = 3);

// For a text that no item label contains: the item names (a label without
// its code and section, in lower case) nearest to it, whole or in the same
// number of words ("long swrd" finds `long sword`, "necklce" the necklaces).
std::vector<std::string> nearestItemNames(std::string_view typed, std::size_t limit = 3);
// The same as item codes, the lowest code of each name.
std::vector<int> nearestItemCodes(std::string_view typed, std::size_t limit = 3);

// " (did you mean `level`?)", " (did you mean `max-hp` or `max-mp`?)"; empty
// when there is nothing to suggest.
std::string didYouMean(const std::vector<std::string>& names);

}  // namespace quillmoor::state
