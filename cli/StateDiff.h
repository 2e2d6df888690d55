#pragma once

// What differs between two save states, as the windows show them: the party
// values, each character's fields in tab order, the inventory slots; and how
// many of the bytes no field owns differ besides.

#include "cli/EditPlan.h"
#include "cli/StateSnapshot.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace quillmoor::cli {

inline constexpr const char* kDiffFormat = "quillmoor-state-diff";
inline constexpr int kDiffFormatVersion = 1;

// One side of a difference.
struct DiffSide {
    std::string text;              // as show prints the value, with show's remark in brackets
    nlohmann::ordered_json value;  // as export writes it; null for a slot the editors do not recognise
    nlohmann::ordered_json raw;    // the stored bytes when the value is shown otherwise; null when not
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

    bool any() const { return !values.empty() || otherBytes > 0 || lengthA != lengthB; }
};

StateDiff compareStates(const StateSnapshot& a, const StateSnapshot& b);

// "A -> B: 2 values differ", the values one aligned line each (target, field,
// a -> b), and a line for the other bytes when any differ.
std::string formatDiff(const StateDiff& diff, const std::string& nameA, const std::string& nameB);

// The same for scripts; its layout is described in cli/SCHEMA.md.
nlohmann::ordered_json diffDocument(const StateDiff& diff, const StateSnapshot& a, const StateSnapshot& b);

}  // namespace quillmoor::cli
