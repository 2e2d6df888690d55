/*
 * Tells files apart by device, inode and size as the system reports them. One lookup goes through
 * a path and the other through an open handle, so comparing the two shows whether the path still
 * leads to the open file.
 */
#include "storage/FileIdentity.h"

#include <sys/stat.h>

namespace quillmoor::storage {

namespace {

FileIdentity fromStatus(const struct stat& status)
{
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::uint64_t>(status.st_size)};
}

}  // namespace

std::optional<FileIdentity> identityOf(const std::filesystem::path& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return fromStatus(status);
}

std::optional<FileIdentity> identityOfHandle(int handle)
{
    struct stat status {};
    if (handle < 0 || ::fstat(handle, &status) != 0) return std::nullopt;
    return fromStatus(status);
}

bool stillNames(const std::filesystem::path& path, const FileIdentity& expected)
{
    const auto now = identityOf(path);
    // A path that names nothing gives false, just as a different file does.
    return now && *now == expected;
}

}  // namespace quillmoor::storage
