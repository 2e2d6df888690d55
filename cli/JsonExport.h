#pragma once

// The export document: everything the two editors show of a save state, with
// the stored bytes of every value they cannot show as it is. Its layout is
// described in cli/SCHEMA.md.

#include "character/PartyRecord.h"
#include "cli/FieldValues.h"
#include "items/InventoryRecord.h"

#include <nlohmann/json.hpp>

#include <string>

namespace quillmoor::cli {

inline constexpr const char* kDocumentFormat = "quillmoor-state";
inline constexpr int kDocumentFormatVersion = 1;

// The pieces of the document, shared with the diff document.
nlohmann::ordered_json itemJson(int itemCode);  // {"code": ..., "label": ...}
nlohmann::ordered_json rawJson(std::uint32_t offset, const Bytes& bytes, const std::string& note);
nlohmann::ordered_json valueJson(const CharacterField& field, const ShownValue& value);

nlohmann::ordered_json exportDocument(const character::PartyRecord& party, const items::InventoryRecord& inventory,
                                      const std::string& fileName);

}  // namespace quillmoor::cli
