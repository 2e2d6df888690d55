#pragma once

#include "character/PartyRecord.h"
#include "cli/FieldValues.h"
#include "cli/Fields.h"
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

// A short remark for a value that is not shown as it is stored ("clamped:
// stored 1200", "stored bytes 03"); empty when it is.
std::string remarkOf(const CharacterField& field, const FieldState& state);

// "1-5, 8, 32": numbers in order, runs joined.
std::string formatRuns(const std::vector<int>& numbers);

}  // namespace quillmoor::cli
