#include "savestate/DiskFile.h"

#include "savestate/Backups.h"

#include "savestate/FileIdentity.h"
#include "savestate/FileLock.h"
#include "savestate/HeldFile.h"
#include "savestate/PosixIo.h"
#include "savestate/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <algorithm>
#include <vector>

namespace quillmoor::savestate {

namespace {

// A file larger than this is not read whole by a look: no save state comes
// near it, and a look at the wrong file must not take its size in memory.
constexpr std::uint64_t kLargestHeldFile = std::uint64_t{64} << 20;

bool isPermissionProblem(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// An open file, read and written a field at a time at its offsets.
class DiskFile final : public StoredFile {
public:
    DiskFile(int handle, std::uint64_t length, std::filesystem::path path)
        : handle_(handle), length_(length), path_(std::move(path))
    {
    }
    ~DiskFile() override { ::close(handle_); }
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    std::uint64_t length() const override { return length_; }
    int read(std::uint32_t offset, std::uint8_t* bytes, int width) override
    {
        return posix::readAt(handle_, offset, bytes, static_cast<std::size_t>(width));
    }
    int write(std::uint32_t offset, const std::uint8_t* bytes, int width) override
    {
        return static_cast<int>(posix::writeAsMuchAsTaken(handle_, bytes, static_cast<std::size_t>(width), offset));
    }
    bool flush() override { return posix::syncHandle(handle_); }
    LockResult lockForWriting(std::chrono::milliseconds wait) override
    {
        return savestate::lockForWriting(handle_, wait);
    }
    std::optional<FileIdentity> identity() const override { return identityOfHandle(handle_); }

    // A file with other hard links is written in place, so every name keeps
    // naming the same file (its backup is already made); any other file is
    // replaced whole by a rename.
    bool replaceContents(const std::vector<std::uint8_t>& bytes) override
    {
        struct stat status {};
        if (::fstat(handle_, &status) != 0) return false;
        if (status.st_nlink > 1) {
            if (!posix::writeAllAt(handle_, bytes.data(), bytes.size(), 0) ||
                !posix::truncateTo(handle_, bytes.size()) || !posix::syncHandle(handle_)) {
                return false;
            }
        } else {
            // Through a symbolic link the file it names is replaced, beside
            // itself: the link stays a link.
            const int replacement = replaceFileKeepingHandle(originalPathOf(path_), bytes.data(), bytes.size(), status);
            if (replacement < 0) return false;
            ::close(handle_);
            handle_ = replacement;
        }
        length_ = bytes.size();
        return true;
    }

private:
    int handle_;
    std::uint64_t length_;
    std::filesystem::path path_;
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

}  // namespace quillmoor::savestate
