#pragma once

#include "cli/Command.h"

#include <filesystem>
#include <optional>

namespace quillmoor::cli {

class PlaceStore;

// A running game's kept work memories (made before each command's first
// write into it), newest first.
int runGameBackups(const std::filesystem::path& place, PlaceStore& places, const Streams& streams);

// Puts back, from a kept work memory (the newest when none is named), the
// bytes of every field the editors own that differ from the game's now;
// no other byte of the game's memory. The game's memory is kept first, as
// for any write.
int runGameRestore(const std::filesystem::path& place, const std::optional<std::filesystem::path>& backup, bool force,
                   PlaceStore& places, const Streams& streams);

}  // namespace quillmoor::cli
