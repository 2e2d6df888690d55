#pragma once

#include "safekeeping/Backups.h"
#include "storage/FileStore.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillmoor::safekeeping {

using storage::BackupResult;
using storage::FileIdentity;
using storage::FileStore;
using storage::identityOf;
using storage::OpenPurpose;
using storage::PathKind;
using storage::StoredFile;

// Save states held in memory, with the file system's rules for an open: a
// missing file is never created; a Load opens a read-only file for reading; a
// Save needs a file it may write. Flushing always succeeds; the
// write lock and the file's identity behave as on disk, within this store.
class MemoryFileStore final : public FileStore {
public:
    using Bytes = std::vector<std::uint8_t>;

    // Assigns over a file of the same path, keeping its buffer and identity,
    // as a program that writes the file in place does.
    void put(const std::string& path, const Bytes& bytes);
    // Another file at the path, of an identity of its own, as a program that
    // writes a new file and renames it over the old one leaves it.
    void putNewFile(const std::string& path, const Bytes& bytes);
    void setReadOnly(const std::string& path, bool readOnly);
    bool exists(const std::string& path) const { return files_.count(path) > 0; }
    // The file's bytes; the path must exist.
    const Bytes& bytes(const std::string& path) const { return files_.at(path).bytes; }
    Bytes& bytes(const std::string& path) { return files_.at(path).bytes; }

    // Each write takes at most this many bytes, as a full disk or a file-size
    // limit may take the first bytes of a field and refuse the rest.
    void limitBytesPerWrite(std::optional<int> limit) { bytesPerWrite_ = limit; }
    // A whole replacement of a file (a compressed save state's save) is a
    // new file renamed over the path, of an identity of its own, as on disk
    // for a file of one name; off, it writes the file in place, as on disk
    // for a file with other hard links.
    void renameOnReplace(bool rename) { renameOnReplace_ = rename; }
    // Backups cannot be made, as when the disk of the data folder is full.
    void failBackups(bool fail) { failBackups_ = fail; }
    // Another program holds the file's write lock (or no longer does).
    void holdLock(const std::string& path, bool held);

    // The backups made of a file, oldest first: the first and the newest
    // kBackupsKept.
    std::vector<Bytes> backups(const std::string& path) const;

    std::unique_ptr<StoredFile> open(const std::filesystem::path& path, OpenPurpose purpose, bool& readOnly) override;
    PathKind kindOf(const std::filesystem::path& path) const override;
    std::optional<FileIdentity> identityOf(const std::filesystem::path& path) const override;
    BackupResult createBackup(const std::filesystem::path& path) override;
    bool putJournal(const std::filesystem::path& path, const std::string& text) override;
    std::optional<std::string> journalOf(const std::filesystem::path& path) const override;
    bool removeJournal(const std::filesystem::path& path) override;
    // Journals cannot be removed, as when the data folder's disk fails (EIO).
    void failJournalRemoval(bool fail) { failJournalRemoval_ = fail; }
    std::optional<Bytes> backupBytes(const std::filesystem::path& backup) const override;
    std::filesystem::path setJournalAside(const std::filesystem::path& path) override;
    // The journals kept aside of a file, oldest first.
    std::vector<std::string> journalsAside(const std::string& path) const;
    // Journals cannot be written, as when the data folder's disk is full.
    void failJournals(bool fail) { failJournals_ = fail; }

private:
    struct File {
        Bytes bytes;
        std::uint64_t inode = 0;
    };

    std::map<std::string, File> files_;
    std::set<std::string> readOnly_;
    std::set<std::string> locked_;
    std::map<std::string, std::deque<Bytes>> backups_;
    std::optional<int> bytesPerWrite_;
    bool failBackups_ = false;
    bool renameOnReplace_ = false;
    bool failJournals_ = false;
    bool failJournalRemoval_ = false;
    std::map<std::string, std::string> journals_;
    std::map<std::string, std::vector<std::string>> journalsAside_;
    std::map<std::string, Bytes> backupsByName_;  // the newest backup under each name
    std::uint64_t nextInode_ = 1;
};

}  // namespace quillmoor::safekeeping
