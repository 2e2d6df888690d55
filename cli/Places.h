#pragma once

// A running game is a place a command reads and writes like a save state:
// "retroarch:" (RetroArch on this machine, port 55355) or
// "retroarch:HOST:PORT". Each command names its save states through
// canonicalPlace, and runs on a PlaceStore that hands a game's name to the
// game and every other path to the files' store.

#include "cli/Command.h"
#include "safekeeping/GameMemoryStore.h"
#include "storage/FileStore.h"

#include <filesystem>
#include <map>
#include <memory>

namespace quillmoor::cli {

// "retroarch:" as "retroarch:127.0.0.1:55355"; any other path as given. A
// "retroarch:" name that is not a place is bad usage (a CommandError).
std::filesystem::path canonicalPlace(const std::filesystem::path& path);
// Whether the path names a running game.
bool isPlace(const std::filesystem::path& path);

// Over RetroArch's command port, to the host the place names and no other.
std::unique_ptr<storage::GameMemory> connectToRetroArch(const std::string& place, std::string& error);

class PlaceStore final : public storage::FileStore {
public:
    // `games` null: places are paths like any other.
    PlaceStore(storage::FileStore& files, const GameConnector* games);
    ~PlaceStore() override;

    // The game a place names, reached and checked at its first use; a
    // StateError (bad file) that says why when it cannot be. nullptr for a
    // path that is no place.
    safekeeping::GameMemoryStore* gameAt(const std::filesystem::path& path);

    std::unique_ptr<storage::StoredFile> open(const std::filesystem::path& path, storage::OpenPurpose purpose,
                                              bool& readOnly) override;
    std::string openFailure(int error) const override;
    std::optional<storage::WholeFile> readWhole(const std::filesystem::path& path) override;
    std::filesystem::path canonicalPathOf(const std::filesystem::path& path) const override;
    storage::PathKind kindOf(const std::filesystem::path& path) const override;
    std::optional<storage::FileIdentity> identityOf(const std::filesystem::path& path) const override;
    storage::BackupResult createBackup(const std::filesystem::path& path) override;
    bool putJournal(const std::filesystem::path& path, const std::string& text) override;
    std::optional<std::string> journalOf(const std::filesystem::path& path) const override;
    bool removeJournal(const std::filesystem::path& path) override;
    std::filesystem::path setJournalAside(const std::filesystem::path& path) override;
    std::optional<std::string> describe(const std::filesystem::path& path) const override;
    std::optional<std::vector<std::uint8_t>> backupBytes(const std::filesystem::path& backup) const override;

private:
    struct Game {
        std::unique_ptr<storage::GameMemory> memory;
        std::unique_ptr<safekeeping::GameMemoryStore> store;
    };
    storage::FileStore& storeFor(const std::filesystem::path& path) const;

    storage::FileStore& files_;
    const GameConnector* games_;
    mutable std::map<std::string, Game> reached_;
    mutable storage::FileStore* lastOpened_ = nullptr;
};

}  // namespace quillmoor::cli
