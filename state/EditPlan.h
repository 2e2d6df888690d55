#pragma once

// Applying the values that a command line or a document asks for: each one
// checked by its field's rules, compared with what the file holds, and set in
// the model only when it changes the file. Nothing is written here.

#include "character/PartyRecord.h"
#include "items/InventoryRecord.h"
#include "state/Fields.h"
#include "state/Text.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillmoor::state {

// "Character 1 (index 4)", "Party", "Slot 12"
std::string targetHeading(const EditTarget& target);

// "Max HP", "Fol", "quantity"
std::string fieldLabel(const EditField& field);

struct EditRequest {
    EditTarget target;
    EditField field;
    std::string text;  // the value as the window's field would take it: digits, a name, "yes", an item
    // A document may carry a field's stored bytes as an export wrote them: while
    // they still match the file and the value is the one shown, the bytes stay.
    std::optional<Bytes> acknowledgedBytes;
    std::string origin;  // where the value was given, for messages
};

// The bytes of one field in the file; a save writes them in one write.
struct ByteRange {
    std::uint32_t offset = 0;
    std::uint32_t width = 0;

    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

struct Change {
    std::string target;
    std::string field;
    std::string before;
    std::string after;
    std::uint32_t lastOffset = 0;   // the highest byte the change writes
    std::vector<ByteRange> fields;  // the fields whose bytes it changes
};

struct EditOutcome {
    std::vector<Change> changes;
    std::vector<std::string> problems;  // values refused: nothing may be written
    std::vector<std::string> notes;     // values the rules adjusted (clamps)
};

EditOutcome applyEdits(const std::vector<EditRequest>& requests, character::PartyRecord& party,
                       items::InventoryRecord& inventory);

// The change list, one aligned line each: target, field, before -> after.
std::string formatChanges(const std::vector<Change>& changes);

// The same lines of texts held elsewhere.
struct ChangeLine {
    std::string_view target;
    std::string_view field;
    std::string_view before;
    std::string_view after;
};
std::string formatChangeLines(const std::vector<ChangeLine>& lines);

}  // namespace quillmoor::state
