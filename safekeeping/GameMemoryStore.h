#pragma once

#include "safekeeping/Backups.h"
#include "storage/FileStore.h"
#include "storage/GameMemory.h"

#include <filesystem>
#include <optional>
#include <string>

namespace quillmoor::safekeeping {

using storage::BackupResult;
using storage::FileIdentity;
using storage::FileStore;
using storage::GameIdentity;
using storage::GameMemory;
using storage::identityOf;
using storage::OpenPurpose;
using storage::PathKind;
using storage::StoredFile;

// A running game as a save state: under one name (the place the user gave,
// "retroarch:127.0.0.1:55355") it holds what a ZSNES V0.6 save state of the
// game would hold at the fields' offsets: the signature and version, then the
// work memory from kZsnesWorkMemoryOffset. Every read and write goes to the
// game at once (a field written is one write into the game); nothing is
// kept in between, so the state layer's checks before and after a write
// (the fields still hold what was read; the read-back) see the game as it is
// then. The file's identity is the game's: another game loaded since the
// read is another file. A backup is the work memory kept in the backups
// folder (GameBackups.h). There is no write lock: the game itself writes
// its memory all the time, and the checks before each write are what stands
// in for it. The backup before a command's first write keeps the memory as
// the command read it.
class GameMemoryStore final : public FileStore {
public:
    GameMemoryStore(GameMemory& memory, std::filesystem::path name);

    const std::filesystem::path& name() const { return name_; }
    // Why the last call that reached the game failed.
    const std::string& lastError() const { return lastError_; }
    // The game as the last identification found it.
    const std::optional<GameIdentity>& game() const { return game_; }
    // The game's work memory now, whole.
    std::optional<std::vector<std::uint8_t>> readWorkMemory();

    std::unique_ptr<StoredFile> open(const std::filesystem::path& path, OpenPurpose purpose, bool& readOnly) override;
    std::string openFailure(int) const override { return lastError_; }
    PathKind kindOf(const std::filesystem::path& path) const override;
    std::optional<FileIdentity> identityOf(const std::filesystem::path& path) const override;
    BackupResult createBackup(const std::filesystem::path& path) override;
    // "game running in RetroArch: Quillmoor (CRC32 1a2b3c4d, bsnes-mercury)"
    std::optional<std::string> describe(const std::filesystem::path& path) const override;

    // The identity of a game's "file".
    static FileIdentity identityOfGame(const GameIdentity& game);

private:
    friend class GameFile;
    std::optional<GameIdentity> identify() const;

    GameMemory& memory_;
    std::filesystem::path name_;
    mutable std::string lastError_;
    mutable std::optional<GameIdentity> game_;
    // The whole work memory as the last read of it gave it, with the game it
    // was read from: what a backup keeps (the memory as the command read it).
    std::vector<std::uint8_t> lastWhole_;
    std::optional<GameIdentity> lastWholeOf_;
};

}  // namespace quillmoor::safekeeping
