#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quillmoor::storage {

// Puts `bytes` at `path` whole or not at all: they are written to a new file
// beside it, synced, and renamed over the path, so a failed write (a full
// disk, a refused folder) leaves whatever the path held before. Returns the
// system's reason on failure, nothing on success.
std::optional<std::string> replaceFileWith(const std::filesystem::path& path, const std::string& bytes);

// The same for a file that stays open (a compressed save state written
// anew): the new file gets the permissions and, where they may be given, the
// owner of `like`, takes the write lock before it takes the path, and its
// handle, open for reading and writing, is returned. -1, with errno set,
// when it fails; the old file is then as it was.
int replaceFileKeepingHandle(const std::filesystem::path& path, const std::uint8_t* bytes, std::size_t size,
                             const struct stat& like);

// Removes the copies beside `path` that saves killed while they wrote them
// left behind: older than an hour and not locked by a save still running.
// Every whole replacement of a save state runs it first.
void removeAbandonedCopies(const std::filesystem::path& path);

// Writes `bytes` to an output path as a user means it: a regular file (or
// nothing) is replaced whole as above; a link is followed to what it names,
// as the shell would; a device or FIFO is written into as it is, never
// replaced, and a FIFO that no program reads is an error at once.
std::optional<std::string> writeOutputFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace quillmoor::storage
