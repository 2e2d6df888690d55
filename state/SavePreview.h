#pragma once

// What a save of the editors' values would leave in a save state, without
// writing it: the values written into a copy of the fields' bytes as the
// save writes them, then read back as an open reads them.

#include "character/PartyRecord.h"
#include "items/InventoryRecord.h"
#include "state/StateSnapshot.h"

#include <optional>

namespace quillmoor::state {

// `opened` is the look at the file as it was opened; its bytes hold every
// field at its offset, a ZSNES file's whole and another emulator's work
// memory alike, so the preview costs no decoding and no encoding of a
// compressed container. Nothing when a field could not be written or read.
std::optional<StateSnapshot> previewSave(const StateSnapshot& opened, character::PartyRecord party,
                                         items::InventoryRecord inventory);

}  // namespace quillmoor::state
