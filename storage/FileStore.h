#pragma once

#include "storage/FileIdentity.h"
#include "storage/FileLock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillmoor::storage {

// What a path names: only a regular file is opened as a save state.
enum class PathKind { Missing, RegularFile, Folder, NamedPipe, Device, Socket, Unknown };

// Why a save state is opened decides what may happen to the file.
enum class OpenPurpose {
    // File > Open: read and write an existing file, never creating one; a
    // file that may be read but not written is opened read-only so it can be
    // viewed.
    Load,
    // File > Save: read and write an existing file; never creates one.
    Save,
    // Looking only (the command line's reading): read-only, never creates a
    // file, and a FIFO or device is refused without waiting on it.
    Read,
};

// One open file of a FileStore: bytes at offsets and the few things a safe
// save asks of the file besides.
class StoredFile {
public:
    virtual ~StoredFile() = default;
    virtual std::uint64_t length() const = 0;
    // Reads up to `width` bytes; the count read (short at the end of the
    // file), or -1 when the read fails, with errno set.
    virtual int read(std::uint32_t offset, std::uint8_t* bytes, int width) = 0;
    // Writes what the file takes of `width` bytes; the count written, with
    // errno set when it is short.
    virtual int write(std::uint32_t offset, const std::uint8_t* bytes, int width) = 0;
    virtual bool flush() = 0;
    // Puts `bytes` in place of the whole file, for a kind of save state that
    // cannot be changed a field at a time (a compressed one): whole or not at
    // all where the file system allows it. From then on this file is the new
    // one: its reads, its identity. False, with errno set, when it cannot.
    virtual bool replaceContents(const std::vector<std::uint8_t>& bytes)
    {
        (void)bytes;
        errno = ENOTSUP;
        return false;
    }
    // Whether replaceContents puts a new file in this one's place by a
    // rename, so that until that one step the path names the old file whole
    // and from it on the new one whole; false when it writes this file in
    // place. Asked before a save, which then needs no journal: the answer
    // holds for the replacement that follows (one that can no longer keep
    // it fails, changing nothing).
    virtual bool replacesByRename() { return false; }
    // Gives the file this length, cut or grown with zeros; false, with errno
    // set, when it cannot.
    virtual bool resize(std::uint64_t length)
    {
        (void)length;
        errno = ENOTSUP;
        return false;
    }
    // After a replaceContents that failed: whether the file was touched at
    // all (false: it is as it was, nothing of the new bytes reached it).
    virtual bool replaceTouchedFile() const { return true; }
    // Why the last operation failed when errno cannot say it; empty otherwise.
    virtual std::string failure() const { return {}; }
    // Held until the file is closed.
    virtual LockResult lockForWriting(std::chrono::milliseconds wait) = 0;
    virtual std::optional<FileIdentity> identity() const = 0;
    // The whole file, when it is held in memory and cannot change while it is
    // open (one read's snapshot): a field's read may take its bytes from
    // there. Empty for any other file.
    virtual std::span<const std::uint8_t> heldBytes() const { return {}; }
};

// Why a whole file was not put in place of one that another program wrote
// between the read it was made from and the rename.
inline constexpr const char* kChangedSinceRead = "the file changed since it was read";

// A read of a file held as bytes in memory: what lies within them, short at
// their end.
inline int readHeldBytes(const std::vector<std::uint8_t>& held, std::uint32_t offset, std::uint8_t* bytes, int width)
{
    if (offset >= held.size()) return 0;
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(width), held.size() - offset);
    std::copy_n(held.begin() + offset, count, bytes);
    return static_cast<int>(count);
}

// A whole file as one read found it, with the file it was read from.
struct WholeFile {
    std::vector<std::uint8_t> bytes;
    FileIdentity identity;
};

// A copy of the whole file the store made before a save (FileStore::createBackup):
// where it is, or why none was made.
struct BackupResult {
    std::filesystem::path backup;  // the new backup, when it was made
    std::string error;             // why it was not, as the system says it ("No space left on device")

    bool made() const { return error.empty(); }
};

// Where save states live, with their backups and journals: the file system
// (safekeeping/DiskStore.h, what every caller gets unless it names another),
// or memory, where tests and fuzzing run the core without a system call.
class FileStore {
public:
    virtual ~FileStore() = default;
    // nullptr when the file cannot be opened for `purpose`; `readOnly` tells
    // whether a Load got the file for reading only.
    virtual std::unique_ptr<StoredFile> open(const std::filesystem::path& path, OpenPurpose purpose,
                                             bool& readOnly) = 0;
    // Why the last open failed, given the errno it left.
    virtual std::string openFailure(int error) const { return std::strerror(error); }
    // The whole file in one read; nullopt when it cannot be read whole (the
    // file changed size while it was read: its identity's size differs).
    virtual std::optional<WholeFile> readWhole(const std::filesystem::path& path);
    // The full path the file's backups and journal are kept under: on disk
    // absolute and with links resolved, so a link and its target share them.
    virtual std::filesystem::path canonicalPathOf(const std::filesystem::path& path) const { return path; }
    // What the path names: Missing or RegularFile in a store.
    virtual PathKind kindOf(const std::filesystem::path& path) const = 0;
    // The file a path names now; nullopt when it names none.
    virtual std::optional<FileIdentity> identityOf(const std::filesystem::path& path) const = 0;
    // A copy of the whole file as it is now, kept apart from it.
    virtual BackupResult createBackup(const std::filesystem::path& path) = 0;

    // The rollback journal of a save of a file (safekeeping/Journal.h), kept in
    // the store: a store that keeps none (one only read) takes and forgets it.
    // A put that fails says why in errno; written whole (flushed) or not at all.
    virtual bool putJournal(const std::filesystem::path&, const std::string&) { return true; }
    virtual std::optional<std::string> journalOf(const std::filesystem::path&) const { return std::nullopt; }
    // False, with errno set, when the journal is still there.
    virtual bool removeJournal(const std::filesystem::path&) { return true; }
    // Moves a journal that no longer describes its file out of the way, kept
    // for a person to look at; where it went (empty when the store names no
    // place).
    virtual std::filesystem::path setJournalAside(const std::filesystem::path& file)
    {
        removeJournal(file);
        return {};
    }
    // What the path holds in words, when it is no file of a kind the
    // containers tell ("game running in RetroArch: ..."); nullopt otherwise.
    virtual std::optional<std::string> describe(const std::filesystem::path&) const { return std::nullopt; }
    // The bytes of a backup this store made, by the name createBackup gave.
    virtual std::optional<std::vector<std::uint8_t>> backupBytes(const std::filesystem::path&) const
    {
        return std::nullopt;
    }
};

}  // namespace quillmoor::storage
