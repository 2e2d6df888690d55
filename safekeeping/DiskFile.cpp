#include "safekeeping/DiskFile.h"

#include "safekeeping/Backups.h"

#include "safekeeping/Journal.h"
#include "storage/FileIdentity.h"
#include "storage/FileLock.h"
#include "storage/HeldFile.h"
#include "storage/PosixIo.h"
#include "storage/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <algorithm>
#include <vector>

namespace quillmoor::safekeeping {

using storage::FileIdentity;
using storage::HeldFile;
using storage::identityOfHandle;
using storage::kChangedSinceRead;
using storage::lockForWriting;
using storage::LockResult;
using storage::OpenPurpose;
using storage::PathKind;
using storage::StoredFile;
using storage::WholeFile;
namespace posix = storage::posix;
using storage::replaceFileKeepingHandle;

namespace {

// A file larger than this is not read whole by a look: no save state comes
// near it, and a look at the wrong file must not take its size in memory.
constexpr std::uint64_t kLargestHeldFile = std::uint64_t{64} << 20;

bool isPermissionProblem(int error) { return error == EACCES || error == EPERM || error == EROFS; }

namespace fs = std::filesystem;

// What tells a file changed since it was read, besides its identity.
struct Stamp {
    std::uint64_t size = 0;
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;

    friend bool operator==(const Stamp&, const Stamp&) = default;
};

std::optional<Stamp> stampOf(int handle)
{
    struct stat status {};
    if (::fstat(handle, &status) != 0) return std::nullopt;
    return Stamp{static_cast<std::uint64_t>(status.st_size), status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

// An open file, read and written a field at a time at its offsets.
class DiskFile final : public StoredFile {
public:
    DiskFile(int handle, std::uint64_t length, std::filesystem::path path)
        : handle_(handle), length_(length), path_(std::move(path)), stamp_(stampOf(handle))
    {
    }
    ~DiskFile() override { ::close(handle_); }
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    std::uint64_t length() const override { return length_; }
    int read(std::uint32_t offset, std::uint8_t* bytes, int width) override
    {
        // A read from the start begins a read of the whole file: what a
        // whole replacement later makes from it.
        if (offset == 0) stamp_ = stampOf(handle_);
        return posix::readAt(handle_, offset, bytes, static_cast<std::size_t>(width));
    }
    int write(std::uint32_t offset, const std::uint8_t* bytes, int width) override
    {
        return static_cast<int>(posix::writeAsMuchAsTaken(handle_, bytes, static_cast<std::size_t>(width), offset));
    }
    bool flush() override { return posix::syncHandle(handle_); }
    // The lock file first, which stays when the save state is renamed over
    // (a compressed save), then the file itself, as older builds lock it.
    // Without a data folder, the file alone.
    LockResult lockForWriting(std::chrono::milliseconds wait) override
    {
        if (lock_.get() < 0) {
            const auto path = lockPathOf(path_);
            if (!path.empty()) {
                std::error_code ignored;
                std::filesystem::create_directories(path.parent_path(), ignored);
                lock_.reset(posix::openRetrying(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0600));
            }
        }
        if (lock_.get() >= 0) {
            const LockResult held = storage::lockForWriting(lock_.get(), wait);
            if (held != LockResult::Locked) return held;
        }
        return storage::lockForWriting(handle_, wait);
    }
    std::optional<FileIdentity> identity() const override { return identityOfHandle(handle_); }

    // A file with other hard links is written in place, so every name keeps
    // naming the same file (its backup is already made); any other file is
    // replaced whole by a rename.
    // Just before: the path still names this file, and the file is as the
    // last whole read found it (size and modification time); an emulator's
    // save in between is never replaced.
    bool replaceContents(const std::vector<std::uint8_t>& bytes) override
    {
        touched_ = false;
        failure_.clear();
        struct stat status {};
        if (::fstat(handle_, &status) != 0) return false;
        const fs::path target = originalPathOf(path_);
        struct stat named {};
        if (!stamp_ || stampOf(handle_) != stamp_ || ::stat(target.c_str(), &named) != 0 ||
            named.st_dev != status.st_dev || named.st_ino != status.st_ino) {
            failure_ = kChangedSinceRead;
            errno = 0;
            return false;
        }
        if (status.st_nlink > 1) {
            // Another name was made since the save chose the rename and went
            // without a journal: writing in place now would be unguarded.
            if (promisedRename_) {
                failure_ = kChangedSinceRead;
                errno = 0;
                return false;
            }
            touched_ = true;
            if (!posix::writeAllAt(handle_, bytes.data(), bytes.size(), 0) ||
                !posix::truncateTo(handle_, bytes.size()) || !posix::syncHandle(handle_)) {
                return false;
            }
        } else {
            // Through a symbolic link the file it names is replaced, beside
            // itself: the link stays a link.
            const int replacement = replaceFileKeepingHandle(target, bytes.data(), bytes.size(), status);
            if (replacement < 0) return false;
            ::close(handle_);
            handle_ = replacement;
        }
        length_ = bytes.size();
        stamp_ = stampOf(handle_);
        return true;
    }
    bool replaceTouchedFile() const override { return touched_; }
    std::string failure() const override { return failure_; }
    bool replacesByRename() override
    {
        struct stat status {};
        promisedRename_ = ::fstat(handle_, &status) == 0 && status.st_nlink == 1;
        return promisedRename_;
    }
    bool resize(std::uint64_t length) override
    {
        if (!posix::truncateTo(handle_, length)) return false;
        length_ = length;
        return true;
    }

private:
    int handle_;
    std::uint64_t length_;
    std::filesystem::path path_;
    posix::Handle lock_;           // the lock file, held until the file is closed
    std::optional<Stamp> stamp_;   // the file when a whole read of it began
    bool touched_ = false;         // the last replacement reached the file
    bool promisedRename_ = false;  // replacesByRename said so: the replacement keeps to it
    std::string failure_;
};

// The whole of an open file of `length` bytes, read from its start.
std::optional<WholeFile> readOpenFile(int handle, std::uint64_t length, std::string& error)
{
    const auto identity = identityOfHandle(handle);
    if (!identity) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::size_t size = static_cast<std::size_t>(length);
    std::vector<std::uint8_t> bytes(size);
    if (!posix::readUpTo(handle, bytes.data(), size)) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    bytes.resize(size);
    return WholeFile{std::move(bytes), *identity};
}

}  // namespace

PathKind pathKind(const std::filesystem::path& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return errno == ENOENT ? PathKind::Missing : PathKind::Unknown;
    if (S_ISREG(status.st_mode)) return PathKind::RegularFile;
    if (S_ISDIR(status.st_mode)) return PathKind::Folder;
    if (S_ISFIFO(status.st_mode)) return PathKind::NamedPipe;
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return PathKind::Device;
    if (S_ISSOCK(status.st_mode)) return PathKind::Socket;
    return PathKind::Unknown;
}

namespace {

int openRegularFile(const std::filesystem::path& path, int flags, std::uint64_t& length, std::string& error)
{
    struct stat status {};
    const int handle = posix::openRegularFile(path, flags, error, &status);
    if (handle >= 0) length = static_cast<std::uint64_t>(status.st_size);
    return handle;
}

}  // namespace

std::unique_ptr<StoredFile> openDiskFile(const std::filesystem::path& path, OpenPurpose purpose, bool& readOnly,
                                         std::string& error)
{
    std::uint64_t length = 0;
    int handle;
    readOnly = purpose == OpenPurpose::Read;
    if (readOnly) {
        handle = openRegularFile(path, O_RDONLY, length, error);
    } else {
        handle = openRegularFile(path, O_RDWR, length, error);
        if (handle < 0 && purpose == OpenPurpose::Load && isPermissionProblem(errno)) {
            handle = openRegularFile(path, O_RDONLY, length, error);
            readOnly = true;
        }
    }
    if (handle < 0) {
        readOnly = false;
        return nullptr;
    }
    if (purpose == OpenPurpose::Read && length <= kLargestHeldFile) {
        auto whole = readOpenFile(handle, length, error);
        ::close(handle);
        if (!whole) {
            readOnly = false;
            return nullptr;
        }
        return std::make_unique<HeldFile>(std::move(whole->bytes), whole->identity);
    }
    return std::make_unique<DiskFile>(handle, length, path);
}

std::optional<WholeFile> readWholeFile(const std::filesystem::path& path, std::string& error)
{
    std::uint64_t length = 0;
    const int handle = openRegularFile(path, O_RDONLY, length, error);
    if (handle < 0) return std::nullopt;
    auto whole = readOpenFile(handle, length, error);
    ::close(handle);
    return whole;
}

}  // namespace quillmoor::safekeeping
