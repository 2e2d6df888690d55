#pragma once

#include "storage/FaultInjector.h"
#include "storage/FileStore.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillmoor::safekeeping {

using storage::BackupResult;
using storage::FaultInjector;

// Every save first copies the whole file, as it then is, into the user's data
// folder, so a save that went wrong can be undone by hand. A backup is named
// "<file name> <yyyy-mm-dd hh-mm-ss>.bak" (local time), with " (2)", " (3)"...
// before ".bak" when that name is taken; an older backup is never overwritten.
// A file name too long to leave room for the rest is shortened in the backup's
// name. Beside it, "<backup file name>.origin" records, a line each, the
// original's full path, the backup's creation in UTC ("created
// 2026-12-14T18:31:07Z") and its sequence number among the original's backups
// ("sequence 12"). Backups are ordered by that number, which only grows, so a
// clock set back cannot make a new backup look old; records of older versions
// (the path alone) count as older than every numbered one, among themselves
// by their file's modification time.
//
// Kept of each original: its first backup (the file before any editor wrote
// to it), the newest backup of each of the last kDaysKept days, and the
// newest kBackupsKept.
inline constexpr std::size_t kBackupsKept = 20;
inline constexpr int kDaysKept = 30;

// $XDG_DATA_HOME/quillmoor/backups, or ~/.local/share/quillmoor/backups when
// XDG_DATA_HOME is unset, empty or not an absolute path; empty when neither
// gives an absolute folder (no backup is then made anywhere).
std::filesystem::path backupFolder();

// The full path a backup records for a file: absolute, without "." and "..",
// and with symbolic links resolved, so a file reached through a link and by
// its own path has one set of backups.
std::filesystem::path originalPathOf(const std::filesystem::path& file);

BackupResult createBackup(const std::filesystem::path& file);
// The same at the time `now`, which also decides which older backups are kept.
BackupResult createBackup(const std::filesystem::path& file, std::time_t now);

struct BackupEntry {
    std::filesystem::path path;
    std::string time;  // "yyyy-mm-dd hh:mm:ss", local time of its creation
    std::uint64_t size = 0;
};

// The backups of this file (by its full path), newest first.
std::vector<BackupEntry> listBackups(const std::filesystem::path& file);

// Backups named after this file that record no original (a save cut off
// between the copy and its record), newest first by modification time. They
// are never removed by the rotation; restore takes them by name.
std::vector<BackupEntry> listUnrecordedBackups(const std::filesystem::path& file);

// The original a backup records; nullopt when it records none.
std::optional<std::filesystem::path> originOfBackup(const std::filesystem::path& backup);

enum class RestoreOutcome {
    Restored,
    NoSuchBackup,   // the backup cannot be read
    OtherOriginal,  // a backup of another file (or of no recorded file); --force restores it anyway
    OtherSize,      // not the size of the file it would replace; --force restores it anyway
    Missing,        // nothing at the target (or a link to nothing); --force creates it
    BackupFailed,   // the current file could not be backed up first; nothing written
    Busy,           // another program is writing the file
    WriteFailed,    // writing, flushing or reading back the file failed
};

struct RestoreResult {
    RestoreOutcome outcome = RestoreOutcome::Restored;
    std::string detail;                     // the system's reason, or what differs
    std::filesystem::path backupOfCurrent;  // the copy of the file as it was before the restore
    // A failed restore whose journal stays: the next command on the file puts
    // back what it held before.
    bool journalLeft = false;
};

// Puts the backup's bytes back into `target` in place (the same file, so an
// emulator that has it open sees the restored bytes), after backing up what
// the target holds now. A missing target is created from the backup only when
// forced. Only regular files are read or written. A restore of a ZSNES save
// state over one of its size is journalled as a save is (the whole file as
// its fields), so one cut short is undone by the next command on the file.
// A compressed save state (before or after) is written anew and renamed over
// the target instead, whole or not at all, unless it has other names.
// `faults` (tests) fails chosen writes of the restore, as a kill there would.
RestoreResult restoreBackup(const std::filesystem::path& target, const std::filesystem::path& backup, bool force,
                            FaultInjector* faults = nullptr);

}  // namespace quillmoor::safekeeping
