/*
 * Reads a whole file through the store's own open: bytes already held in memory are copied, others
 * are read piece by piece until the length is reached.
 */
#include "storage/FileStore.h"

namespace quillmoor::storage {

std::optional<WholeFile> FileStore::readWhole(const std::filesystem::path& path)
{
    bool readOnly = false;
    const auto stored = open(path, OpenPurpose::Read, readOnly);
    const auto identity = stored ? stored->identity() : std::nullopt;
    if (!identity) return std::nullopt;
    const auto held = stored->heldBytes();
    if (!held.empty() || stored->length() == 0) {
        return WholeFile{std::vector<std::uint8_t>(held.begin(), held.end()), *identity};
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stored->length()));
    std::size_t got = 0;
    while (got < bytes.size()) {
        // The cap keeps the width within an int.
        const int n = stored->read(static_cast<std::uint32_t>(got), bytes.data() + got,
                                   static_cast<int>(std::min<std::size_t>(bytes.size() - got, std::size_t{1} << 30)));
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    // A failed read or a file cut short leaves fewer bytes than the identity's size, which tells
    // the caller.
    bytes.resize(got);
    return WholeFile{std::move(bytes), *identity};
}

}  // namespace quillmoor::storage
