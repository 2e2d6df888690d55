#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace quillmoor::storage {

// Which file a path named when it was read: another file renamed over the
// path, or the file cut short or grown since, is no longer the same file.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// nullopt when the path names nothing (or nothing that can be looked at).
std::optional<FileIdentity> identityOf(const std::filesystem::path& path);
std::optional<FileIdentity> identityOfHandle(int handle);

// Whether the path still names the file taken at `expected`.
bool stillNames(const std::filesystem::path& path, const FileIdentity& expected);

}  // namespace quillmoor::storage
