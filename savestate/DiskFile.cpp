#include "savestate/DiskFile.h"

#include "savestate/FileIdentity.h"
#include "savestate/FileLock.h"
#include "savestate/HeldFile.h"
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

// The most one read asks of the system at a time.
constexpr std::size_t kLargestStep = std::size_t{1} << 30;

int openHandle(const std::filesystem::path& path, int flags)
{
    int handle;
    do {
        handle = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (handle < 0 && errno == EINTR);
    return handle;
}

bool isPermissionProblem(int error) { return error == EACCES || error == EPERM || error == EROFS; }

int readAtOffset(int handle, std::uint64_t offset, std::uint8_t* bytes, std::size_t width)
{
    ssize_t got;
    do {
        got = ::pread(handle, bytes, width, static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    return static_cast<int>(got);
}

// Writes what the system takes of `width` bytes at `offset`, going on after
// interruptions and short writes; the number of bytes that got through.
int writeAsMuchAsTaken(int handle, const std::uint8_t* bytes, int width, std::uint32_t offset)
{
    int written = 0;
    while (written < width) {
        const ssize_t put = ::pwrite(handle, bytes + written, static_cast<size_t>(width - written),
                                     static_cast<off_t>(offset) + written);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        written += static_cast<int>(put);
    }
    return written;
}

bool writeWhole(int handle, const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        errno = 0;
        const std::size_t chunk = std::min(bytes.size() - done, kLargestStep);
        const int put =
            writeAsMuchAsTaken(handle, bytes.data() + done, static_cast<int>(chunk), static_cast<std::uint32_t>(done));
        if (put <= 0) {
            if (errno == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool syncHandle(int handle)
{
    int result;
    do {
        result = ::fsync(handle);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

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
        return readAtOffset(handle_, offset, bytes, static_cast<std::size_t>(width));
    }
    int write(std::uint32_t offset, const std::uint8_t* bytes, int width) override
    {
        return writeAsMuchAsTaken(handle_, bytes, width, offset);
    }
    bool flush() override { return syncHandle(handle_); }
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
            if (!writeWhole(handle_, bytes)) return false;
            int result;
            do {
                result = ::ftruncate(handle_, static_cast<off_t>(bytes.size()));
            } while (result != 0 && errno == EINTR);
            if (result != 0 || !syncHandle(handle_)) return false;
        } else {
            const int replacement = replaceFileKeepingHandle(path_, bytes.data(), bytes.size(), status);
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

// Reads up to `size` bytes from the file's start; false, with errno set,
// when it cannot. A file cut short while it was read leaves `size` at what
// was there; one that grew keeps the length it had.
bool readWhole(int handle, std::uint8_t* bytes, std::size_t& size)
{
    std::size_t got = 0;
    while (got < size) {
        const std::size_t chunk = std::min(size - got, kLargestStep);
        const int n = readAtOffset(handle, got, bytes + got, chunk);
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    size = got;
    return true;
}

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
    if (!readWhole(handle, bytes.data(), size)) {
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

// Opens a regular file, never waiting on a named pipe: without O_NONBLOCK,
// opening one waits for a writer; whatever the path names by now, the handle
// is checked before anything is read. -1, with the reason in `error`, when
// the path names no regular file that can be opened so.
int openRegularFile(const std::filesystem::path& path, int flags, std::uint64_t& length, std::string& error)
{
    const int handle = openHandle(path, flags | O_NONBLOCK);
    if (handle < 0) {
        error = std::strerror(errno);
        return -1;
    }
    struct stat status {};
    if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(handle);
        error = "not a regular file";
        return -1;
    }
    const int current = ::fcntl(handle, F_GETFL);
    if (current >= 0) ::fcntl(handle, F_SETFL, current & ~O_NONBLOCK);
    length = static_cast<std::uint64_t>(status.st_size);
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
