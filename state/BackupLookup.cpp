#include "state/BackupLookup.h"

#include "savestate/Backups.h"

namespace quillmoor::state {

std::filesystem::path backupFolder() { return savestate::backupFolder(); }

std::optional<std::filesystem::path> nthNewestBackup(const std::filesystem::path& file, int n)
{
    if (n < 1) return std::nullopt;
    const auto backups = savestate::listBackups(file);
    if (static_cast<std::size_t>(n) > backups.size()) return std::nullopt;
    return backups[static_cast<std::size_t>(n - 1)].path;
}

}  // namespace quillmoor::state
