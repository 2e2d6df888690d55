#pragma once

#include "savestate/FileStore.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillmoor {

// Save states held in memory, with the file system's rules for an open: a
// Load creates a missing file empty and opens a read-only file for reading;
// a Save needs an existing file it may write.
class MemoryFileStore final : public FileStore {
public:
    using Bytes = std::vector<std::uint8_t>;

    // Assigns over a file of the same path, keeping its buffer.
    void put(const std::string& path, const Bytes& bytes) { files_[path] = bytes; }
    void setReadOnly(const std::string& path, bool readOnly);
    bool exists(const std::string& path) const { return files_.count(path) > 0; }
    // The file's bytes; the path must exist.
    const Bytes& bytes(const std::string& path) const { return files_.at(path); }
    Bytes& bytes(const std::string& path) { return files_.at(path); }

    // Each write takes at most this many bytes, as a full disk or a file-size
    // limit may take the first bytes of a field and refuse the rest.
    void limitBytesPerWrite(std::optional<int> limit) { bytesPerWrite_ = limit; }

    std::unique_ptr<StoredFile> open(const std::filesystem::path& path, OpenPurpose purpose, bool& readOnly) override;

private:
    std::map<std::string, Bytes> files_;
    std::set<std::string> readOnly_;
    std::optional<int> bytesPerWrite_;
};

}  // namespace quillmoor
