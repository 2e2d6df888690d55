#pragma once

// Finding the backups the editors keep of a save state (safekeeping/Backups.h
// keeps them and knows their names and the original each records).

#include <filesystem>
#include <optional>

namespace quillmoor::state {

std::filesystem::path backupFolder();

// The n-th newest backup of the file (n = 1 for the newest); nullopt when
// there are fewer than n.
std::optional<std::filesystem::path> nthNewestBackup(const std::filesystem::path& file, int n);

}  // namespace quillmoor::state
