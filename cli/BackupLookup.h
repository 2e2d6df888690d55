#pragma once

// Finding the backups the editors keep of a save state: in the backups folder
// ($XDG_DATA_HOME/quillmoor/backups, ~/.local/share/quillmoor/backups when it
// is not set), each named "<file name> <yyyy-mm-dd hh-mm-ss>.bak".

#include <filesystem>
#include <optional>

namespace quillmoor::cli {

std::filesystem::path backupFolder();

// The n-th newest backup of the file (n = 1 for the newest), by the time in
// its name; nullopt when there are fewer than n.
std::optional<std::filesystem::path> nthNewestBackup(const std::filesystem::path& file, int n);

}  // namespace quillmoor::cli
