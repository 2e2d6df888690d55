#pragma once

// The export document: everything the two editors show of a save state, with
// the stored bytes of every value they cannot show as it is. Its layout is
// described in document/SCHEMA.md.

#include "character/PartyRecord.h"
#include "items/InventoryRecord.h"
#include "state/FieldValues.h"
#include "state/StateDiff.h"

#include <nlohmann/json.hpp>

#include <string>

namespace quillmoor::document {

inline constexpr const char* kDocumentFormat = "quillmoor-state";
inline constexpr int kDocumentFormatVersion = 1;

// The pieces of the document, shared with the diff document.
nlohmann::ordered_json itemJson(int itemCode);  // {"code": ..., "label": ...}
nlohmann::ordered_json rawJson(std::uint32_t offset, const state::Bytes& bytes, const std::string& note);
nlohmann::ordered_json valueJson(const state::DiffValue& value);

nlohmann::ordered_json exportDocument(const character::PartyRecord& party, const items::InventoryRecord& inventory,
                                      const std::string& fileName);

}  // namespace quillmoor::document
