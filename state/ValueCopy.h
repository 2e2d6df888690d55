#pragma once

// One save state's values onto another's fields, as the first file stores
// them: a value the windows show but could not have been typed (an 8-digit
// Fol, a negative Present HP, a status byte of 0x03) is copied byte for byte,
// as the windows themselves keep it on a save. Nothing is written here.

#include "character/PartyRecord.h"
#include "items/InventoryRecord.h"
#include "state/EditPlan.h"

namespace quillmoor::state {

struct CopyParts {
    bool party = true;      // the party values and the eight characters
    bool inventory = true;  // the 512 slots; a slot empty in the source is emptied
};

// Sets in `party` and `inventory` every value that differs from the source's
// and lists each as a change (target, field, before, after), in the order
// show lists them. The second talent byte's bits 7 to 2 hold no talent and
// stay the target's own.
EditOutcome copyValues(const character::PartyRecord& fromParty, const items::InventoryRecord& fromInventory,
                       character::PartyRecord& party, items::InventoryRecord& inventory, CopyParts parts);

}  // namespace quillmoor::state
