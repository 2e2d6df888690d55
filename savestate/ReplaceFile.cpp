/*
 * Writes output bytes to a path and returns the system's reason on failure. writeOutputFile
 * follows links and looks at what the target is: a regular or missing file goes to
 * replaceFileWith, which renames a finished temporary file over it, while other kinds except
 * folders are opened and written directly. Both use writeAll, which leaves its cause in errno, so
 * errno has to be saved before the next system call.
 */
#include "savestate/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <system_error>

namespace quillmoor::savestate {

namespace {

std::string reasonOf(int error) { return std::generic_category().message(error); }

bool writeAll(int handle, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // The system may take only part: if 4 of 10 bytes go through, the next call passes the
        // remaining 6.
        const ssize_t wrote = ::write(handle, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            // A write of 0 bytes sets no errno, so one is supplied for the caller to report.
            if (wrote == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

}  // namespace

std::optional<std::string> replaceFileWith(const std::filesystem::path& path, const std::string& bytes)
{
    // A bare file name has no parent, so the current folder is used. The temporary file must be in
    // the target's folder, as a rename can't cross file systems.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::filesystem::path temporary;
    int handle = -1;
    for (int attempt = 0; attempt < 100 && handle < 0; ++attempt) {
        // For out.bin in process 42 the first name is .out.bin.42.0.tmp. O_EXCL refuses a name
        // already in use, which moves on to the next attempt; other errors end the search.
        temporary = folder / ("." + path.filename().string() + "." + std::to_string(::getpid()) + "." +
                              std::to_string(attempt) + ".tmp");
        do {
            handle = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (handle < 0 && errno == EINTR);
        if (handle < 0 && errno != EEXIST) return reasonOf(errno);
    }
    if (handle < 0) return reasonOf(EEXIST);

    const bool written = writeAll(handle, bytes) && ::fsync(handle) == 0;
    int error = written ? 0 : errno;
    // A close can report a late write error, but an earlier cause takes precedence.
    if (::close(handle) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return reasonOf(error);
    }
    // The rename itself lasts once the folder is synced too.
    const int folderHandle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place here, so a folder that can't be opened or synced doesn't
    // turn the result into a failure.
    if (folderHandle >= 0) {
        ::fsync(folderHandle);
        ::close(folderHandle);
    }
    return std::nullopt;
}

std::optional<std::string> writeOutputFile(const std::filesystem::path& path, const std::string& bytes)
{
    namespace fs = std::filesystem;
    // The path a link leads to, hop by hop, so a dangling link makes its target.
    fs::path target = path;
    std::error_code error;
    for (int hop = 0; fs::is_symlink(fs::symlink_status(target, error)); ++hop) {
        // Ends a circle of links, such as a to b to a, which would otherwise be followed forever.
        if (hop == 40) return reasonOf(ELOOP);
        const fs::path next = fs::read_symlink(target, error);
        if (error) return error.message();
        // A relative link counts from the folder of the link: /x/a pointing to b leads to /x/b.
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0) {
        if (errno == ENOENT) return replaceFileWith(target, bytes);
        return reasonOf(errno);
    }
    if (S_ISREG(status.st_mode)) return replaceFileWith(target, bytes);
    if (S_ISDIR(status.st_mode)) return reasonOf(EISDIR);

    int handle;
    do {
        // With O_NONBLOCK a FIFO without a reader fails at once with ENXIO instead of waiting for
        // one.
        handle = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0) {
        if (errno == ENXIO && S_ISFIFO(status.st_mode)) return "a FIFO (named pipe) that no program is reading";
        return reasonOf(errno);
    }
    // Opened without waiting; the writes themselves may wait for the reader.
    ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
    int failure = writeAll(handle, bytes) ? 0 : errno;
    if (::close(handle) != 0 && failure == 0 && errno != EINTR) failure = errno;
    return failure == 0 ? std::nullopt : std::optional<std::string>(reasonOf(failure));
}

}  // namespace quillmoor::savestate
