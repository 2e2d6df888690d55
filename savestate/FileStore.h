#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

namespace quillmoor {

// Why a save state is opened decides what may happen to the file.
enum class OpenPurpose {
    // File > Open: read and write; a missing file is created empty; a file
    // that may be read but not written is opened read-only so it can be viewed.
    Load,
    // File > Save: read and write an existing file; never creates one.
    Save,
};

// One open file of a FileStore: bytes at offsets, nothing else.
class StoredFile {
public:
    virtual ~StoredFile() = default;
    virtual std::uint64_t length() const = 0;
    // Reads up to `width` bytes; the count read (short at the end of the
    // file), or -1 when the read fails.
    virtual int read(std::uint32_t offset, std::uint8_t* bytes, int width) = 0;
    // Writes what the file takes of `width` bytes; the count written.
    virtual int write(std::uint32_t offset, const std::uint8_t* bytes, int width) = 0;
};

// Where save states live when not on the file system: tests and fuzzing keep
// them in memory, so the core runs without a single system call.
class FileStore {
public:
    virtual ~FileStore() = default;
    // nullptr when the file cannot be opened for `purpose`; `readOnly` tells
    // whether a Load got the file for reading only.
    virtual std::unique_ptr<StoredFile> open(const std::filesystem::path& path, OpenPurpose purpose,
                                             bool& readOnly) = 0;
};

}  // namespace quillmoor
