#pragma once

#include "character/CharacterLayout.h"

namespace quillmoor::character {

// Whether an item is of a kind worn or wielded in an equipment place: a sword
// or a rod in the weapon place, body armour on the body, an accessory in
// either accessory place. The lists still take every item; this only says
// which ones to offer first.
bool itemSuitsPlace(EquipmentPlace place, int itemCode);

}  // namespace quillmoor::character
