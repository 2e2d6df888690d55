/*
 * Presents a game running in an emulator as a file of a FileStore, so that code written for save
 * states can work on live memory. open asks which game is running and hands out a GameFile bound
 * to it; the file's accesses to the work memory go through the store's memory_ and leave the
 * reason for a failure in lastError_. A read that takes in the whole work memory is also
 * remembered in the store, and createBackup uses that copy while the same game is running. A
 * GameFile refers to its store, which must outlive it.
 */
#include "safekeeping/GameMemoryStore.h"

#include "safekeeping/GameBackups.h"
#include "storage/OpeningChecks.h"
#include "storage/WorkMemory.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

namespace quillmoor::safekeeping {

using storage::BackupResult;
using storage::FileIdentity;
using storage::GameIdentity;
using storage::GameMemory;
using storage::inWorkMemory;
using storage::kSignature;
using storage::kVersionSuffix;
using storage::kWorkMemoryEnd;
using storage::kWorkMemorySize;
using storage::kZsnesWorkMemoryOffset;
using storage::lockForWriting;
using storage::LockResult;
using storage::OpenPurpose;
using storage::PathKind;
using storage::StoredFile;
using storage::workMemoryAddress;

namespace {

// Stands for no device of the file system: a game's identity never equals a
// file's.
constexpr std::uint64_t kGameDevice = 0x47414D45'4D454D00;  // "GAMEMEM"

}  // namespace

// Holds the game found when it was opened and does not ask again. Its identity therefore stays the
// same when another game is loaded, while GameMemoryStore::identityOf asks anew; comparing the two
// shows the change.
class GameFile final : public StoredFile {
public:
    GameFile(GameMemoryStore& store, GameIdentity game) : store_(store), game_(std::move(game)) {}

    std::uint64_t length() const override { return kWorkMemoryEnd; }

    int read(std::uint32_t offset, std::uint8_t* bytes, int width) override
    {
        if (width <= 0 || offset >= kWorkMemoryEnd) return 0;
        // A read that runs past the end is shortened, not refused: 10 bytes asked for 4 before
        // kWorkMemoryEnd give 4.
        const auto count = std::min<std::uint32_t>(static_cast<std::uint32_t>(width), kWorkMemoryEnd - offset);
        std::uint32_t done = 0;
        // The header a ZSNES save state begins with, then nothing up to the
        // work memory.
        const std::string header = std::string(kSignature) + std::string(kVersionSuffix);
        // This part is made up here without asking the game. A read that crosses into the work
        // memory leaves the loop with done at the first byte the game must supply.
        for (; done < count && offset + done < kZsnesWorkMemoryOffset; ++done) {
            const std::uint32_t at = offset + done;
            bytes[done] = at < header.size() ? static_cast<std::uint8_t>(header[at]) : 0;
        }
        if (done < count) {
            // The network's own errno (a socket with nothing waiting) is no
            // failure of the read.
            const int before = errno;
            if (!store_.memory_.read(workMemoryAddress(offset + done), bytes + done, count - done, store_.lastError_)) {
                errno = EIO;
                return -1;
            }
            errno = before;
            // Only a read that covers the work memory from its first byte to its last is
            // remembered, with or without the header before it. Smaller reads leave the earlier
            // copy as it was.
            if (offset + done == kZsnesWorkMemoryOffset && count - done == kWorkMemorySize) {
                store_.lastWhole_.assign(bytes + done, bytes + count);
                store_.lastWholeOf_ = game_;
            }
        }
        return static_cast<int>(count);
    }

    int write(std::uint32_t offset, const std::uint8_t* bytes, int width) override
    {
        // Unlike a read, a write is not shortened: unless the whole range lies in the work memory
        // nothing is sent, so the made-up header cannot be written.
        if (width <= 0 || !inWorkMemory(offset, static_cast<std::uint32_t>(width))) {
            errno = EINVAL;
            return 0;
        }
        const int before = errno;
        if (!store_.memory_.write(workMemoryAddress(offset), bytes, static_cast<std::size_t>(width),
                                  store_.lastError_)) {
            errno = EIO;
            return 0;
        }
        errno = before;
        return width;
    }

    // Nothing is buffered here; write has already passed the bytes on to the game.
    bool flush() override { return true; }
    LockResult lockForWriting(std::chrono::milliseconds) override { return LockResult::Locked; }
    std::optional<FileIdentity> identity() const override { return GameMemoryStore::identityOfGame(game_); }

private:
    GameMemoryStore& store_;
    GameIdentity game_;
};

GameMemoryStore::GameMemoryStore(GameMemory& memory, std::filesystem::path name)
    : memory_(memory), name_(std::move(name))
{
}

FileIdentity GameMemoryStore::identityOfGame(const GameIdentity& game)
{
    // FNV-1a of the game's name beside its CRC.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : game.content) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    // The low 32 bits of the hash go above the CRC: 0x12345678 and CRC 0x1a2b3c4d give
    // 0x123456781a2b3c4d. The system takes no part.
    return {kGameDevice, (hash << 32) ^ game.crc32, kWorkMemoryEnd};
}

std::optional<GameIdentity> GameMemoryStore::identify() const
{
    // Filled in a local first, so a failed call leaves game_ at the last game that was found.
    GameIdentity game;
    if (!memory_.identify(game, lastError_)) return std::nullopt;
    game_ = game;
    return game;
}

std::optional<std::vector<std::uint8_t>> GameMemoryStore::readWorkMemory()
{
    std::vector<std::uint8_t> bytes(kWorkMemorySize);
    // Addresses count from the start of the work memory, hence 0, where GameFile must convert its
    // file offsets first.
    if (!memory_.read(0, bytes.data(), bytes.size(), lastError_)) return std::nullopt;
    return bytes;
}

std::unique_ptr<StoredFile> GameMemoryStore::open(const std::filesystem::path& path, OpenPurpose, bool& readOnly)
{
    readOnly = false;
    // Another name is refused before the emulator is asked anything.
    if (path != name_) {
        errno = ENOENT;
        return nullptr;
    }
    const auto game = identify();
    if (!game) {
        errno = EIO;
        return nullptr;
    }
    return std::make_unique<GameFile>(*this, *game);
}

PathKind GameMemoryStore::kindOf(const std::filesystem::path& path) const
{
    // Answers from the name alone, so the game counts as a regular file even when the emulator
    // does not respond; open is where that shows.
    return path == name_ ? PathKind::RegularFile : PathKind::Missing;
}

std::optional<FileIdentity> GameMemoryStore::identityOf(const std::filesystem::path& path) const
{
    if (path != name_) return std::nullopt;
    const auto game = identify();
    if (!game) return std::nullopt;
    return identityOfGame(*game);
}

BackupResult GameMemoryStore::createBackup(const std::filesystem::path& path)
{
    if (path != name_) return {{}, "no such game"};
    const auto game = identify();
    if (!game) return {{}, lastError_};
    std::optional<std::vector<std::uint8_t>> memory;
    // The copy counts only if it came from the game running now. After another game was loaded, or
    // when no whole read was made, the memory is read at this moment instead.
    if (lastWholeOf_ == game && lastWhole_.size() == kWorkMemorySize) {
        memory = lastWhole_;
    } else {
        memory = readWorkMemory();
    }
    if (!memory) return {{}, lastError_};
    std::string error;
    const auto kept = keepGameMemory(*game, name_.string(), *memory, std::time(nullptr), error);
    if (!kept) return {{}, error};
    return {*kept, {}};
}

std::optional<std::string> GameMemoryStore::describe(const std::filesystem::path& path) const
{
    // Uses the last identification without asking the emulator, so there is no description until
    // one has succeeded.
    if (path != name_ || !game_) return std::nullopt;
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08x", game_->crc32);
    return "game running in " + memory_.emulator() + ": " + game_->content + " (CRC32 " + crc + ", " + game_->system +
           ")";
}

}  // namespace quillmoor::safekeeping
