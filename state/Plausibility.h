#pragma once

// Whether a save state's values look like this game's: a state of another
// game, or an emulator's memory at another moment, opens as any other, but
// its values fall far outside what the game ever writes.

#include "character/PartyRecord.h"
#include "items/InventoryRecord.h"

#include <string>
#include <vector>

namespace quillmoor::state {

// From this many values outside the game's ranges on, a state is told to be
// probably not this game's. Measured: a state as the game writes it has none
// (a player's odd edit makes one or two); random work memory in place of the
// game's has 835 to 895 (1,000 random states, of the 1,057 values counted).
// 50 leaves a wide margin on both sides.
inline constexpr int kImplausibleThreshold = 50;
// How many of the values a warning names.
inline constexpr std::size_t kNamedOutOfRange = 5;

struct OutOfRange {
    std::string where;  // "Character 1 (index 4) Max HP"
    std::string value;  // "-6228"
};

struct Plausibility {
    int outOfRange = 0;
    std::vector<OutOfRange> first;  // the first kNamedOutOfRange, in show's order

    bool implausible() const { return outOfRange >= kImplausibleThreshold; }
};

// Values the game never writes: a number below 0, with more digits than its
// field takes or above its field's maximum; a status, equipment bank flag,
// technique or talent byte no value of the game has; an inventory slot whose
// bytes hold no item and quantity.
Plausibility checkPlausibility(const character::PartyRecord& party, const items::InventoryRecord& inventory);

// The first values as a warning names them ("Fol: 123456789").
std::vector<std::string> namedValues(const Plausibility& plausibility);

}  // namespace quillmoor::state
