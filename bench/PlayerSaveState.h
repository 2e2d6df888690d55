#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace quillmoor::bench {

// Writes a save state as a player's would be: eight named characters with
// their values, equipment, talents and techniques, and a full first part of
// the inventory, written through the editors' own save.
void writePlayerSaveState(const std::filesystem::path& path);

using Bytes = std::vector<std::uint8_t>;

// The work memory of a ZSNES save state in other emulators' files: the
// Snes9x snapshot stream (a standalone .000 gzips it), and a RetroArch state
// (rzip around RASTATE, with RetroArch's other blocks).
Bytes snes9xStreamOf(const Bytes& zsnes);
Bytes retroArchStateOf(const Bytes& zsnes);
// The same ZSNES state with an unrelated work memory, to compare with.
Bytes unrelatedTo(const Bytes& zsnes);

}  // namespace quillmoor::bench
