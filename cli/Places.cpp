/*
 * Lets the rest of the program treat a running game and a file on disk alike. PlaceStore is a file
 * store that decides by path, for nearly every call, whether a game's memory store or the ordinary
 * file store answers. Games are connected on first use and kept by canonical name, so later calls
 * reach the same connection. The free functions parse and normalise the places by which games are
 * named.
 */
#include "cli/Places.h"

#include "cli/CommandError.h"
#include "retroarch/RetroArchGame.h"
#include "state/StateError.h"

namespace quillmoor::cli {

std::filesystem::path canonicalPlace(const std::filesystem::path& path)
{
    std::string error;
    // parsePlace has three outcomes: an endpoint, an error for a malformed place, or neither for
    // an ordinary path, which is returned unchanged.
    const auto endpoint = retroarch::parsePlace(path.string(), error);
    if (endpoint) return retroarch::placeName(*endpoint);
    if (!error.empty()) throw CommandError(kBadUsage, error);
    return path;
}

bool isPlace(const std::filesystem::path& path)
{
    std::string error;
    // A malformed place counts as no place here and its error is dropped; canonicalPlace is the
    // function that reports it.
    return retroarch::parsePlace(path.string(), error).has_value();
}

std::unique_ptr<storage::GameMemory> connectToRetroArch(const std::string& place, std::string& error)
{
    const auto endpoint = retroarch::parsePlace(place, error);
    if (!endpoint) {
        // An ordinary path leaves the error empty, so one is supplied: the caller shows this text
        // when it gets null.
        if (error.empty()) error = place + ": not a place of a running game";
        return nullptr;
    }
    return retroarch::RetroArchGame::connect(*endpoint, error);
}

// The file store is held by reference and the connector by pointer, so both must outlive this
// object. A null connector means that each path is handled as a file.
PlaceStore::PlaceStore(storage::FileStore& files, const GameConnector* games) : files_(files), games_(games) {}

PlaceStore::~PlaceStore() = default;

safekeeping::GameMemoryStore* PlaceStore::gameAt(const std::filesystem::path& path)
{
    if (games_ == nullptr || !isPlace(path)) return nullptr;
    // The canonical name is the key, so two spellings of one place share a connection.
    const std::string name = canonicalPlace(path).string();
    if (auto found = reached_.find(name); found != reached_.end()) return found->second.store.get();
    std::string error;
    auto memory = (*games_)(name, error);
    if (!memory) throw state::StateError(state::Failure::BadFile, error);
    // The store works on the memory by reference. Moving the unique_ptr into the map later does
    // not move the object it points to, so the reference stays good.
    auto store = std::make_unique<safekeeping::GameMemoryStore>(*memory, name);
    // The checks a game must pass (loaded, playing or paused, a SNES game
    // with its whole work memory) come first, and their reason is the error.
    bool readOnly = false;
    // On failure nothing has been added to reached_, so a later call connects afresh.
    if (!store->open(name, storage::OpenPurpose::Read, readOnly)) {
        throw state::StateError(state::Failure::BadFile, store->lastError());
    }
    // Taken before the move empties store; it stays valid while the entry is in reached_.
    auto* reached = store.get();
    reached_.emplace(name, Game{std::move(memory), std::move(store)});
    return reached;
}

storage::FileStore& PlaceStore::storeFor(const std::filesystem::path& path) const
{
    // gameAt may connect and fill reached_, so even the const queries below can do so, and can
    // throw its StateError. The cast is defined only as long as the PlaceStore object itself is
    // not declared const.
    if (auto* game = const_cast<PlaceStore*>(this)->gameAt(path)) return *game;
    return files_;
}

std::unique_ptr<storage::StoredFile> PlaceStore::open(const std::filesystem::path& path, storage::OpenPurpose purpose,
                                                      bool& readOnly)
{
    auto& store = storeFor(path);
    // Noted before the open, so that after a failure openFailure, which gets a number but no path,
    // asks the store that failed.
    lastOpened_ = &store;
    return store.open(path, purpose, readOnly);
}

std::string PlaceStore::openFailure(int error) const
{
    // Before the first open there is no such store, and the file store answers.
    return (lastOpened_ != nullptr ? *lastOpened_ : files_).openFailure(error);
}

std::optional<storage::WholeFile> PlaceStore::readWhole(const std::filesystem::path& path)
{
    return storeFor(path).readWhole(path);
}

std::filesystem::path PlaceStore::canonicalPathOf(const std::filesystem::path& path) const
{
    return storeFor(path).canonicalPathOf(path);
}

storage::PathKind PlaceStore::kindOf(const std::filesystem::path& path) const { return storeFor(path).kindOf(path); }

std::optional<storage::FileIdentity> PlaceStore::identityOf(const std::filesystem::path& path) const
{
    return storeFor(path).identityOf(path);
}

storage::BackupResult PlaceStore::createBackup(const std::filesystem::path& path)
{
    return storeFor(path).createBackup(path);
}

bool PlaceStore::putJournal(const std::filesystem::path& path, const std::string& text)
{
    return storeFor(path).putJournal(path, text);
}

std::optional<std::string> PlaceStore::journalOf(const std::filesystem::path& path) const
{
    return storeFor(path).journalOf(path);
}

bool PlaceStore::removeJournal(const std::filesystem::path& path) { return storeFor(path).removeJournal(path); }
// Kept where the file's own store keeps it, not removed: a person may want it.
std::filesystem::path PlaceStore::setJournalAside(const std::filesystem::path& path)
{
    return storeFor(path).setJournalAside(path);
}

std::optional<std::string> PlaceStore::describe(const std::filesystem::path& path) const
{
    return storeFor(path).describe(path);
}

std::optional<std::vector<std::uint8_t>> PlaceStore::backupBytes(const std::filesystem::path& backup) const
{
    // Goes straight to the file store without asking whether the path is a place, so reading a
    // backup never connects to a game.
    return files_.backupBytes(backup);
}

}  // namespace quillmoor::cli
