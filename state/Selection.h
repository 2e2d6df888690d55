#pragma once

// Which characters or slots one command line names: "all", a number, a range
// "1-20", or a list of those, "3,7,9" or "1-3,9".

#include <string>
#include <vector>

namespace quillmoor::state {

// The numbers named, in ascending order, each once. Throws a StateError
// (bad request) naming `option` for anything else, or for a number outside
// lowest to highest.
std::vector<int> parseSelection(const std::string& text, int lowest, int highest, const std::string& option);

}  // namespace quillmoor::state
