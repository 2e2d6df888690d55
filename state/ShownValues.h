#pragma once

namespace quillmoor::state {

// Which values an editor shows: the main editor the party and its
// characters, the item editor the inventory's slots.
enum class ShownValues { Party, Inventory };

}  // namespace quillmoor::state
