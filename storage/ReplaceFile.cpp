#include "storage/ReplaceFile.h"

#include "storage/FileLock.h"
#include "storage/PosixIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <ctime>
#include <system_error>

namespace quillmoor::storage {

namespace {

using posix::folderOf;

// A copy of a save beside its file is surely abandoned (a save killed while
// it wrote it) once it is this old.
constexpr std::time_t kAbandonedAge = 60 * 60;
using posix::reasonOf;
using posix::writeAll;

// A new, empty file beside `path`, to take its place; -1 with errno set.
int createBeside(const std::filesystem::path& path, std::filesystem::path& temporary)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folderOf(path) / ("." + path.filename().string() + "." + std::to_string(::getpid()) + "." +
                                      std::to_string(attempt) + ".tmp");
        const int handle = posix::openRetrying(temporary, O_RDWR | O_CREAT | O_EXCL, 0666);
        if (handle >= 0 || errno != EEXIST) return handle;
    }
    errno = EEXIST;
    return -1;
}

// Renames the written and synced file over the path, then syncs the folder
// so that the rename lasts too; on failure the new file is removed and errno
// set.
bool renameOver(const std::filesystem::path& temporary, const std::filesystem::path& path)
{
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        return false;
    }
    posix::syncFolder(folderOf(path));
    return true;
}

}  // namespace

std::optional<std::string> replaceFileWith(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::path temporary;
    const int handle = createBeside(path, temporary);
    if (handle < 0) return reasonOf(errno);
    const bool written = writeAll(handle, bytes.data(), bytes.size()) && posix::syncHandle(handle);
    int error = written ? 0 : errno;
    if (::close(handle) != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return reasonOf(error);
    }
    if (!renameOver(temporary, path)) return reasonOf(errno);
    return std::nullopt;
}

void removeAbandonedCopies(const std::filesystem::path& path)
{
    // ".<name>.<pid>.<n>.tmp", as createBeside names them.
    const std::string prefix = "." + path.filename().string() + ".";
    auto isCopyName = [&](const std::string& name) {
        if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0) {
            return false;
        }
        const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        const auto dot = middle.find('.');
        return dot != std::string::npos && dot > 0 && dot + 1 < middle.size() &&
               middle.find_first_not_of("0123456789.") == std::string::npos &&
               middle.find('.', dot + 1) == std::string::npos;
    };
    const std::time_t now = std::time(nullptr);
    std::error_code error;
    for (std::filesystem::directory_iterator it(folderOf(path), error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!isCopyName(name)) continue;
        struct stat status {};
        if (::lstat(it->path().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        if (now - status.st_mtime < kAbandonedAge) continue;
        // A copy still locked is a save still running, however slow.
        const posix::Handle copy(posix::openRetrying(it->path(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK));
        if (copy.get() < 0 || lockForWriting(copy.get(), std::chrono::milliseconds(0)) != LockResult::Locked) continue;
        ::unlink(it->path().c_str());
    }
}

int replaceFileKeepingHandle(const std::filesystem::path& path, const std::uint8_t* bytes, std::size_t size,
                             const struct stat& like)
{
    removeAbandonedCopies(path);
    std::filesystem::path temporary;
    const int handle = createBeside(path, temporary);
    if (handle < 0) return -1;
    // The owner may not be ours to give (another user's file in a shared
    // folder): the permissions still are.
    if (::fchown(handle, like.st_uid, like.st_gid) != 0) errno = 0;
    const bool ready = ::fchmod(handle, like.st_mode & 07777) == 0 && writeAll(handle, bytes, size) &&
                       posix::syncHandle(handle) &&
                       lockForWriting(handle, std::chrono::milliseconds(0)) == LockResult::Locked;
    if (!ready) {
        const int error = errno != 0 ? errno : EIO;
        ::close(handle);
        ::unlink(temporary.c_str());
        errno = error;
        return -1;
    }
    if (!renameOver(temporary, path)) {
        const int error = errno;
        ::close(handle);
        errno = error;
        return -1;
    }
    return handle;
}

std::optional<std::string> writeOutputFile(const std::filesystem::path& path, const std::string& bytes)
{
    namespace fs = std::filesystem;
    // The path a link leads to, hop by hop, so a dangling link makes its target.
    fs::path target = path;
    std::error_code error;
    for (int hop = 0; fs::is_symlink(fs::symlink_status(target, error)); ++hop) {
        if (hop == 40) return reasonOf(ELOOP);
        const fs::path next = fs::read_symlink(target, error);
        if (error) return error.message();
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0) {
        if (errno == ENOENT) return replaceFileWith(target, bytes);
        return reasonOf(errno);
    }
    if (S_ISREG(status.st_mode)) return replaceFileWith(target, bytes);
    if (S_ISDIR(status.st_mode)) return reasonOf(EISDIR);

    const int handle = posix::openRetrying(target, O_WRONLY | O_NONBLOCK);
    if (handle < 0) {
        if (errno == ENXIO && S_ISFIFO(status.st_mode)) return "a FIFO (named pipe) that no program is reading";
        return reasonOf(errno);
    }
    // Opened without waiting; the writes themselves may wait for the reader.
    ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
    int failure = writeAll(handle, bytes.data(), bytes.size()) ? 0 : errno;
    if (::close(handle) != 0 && failure == 0 && errno != EINTR) failure = errno;
    return failure == 0 ? std::nullopt : std::optional<std::string>(reasonOf(failure));
}

}  // namespace quillmoor::storage
