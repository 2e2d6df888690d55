#include "safekeeping/MemoryFileStore.h"
#include "safekeeping/Backups.h"

#include <cerrno>

#include <algorithm>

namespace quillmoor::safekeeping {

using storage::BackupResult;
using storage::FileIdentity;
using storage::lockForWriting;
using storage::LockResult;
using storage::OpenPurpose;
using storage::PathKind;
using storage::readHeldBytes;
using storage::StoredFile;

namespace {

class MemoryFile final : public StoredFile {
public:
    MemoryFile(MemoryFileStore::Bytes& bytes, std::uint64_t& inode, std::uint64_t* nextInode, bool writable,
               std::optional<int> bytesPerWrite, std::set<std::string>& locked, std::string name)
        : bytes_(bytes),
          storedInode_(inode),
          nextInode_(nextInode),
          inode_(inode),
          writable_(writable),
          bytesPerWrite_(bytesPerWrite),
          locked_(locked),
          name_(std::move(name))
    {
    }
    ~MemoryFile() override
    {
        if (holdsLock_) locked_.erase(name_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    std::uint64_t length() const override { return bytes_.size(); }

    int read(std::uint32_t offset, std::uint8_t* bytes, int width) override
    {
        return readHeldBytes(bytes_, offset, bytes, width);
    }

    int write(std::uint32_t offset, const std::uint8_t* bytes, int width) override
    {
        if (!writable_) {
            errno = EBADF;
            return 0;
        }
        const int count = bytesPerWrite_ ? std::min(width, *bytesPerWrite_) : width;
        if (count < width) errno = ENOSPC;  // as a full disk takes the first bytes only
        const std::size_t end = std::size_t{offset} + static_cast<std::size_t>(count);
        // Like a file, memory grows when written past its end; the caller
        // never asks for that.
        if (end > bytes_.size()) bytes_.resize(end);
        std::copy_n(bytes, count, bytes_.begin() + offset);
        return count;
    }

    bool flush() override { return true; }

    bool replaceContents(const std::vector<std::uint8_t>& bytes) override
    {
        if (!writable_) {
            errno = EBADF;
            return false;
        }
        // Whole or nothing, as a rename over the file is on disk.
        if (bytesPerWrite_ && static_cast<std::size_t>(*bytesPerWrite_) < bytes.size()) {
            errno = ENOSPC;
            return false;
        }
        bytes_ = bytes;
        // A new file renamed over the path: of an identity of its own.
        if (nextInode_ != nullptr) inode_ = storedInode_ = (*nextInode_)++;
        return true;
    }

    // Whole or nothing: one that failed left the file as it was.
    bool replaceTouchedFile() const override { return false; }
    bool replacesByRename() override { return nextInode_ != nullptr; }
    bool resize(std::uint64_t length) override
    {
        if (!writable_) {
            errno = EBADF;
            return false;
        }
        bytes_.resize(static_cast<std::size_t>(length));
        return true;
    }

    LockResult lockForWriting(std::chrono::milliseconds) override
    {
        if (holdsLock_) return LockResult::Locked;
        if (!locked_.insert(name_).second) return LockResult::Busy;
        holdsLock_ = true;
        return LockResult::Locked;
    }

    std::optional<FileIdentity> identity() const override { return FileIdentity{0, inode_, bytes_.size()}; }

private:
    MemoryFileStore::Bytes& bytes_;
    std::uint64_t& storedInode_;
    std::uint64_t* nextInode_;  // set when a whole replacement is a rename
    std::uint64_t inode_;
    bool writable_;
    std::optional<int> bytesPerWrite_;
    std::set<std::string>& locked_;
    std::string name_;
    bool holdsLock_ = false;
};

}  // namespace

void MemoryFileStore::put(const std::string& path, const Bytes& bytes)
{
    auto [file, added] = files_.try_emplace(path);
    if (added) file->second.inode = nextInode_++;
    file->second.bytes = bytes;
}

void MemoryFileStore::putNewFile(const std::string& path, const Bytes& bytes)
{
    File& file = files_[path];
    file.bytes = bytes;
    file.inode = nextInode_++;
}

void MemoryFileStore::setReadOnly(const std::string& path, bool readOnly)
{
    if (readOnly) {
        readOnly_.insert(path);
    } else {
        readOnly_.erase(path);
    }
}

void MemoryFileStore::holdLock(const std::string& path, bool held)
{
    if (held) {
        locked_.insert(path);
    } else {
        locked_.erase(path);
    }
}

std::vector<MemoryFileStore::Bytes> MemoryFileStore::backups(const std::string& path) const
{
    const auto found = backups_.find(path);
    if (found == backups_.end()) return {};
    return {found->second.begin(), found->second.end()};
}

std::unique_ptr<StoredFile> MemoryFileStore::open(const std::filesystem::path& path, OpenPurpose purpose,
                                                  bool& readOnly)
{
    const std::string name = path.string();
    auto file = files_.find(name);
    bool writable = readOnly_.count(name) == 0;
    readOnly = false;
    if (file == files_.end()) {
        errno = ENOENT;
        return nullptr;
    }
    switch (purpose) {
    case OpenPurpose::Save:
        if (!writable) {
            errno = EACCES;
            return nullptr;
        }
        break;
    case OpenPurpose::Read:
        writable = false;
        readOnly = true;
        break;
    case OpenPurpose::Load: readOnly = !writable; break;
    }
    return std::make_unique<MemoryFile>(file->second.bytes, file->second.inode,
                                        renameOnReplace_ ? &nextInode_ : nullptr, writable, bytesPerWrite_, locked_,
                                        name);
}

PathKind MemoryFileStore::kindOf(const std::filesystem::path& path) const
{
    return files_.count(path.string()) > 0 ? PathKind::RegularFile : PathKind::Missing;
}

std::optional<FileIdentity> MemoryFileStore::identityOf(const std::filesystem::path& path) const
{
    const auto file = files_.find(path.string());
    if (file == files_.end()) return std::nullopt;
    return FileIdentity{0, file->second.inode, file->second.bytes.size()};
}

BackupResult MemoryFileStore::createBackup(const std::filesystem::path& path)
{
    if (failBackups_) return {{}, "No space left on device"};
    const auto file = files_.find(path.string());
    if (file == files_.end()) return {{}, "No such file or directory"};
    auto& kept = backups_[file->first];
    kept.push_back(file->second.bytes);
    // As on disk, the first backup (the file as it was before any save)
    // stays beside the newest; a session has no days to keep one of.
    while (kept.size() > kBackupsKept + 1) kept.erase(kept.begin() + 1);
    const std::string name = path.string() + " (backup in memory)";
    backupsByName_[name] = file->second.bytes;
    return {name, {}};
}

bool MemoryFileStore::putJournal(const std::filesystem::path& path, const std::string& text)
{
    if (failJournals_) {
        errno = ENOSPC;
        return false;
    }
    journals_[path.string()] = text;
    return true;
}

std::optional<std::string> MemoryFileStore::journalOf(const std::filesystem::path& path) const
{
    const auto found = journals_.find(path.string());
    if (found == journals_.end()) return std::nullopt;
    return found->second;
}

bool MemoryFileStore::removeJournal(const std::filesystem::path& path)
{
    if (failJournalRemoval_ && journals_.count(path.string()) > 0) {
        errno = EIO;
        return false;
    }
    journals_.erase(path.string());
    return true;
}

std::filesystem::path MemoryFileStore::setJournalAside(const std::filesystem::path& path)
{
    const auto found = journals_.find(path.string());
    if (found == journals_.end()) return {};
    auto& aside = journalsAside_[path.string()];
    aside.push_back(found->second);
    journals_.erase(found);
    return path.string() + " (journal " + std::to_string(aside.size()) + " kept aside)";
}

std::vector<std::string> MemoryFileStore::journalsAside(const std::string& path) const
{
    const auto found = journalsAside_.find(path);
    return found == journalsAside_.end() ? std::vector<std::string>{} : found->second;
}

std::optional<MemoryFileStore::Bytes> MemoryFileStore::backupBytes(const std::filesystem::path& backup) const
{
    const auto found = backupsByName_.find(backup.string());
    if (found == backupsByName_.end()) return std::nullopt;
    return found->second;
}

}  // namespace quillmoor::safekeeping
