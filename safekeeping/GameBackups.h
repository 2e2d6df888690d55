#pragma once

// Before the first write into a running game, its whole work memory as read
// is kept in the backups folder (Backups.h: backupFolder()):
// "RetroArch <game> <yyyy-mm-dd hh-mm-ss>.wram" (local time; " (2)"... when
// taken), 128 KiB, and beside it "<that name>.game", a line each:
//   game <the content's name>
//   crc32 <8 hex digits>
//   system <the core's system name>
//   from <where it ran: retroarch:HOST:PORT>
//   created <UTC: 2026-12-19T19:00:00Z>
// The game's backups are those whose record names its content and CRC; of
// them the first and the newest kBackupsKept are kept.

#include "storage/GameMemory.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillmoor::safekeeping {

using storage::GameIdentity;

struct GameBackup {
    std::filesystem::path path;
    GameIdentity game;
    std::string from;
    std::string time;  // "yyyy-mm-dd hh:mm:ss", local time of its creation
    std::time_t created = 0;
};

// The new backup's path, or nullopt with the system's reason in `error`.
std::optional<std::filesystem::path> keepGameMemory(const GameIdentity& game, const std::string& from,
                                                    const std::vector<std::uint8_t>& memory, std::time_t now,
                                                    std::string& error);

// The backups of this game, newest first.
std::vector<GameBackup> listGameBackups(const GameIdentity& game);

// The record of a backup; nullopt when it has none that can be read.
std::optional<GameBackup> readGameBackupRecord(const std::filesystem::path& backup);

// A backup's work memory: exactly 128 KiB, or nullopt with the reason.
std::optional<std::vector<std::uint8_t>> readGameMemoryBackup(const std::filesystem::path& backup, std::string& error);

}  // namespace quillmoor::safekeeping
