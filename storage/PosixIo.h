#pragma once

// The system calls every file of a save state, a backup or a journal goes
// through, each going on after an interruption (EINTR) and a short transfer,
// so that no caller writes those loops again.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::storage::posix {

// Closes a handle on every way out.
class Handle {
public:
    explicit Handle(int handle = -1) : handle_(handle) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    int get() const { return handle_; }
    // Gives the handle up without closing it.
    int release()
    {
        const int handle = handle_;
        handle_ = -1;
        return handle;
    }
    void reset(int handle = -1);

private:
    int handle_;
};

// open(2) with O_CLOEXEC; -1 with errno set.
int openRetrying(const std::filesystem::path& path, int flags, mode_t mode = 0666);

// Opens a regular file without waiting on a named pipe or a device: whatever
// the path names by now, the handle is checked before anything is read. -1,
// with the reason in `error`, when the path names no regular file that can be
// opened so; `status` (when given) gets the file's status.
int openRegularFile(const std::filesystem::path& path, int flags, std::string& error, struct stat* status = nullptr);

// One pread(2): the count read (short at the end of the file), or -1.
int readAt(int handle, std::uint64_t offset, std::uint8_t* bytes, std::size_t width);
// Reads up to `size` bytes from the file's start; false, with errno set, when
// a read fails. A file cut short leaves `size` at what was there.
bool readUpTo(int handle, std::uint8_t* bytes, std::size_t& size);
// The whole file from its start to its end, at most `limit` bytes; nullopt
// with errno set when it cannot be read.
std::optional<std::vector<std::uint8_t>> readAll(int handle, std::size_t limit = SIZE_MAX);

// Writes what the system takes of `width` bytes at `offset`: the count that
// got through (short with errno set, or 0).
std::size_t writeAsMuchAsTaken(int handle, const std::uint8_t* bytes, std::size_t width, std::uint64_t offset);
// Every byte at `offset`, or false with errno set (EIO when the system took
// nothing and said nothing).
bool writeAllAt(int handle, const void* bytes, std::size_t count, std::uint64_t offset);
// Every byte at the handle's position (a pipe or a device too).
bool writeAll(int handle, const void* bytes, std::size_t count);

bool syncHandle(int handle);
// Flushes a folder's entries, so a file made, renamed or removed in it lasts.
bool syncFolder(const std::filesystem::path& folder);
// Calls `visit` with the name of each of a folder's entries ("." and ".."
// left out), in the order the system gives them; nothing when it cannot be
// read. Bare names, made into nothing: a caller that wants a few entries of
// a large folder picks them by name without a path or a string for each of
// the others.
void forEachEntryName(const std::filesystem::path& folder, const std::function<void(std::string_view)>& visit);
// The folder a path lies in ("." for a bare name).
std::filesystem::path folderOf(const std::filesystem::path& path);

bool truncateTo(int handle, std::uint64_t size);

// The system's words for an error ("No space left on device").
std::string reasonOf(int error);

}  // namespace quillmoor::storage::posix
