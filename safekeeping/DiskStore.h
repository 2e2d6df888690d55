#pragma once

#include "safekeeping/Backups.h"
#include "storage/FileStore.h"

namespace quillmoor::safekeeping {

using storage::BackupResult;
using storage::FileIdentity;
using storage::FileStore;
using storage::identityOf;
using storage::OpenPurpose;
using storage::PathKind;
using storage::StoredFile;
using storage::WholeFile;

// The file system as a store: save states are files, their backups lie in
// the data folder (safekeeping/Backups.h) and their journals beside them
// (safekeeping/Journal.h). Every caller that names no other store gets this
// one, so the disk takes the very steps a store in memory takes.
class DiskFileStore final : public FileStore {
public:
    std::unique_ptr<StoredFile> open(const std::filesystem::path& path, OpenPurpose purpose, bool& readOnly) override;
    std::string openFailure(int error) const override;
    std::optional<WholeFile> readWhole(const std::filesystem::path& path) override;
    std::filesystem::path canonicalPathOf(const std::filesystem::path& path) const override;
    PathKind kindOf(const std::filesystem::path& path) const override;
    std::optional<FileIdentity> identityOf(const std::filesystem::path& path) const override;
    BackupResult createBackup(const std::filesystem::path& path) override;
    bool putJournal(const std::filesystem::path& path, const std::string& text) override;
    std::optional<std::string> journalOf(const std::filesystem::path& path) const override;
    bool removeJournal(const std::filesystem::path& path) override;
    std::filesystem::path setJournalAside(const std::filesystem::path& path) override;
    std::optional<std::vector<std::uint8_t>> backupBytes(const std::filesystem::path& backup) const override;
};

// The one disk store of the process.
FileStore& diskStore();

}  // namespace quillmoor::safekeeping
