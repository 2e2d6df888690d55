#pragma once

#include <filesystem>

namespace quillmoor::bench {

// Writes a save state as a player's would be: eight named characters with
// their values, equipment, talents and techniques, and a full first part of
// the inventory, written through the editors' own save.
void writePlayerSaveState(const std::filesystem::path& path);

}  // namespace quillmoor::bench
