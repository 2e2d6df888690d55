#pragma once

// What differs between two save states, as the windows show them: the party
// values, each character's fields in tab order, the inventory slots; and how
// many of the bytes no field owns differ besides.

#include "state/EditPlan.h"
#include "state/FieldValues.h"
#include "state/StateSnapshot.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quillmoor::state {

// A value as the export document writes it: a number, text or check mark,
// an item (code and label), a slot's item and quantity, or a character's
// talents by name; nothing for a slot the editors do not recognise.
struct ItemValue {
    int code = 0;
};
struct SlotValue {
    int itemCode = 0;
    int quantity = 0;
};
using TalentChecks = std::vector<std::pair<std::string, bool>>;
using DiffValue = std::variant<std::monostate, std::int64_t, std::string, bool, ItemValue, SlotValue, TalentChecks>;

// The stored bytes of a value that is shown otherwise, and why.
struct RawBytes {
    std::uint32_t offset = 0;
    Bytes bytes;
    std::string note;
};

// A character field's value as the export document writes it.
DiffValue documentValue(const CharacterField& field, const ShownValue& value);

// One side of a difference.
struct DiffSide {
    std::string text;  // as show prints the value, with show's remark in brackets
    DiffValue value;
    std::optional<RawBytes> raw;  // only when the value is shown otherwise than stored
};

struct Difference {
    EditTarget target;
    std::string field;  // the label; for a slot "item", "quantity", or "item, quantity" when one side is not recognised
    DiffSide a;
    DiffSide b;
};

struct StateDiff {
    std::vector<Difference> values;  // in the order show lists them
    std::uint64_t otherBytes = 0;    // differing bytes that no field owns, within the shorter file
    std::uint64_t lengthA = 0;
    std::uint64_t lengthB = 0;
    // Another emulator's file on either side: only the game's work memory is
    // compared, since the rest of each file is its own emulator's.
    bool workMemoryOnly = false;

    bool any() const { return !values.empty() || otherBytes > 0 || (!workMemoryOnly && lengthA != lengthB); }
};

StateDiff compareStates(const StateSnapshot& a, const StateSnapshot& b);

// "A -> B: 2 values differ", the values one aligned line each (target, field,
// a -> b), and a line for the other bytes when any differ.
std::string formatDiff(const StateDiff& diff, const std::string& nameA, const std::string& nameB);

}  // namespace quillmoor::state
