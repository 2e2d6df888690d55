#pragma once

#include "storage/FileStore.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace quillmoor::storage {

// A file's bytes as one read found them, opened again from memory: for
// looking only, so it takes no write and no lock.
class HeldFile final : public StoredFile {
public:
    // Owns the bytes.
    HeldFile(std::vector<std::uint8_t> bytes, std::optional<FileIdentity> identity)
        : owned_(std::move(bytes)), bytes_(owned_), identity_(identity)
    {
    }
    // Reads bytes that outlive it, without a copy.
    HeldFile(std::span<const std::uint8_t> bytes, std::optional<FileIdentity> identity)
        : bytes_(bytes), identity_(identity)
    {
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    std::uint64_t length() const override { return bytes_.size(); }
    std::span<const std::uint8_t> heldBytes() const override { return bytes_; }
    int read(std::uint32_t offset, std::uint8_t* bytes, int width) override
    {
        if (offset >= bytes_.size()) return 0;
        const auto count = std::min<std::size_t>(static_cast<std::size_t>(width), bytes_.size() - offset);
        std::copy_n(bytes_.begin() + offset, count, bytes);
        return static_cast<int>(count);
    }
    int write(std::uint32_t, const std::uint8_t*, int) override
    {
        errno = EBADF;
        return 0;
    }
    bool flush() override { return true; }
    LockResult lockForWriting(std::chrono::milliseconds) override
    {
        errno = EBADF;
        return LockResult::Failed;
    }
    // The file as it was when it was read.
    std::optional<FileIdentity> identity() const override { return identity_; }

private:
    std::vector<std::uint8_t> owned_;
    std::span<const std::uint8_t> bytes_;
    std::optional<FileIdentity> identity_;
};

// One file as a single read found it, for an open that only looks: the
// command line reads a file once and decodes every value from that read.
class SnapshotStore final : public FileStore {
public:
    SnapshotStore(std::filesystem::path path, const std::vector<std::uint8_t>& bytes,
                  std::optional<FileIdentity> identity)
        : path_(std::move(path)), bytes_(bytes), identity_(identity)
    {
    }

    std::unique_ptr<StoredFile> open(const std::filesystem::path& path, OpenPurpose purpose, bool& readOnly) override
    {
        readOnly = true;
        if (path != path_ || purpose != OpenPurpose::Read) {
            errno = path != path_ ? ENOENT : EROFS;
            return nullptr;
        }
        return std::make_unique<HeldFile>(std::span<const std::uint8_t>(bytes_), identity_);
    }
    PathKind kindOf(const std::filesystem::path& path) const override
    {
        return path == path_ ? PathKind::RegularFile : PathKind::Missing;
    }
    std::optional<FileIdentity> identityOf(const std::filesystem::path& path) const override
    {
        return path == path_ ? identity_ : std::nullopt;
    }
    BackupResult createBackup(const std::filesystem::path&) override { return {{}, "a snapshot is only read"}; }

private:
    std::filesystem::path path_;
    const std::vector<std::uint8_t>& bytes_;
    std::optional<FileIdentity> identity_;
};

}  // namespace quillmoor::storage
