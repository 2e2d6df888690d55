/*
 * Wraps the POSIX file calls for the code that reads and saves files. Reads, writes, syncs and
 * truncation start again when a signal interrupts them, and the whole-buffer functions loop over
 * short transfers. Reads and writes at an offset leave the handle's position alone; writeAll moves
 * it.
 */
#include "storage/PosixIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quillmoor::storage::posix {

namespace {

// The most one call asks of the system at a time.
constexpr std::size_t kLargestStep = std::size_t{1} << 30;

}  // namespace

// The new handle must differ from the one held, which is closed first.
void Handle::reset(int handle)
{
    if (handle_ >= 0) ::close(handle_);
    handle_ = handle;
}

int openRetrying(const std::filesystem::path& path, int flags, mode_t mode)
{
    int handle;
    do {
        handle = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (handle < 0 && errno == EINTR);
    return handle;
}

int openRegularFile(const std::filesystem::path& path, int flags, std::string& error, struct stat* status)
{
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang before the check below
    // could refuse it.
    const int handle = openRetrying(path, flags | O_NONBLOCK, 0666);
    if (handle < 0) {
        error = reasonOf(errno);
        return -1;
    }
    struct stat own {};
    struct stat& found = status != nullptr ? *status : own;
    // Asks the open handle, not the path, so the answer holds for this very file even if the path
    // is renamed meanwhile.
    if (::fstat(handle, &found) != 0 || !S_ISREG(found.st_mode)) {
        error = "not a regular file";
        ::close(handle);
        return -1;
    }
    // Reads and writes of a regular file never return early; the flag only
    // kept the open from waiting.
    const int current = ::fcntl(handle, F_GETFL);
    if (current >= 0) ::fcntl(handle, F_SETFL, current & ~O_NONBLOCK);
    return handle;
}

int readAt(int handle, std::uint64_t offset, std::uint8_t* bytes, std::size_t width)
{
    ssize_t got;
    do {
        // One call may return less than `width`, so callers loop; the cap of 2^30 also lets the
        // count fit the int returned.
        got = ::pread(handle, bytes, std::min(width, kLargestStep), static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    return static_cast<int>(got);
}

// `size` is the room on entry and the count read on return; a shorter file is a success, and a
// failed read leaves `size` unchanged.
bool readUpTo(int handle, std::uint8_t* bytes, std::size_t& size)
{
    std::size_t got = 0;
    while (got < size) {
        const int n = readAt(handle, got, bytes + got, size - got);
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    size = got;
    return true;
}

std::optional<std::vector<std::uint8_t>> readAll(int handle, std::size_t limit)
{
    std::vector<std::uint8_t> bytes;
    constexpr std::size_t kStep = 65536;
    for (;;) {
        const std::size_t at = bytes.size();
        // A limit of 100000 asks for 65536 bytes, then 34464, and stops here without learning
        // whether the file goes on.
        if (at >= limit) return bytes;
        bytes.resize(at + std::min(kStep, limit - at));
        const int got = readAt(handle, at, bytes.data() + at, bytes.size() - at);
        if (got < 0) return std::nullopt;
        // Trimmed to what arrived, since the vector's size is the next read's offset.
        bytes.resize(at + static_cast<std::size_t>(got));
        if (got == 0) return bytes;
    }
}

std::size_t writeAsMuchAsTaken(int handle, const std::uint8_t* bytes, std::size_t width, std::uint64_t offset)
{
    std::size_t written = 0;
    while (written < width) {
        const ssize_t put = ::pwrite(handle, bytes + written, std::min(width - written, kLargestStep),
                                     static_cast<off_t>(offset + written));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        written += static_cast<std::size_t>(put);
    }
    return written;
}

bool writeAllAt(int handle, const void* bytes, std::size_t count, std::uint64_t offset)
{
    // A write that takes 0 bytes sets no errno, so clearing it first keeps an old error from being
    // reported as the reason.
    errno = 0;
    if (writeAsMuchAsTaken(handle, static_cast<const std::uint8_t*>(bytes), count, offset) == count) return true;
    if (errno == 0) errno = EIO;
    return false;
}

bool writeAll(int handle, const void* bytes, std::size_t count)
{
    const auto* from = static_cast<const std::uint8_t*>(bytes);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t put = ::write(handle, from + done, std::min(count - done, kLargestStep));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            if (put == 0) errno = EIO;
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

// Syncing a file does not make its name last; a new or renamed entry is kept through a crash by
// syncing its folder.
bool syncFolder(const std::filesystem::path& folder)
{
    const Handle handle(openRetrying(folder, O_RDONLY | O_DIRECTORY));
    return handle.get() >= 0 && syncHandle(handle.get());
}

void forEachEntryName(const std::filesystem::path& folder, const std::function<void(std::string_view)>& visit)
{
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name(entry->d_name);
        // The name points into the entry readdir returned, so `visit` must copy it to keep it.
        if (name != "." && name != "..") visit(name);
    }
    ::closedir(listing);
}

std::filesystem::path folderOf(const std::filesystem::path& path)
{
    // A bare name such as "a.bin" has no parent, and an empty path could not be opened as a
    // folder.
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

bool truncateTo(int handle, std::uint64_t size)
{
    int result;
    do {
        result = ::ftruncate(handle, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

std::string reasonOf(int error) { return std::strerror(error); }

}  // namespace quillmoor::storage::posix
