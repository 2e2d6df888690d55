#pragma once

// Choosing an item the way a player knows it: by its code, or by part of its
// label in the item catalogue.

#include "state/ValueRules.h"

#include <string>
#include <vector>

namespace quillmoor::state {

// The codes whose labels contain the text, whatever its case, in code order.
std::vector<int> itemsContaining(const std::string& text);

// An item code from its decimal code (0 to 511), from a whole label, or from
// text that only one label contains.
Checked<int> checkItem(const std::string& text);

// The catalogue's two sections: 1 for codes 0 to 255, 2 for 256 to 511.
int sectionOf(int itemCode);

// "293 (25 - ...)": a code with its label, for messages and change lists.
std::string describeItem(int itemCode);

}  // namespace quillmoor::state
