#pragma once

#include "character/PartyRecord.h"
#include "items/InventoryRecord.h"

#include <optional>
#include <string>
#include <vector>

namespace quillmoor::cli {

// The show command's text: the party values, the characters in tab order
// with every field as the main editor shows it, and the inventory's slots in
// use. `onlyIndex` limits it to one character.
std::string formatShow(const character::PartyRecord& party, const items::InventoryRecord& inventory,
                       std::optional<int> onlyIndex);

// "1-5, 8, 32": numbers in order, runs joined.
std::string formatRuns(const std::vector<int>& numbers);

}  // namespace quillmoor::cli
