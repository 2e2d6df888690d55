#include "savestate/Container.h"

#include <cerrno>

#include <algorithm>

namespace quillmoor::savestate {

namespace {

// The most one read asks of the file at a time.
constexpr std::size_t kLargestStep = std::size_t{1} << 30;

}  // namespace

bool ZsnesContainer::readStored(std::uint32_t offset, std::uint8_t* bytes, std::size_t count)
{
    std::size_t got = 0;
    while (got < count) {
        const std::size_t chunk = std::min(count - got, kLargestStep);
        const int n = file_->read(static_cast<std::uint32_t>(offset + got), bytes + got, static_cast<int>(chunk));
        if (n < 0) return false;
        if (n == 0) {
            errno = 0;  // ended early: the caller names it
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

std::unique_ptr<Container> openContainer(std::unique_ptr<StoredFile> file)
{
    return std::make_unique<ZsnesContainer>(std::move(file));
}

}  // namespace quillmoor::savestate
