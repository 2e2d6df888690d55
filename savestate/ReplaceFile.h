#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quillmoor::savestate {

// Puts `bytes` at `path` whole or not at all: they are written to a new file
// beside it, synced, and renamed over the path, so a failed write (a full
// disk, a refused folder) leaves whatever the path held before. Returns the
// system's reason on failure, nothing on success.
std::optional<std::string> replaceFileWith(const std::filesystem::path& path, const std::string& bytes);

// Writes `bytes` to an output path as a user means it: a regular file (or
// nothing) is replaced whole as above; a link is followed to what it names,
// as the shell would; a device or FIFO is written into as it is, never
// replaced, and a FIFO that no program reads is an error at once.
std::optional<std::string> writeOutputFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace quillmoor::savestate
