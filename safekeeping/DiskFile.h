#pragma once

#include "storage/FileStore.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillmoor::safekeeping {

using storage::OpenPurpose;
using storage::StoredFile;
using storage::WholeFile;

// A save state on the file system, opened for one purpose (see OpenPurpose).
// Only a regular file opens; a named pipe or a device is refused without
// waiting on it. A file opened only to be looked at (Read) is read whole, in
// one read, and served from memory from then on: the file is closed before
// the first value is decoded, and a command that only looks costs one read
// however many fields it shows.
// nullptr when the file cannot be opened, with the system's reason in `error`.
std::unique_ptr<StoredFile> openDiskFile(const std::filesystem::path& path, OpenPurpose purpose, bool& readOnly,
                                         std::string& error);

// Reads a regular file whole, in one read, without waiting on a named pipe;
// nullopt, with the system's reason in `error`, when it cannot. A file that
// changed size while it was read is not read whole: its identity's size
// differs from the bytes'.
std::optional<WholeFile> readWholeFile(const std::filesystem::path& path, std::string& error);

}  // namespace quillmoor::safekeeping
