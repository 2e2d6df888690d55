/*
 * Keeps save states as byte vectors in memory and serves them as open files. An open looks up the
 * path's string form, applies the purpose and the read-only mark, and returns a MemoryFile that
 * works on the stored vector itself, so a write shows in the store at once. The store has to
 * outlive the files it hands out.
 */
#include "savestate/MemoryFileStore.h"

#include <algorithm>

namespace quillmoor {

namespace {

class MemoryFile final : public StoredFile {
public:
    MemoryFile(MemoryFileStore::Bytes& bytes, bool writable, std::optional<int> bytesPerWrite)
        : bytes_(bytes), writable_(writable), bytesPerWrite_(bytesPerWrite)
    {
    }

    std::uint64_t length() const override { return bytes_.size(); }

    int read(std::uint32_t offset, std::uint8_t* bytes, int width) override
    {
        if (offset >= bytes_.size()) return 0;
        // With 10 bytes stored, a read of 4 at offset 8 gives 2. The check above keeps this
        // subtraction from wrapping.
        const auto count = std::min<std::size_t>(static_cast<std::size_t>(width), bytes_.size() - offset);
        std::copy_n(bytes_.begin() + offset, count, bytes);
        return static_cast<int>(count);
    }

    int write(std::uint32_t offset, const std::uint8_t* bytes, int width) override
    {
        if (!writable_) return 0;
        // Under a limit of 1, a 4-byte write stores one byte and returns 1, which the caller must
        // treat as a short write.
        int count = bytesPerWrite_ ? std::min(width, *bytesPerWrite_) : width;
        // Like a file, memory grows when written past its end; the caller
        // never asks for that.
        if (offset + static_cast<std::size_t>(count) > bytes_.size()) bytes_.resize(offset + static_cast<std::size_t>(count));
        std::copy_n(bytes, count, bytes_.begin() + offset);
        return count;
    }

private:
    // Adding other files to the map doesn't move this vector, so the reference stays good.
    MemoryFileStore::Bytes& bytes_;
    bool writable_;
    // Copied at open: a later change of the store's limit doesn't reach files already open.
    std::optional<int> bytesPerWrite_;
};

}  // namespace

void MemoryFileStore::setReadOnly(const std::string& path, bool readOnly)
{
    if (readOnly) {
        readOnly_.insert(path);
    } else {
        readOnly_.erase(path);
    }
}

std::unique_ptr<StoredFile> MemoryFileStore::open(const std::filesystem::path& path, OpenPurpose purpose,
                                                  bool& readOnly)
{
    const std::string name = path.string();
    auto file = files_.find(name);
    const bool writable = readOnly_.count(name) == 0;
    readOnly = false;
    if (purpose == OpenPurpose::Save) {
        if (file == files_.end() || !writable) return nullptr;
    } else {
        if (file == files_.end()) file = files_.emplace(name, Bytes{}).first;
        readOnly = !writable;
    }
    return std::make_unique<MemoryFile>(file->second, writable, bytesPerWrite_);
}

}  // namespace quillmoor
