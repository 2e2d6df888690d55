#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quillmoor::catalogue {

// Item codes run from 0 to kItemCodeCount - 1, in two sections of 256.
inline constexpr int kItemCodeCount = 512;

// The label of an item code (0 to 511), e.g. "2B - ?Weapon (Identification Item)".
const std::string& itemLabel(int code);

// All 512 labels in code order: list index = item code. One copy for the
// whole program; every item list shows these.
const std::array<std::string, kItemCodeCount>& itemLabels();

// The labels joined one per line, each ending with a line break: line n holds
// the label of item code n.
const std::string& searchText();

// The item's name, the label's text between "HH - " and the category,
// e.g. "?Weapon" or "[Dummy]".
std::string_view itemName(int code);

// The item's category word, e.g. "Identification Item"; empty for the
// "[Nothing]" and "[Dummy]" rows, which have none.
std::string_view itemCategory(int code);

}  // namespace quillmoor::catalogue
