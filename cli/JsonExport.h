#pragma once

// The export document: everything the two editors show of a save state, with
// the stored bytes of every value they cannot show as it is. Its layout is
// described in cli/SCHEMA.md.

#include "character/PartyRecord.h"
#include "items/InventoryRecord.h"

#include <nlohmann/json.hpp>

#include <string>

namespace quillmoor::cli {

inline constexpr const char* kDocumentFormat = "quillmoor-state";
inline constexpr int kDocumentFormatVersion = 1;

nlohmann::ordered_json exportDocument(const character::PartyRecord& party, const items::InventoryRecord& inventory,
                                      const std::string& fileName);

}  // namespace quillmoor::cli
