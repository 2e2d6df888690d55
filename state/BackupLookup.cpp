/*
 * Picks one backup by its place in the list, counting from 1.
 */
#include "state/BackupLookup.h"

#include "safekeeping/Backups.h"

namespace quillmoor::state {

std::filesystem::path backupFolder() { return safekeeping::backupFolder(); }

std::optional<std::filesystem::path> nthNewestBackup(const std::filesystem::path& file, int n)
{
    // Zero has to stop here: it would pass the size check and index at -1.
    if (n < 1) return std::nullopt;
    const auto backups = safekeeping::listBackups(file);
    if (static_cast<std::size_t>(n) > backups.size()) return std::nullopt;
    return backups[static_cast<std::size_t>(n - 1)].path;
}

}  // namespace quillmoor::state
