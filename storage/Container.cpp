#include "storage/Container.h"

#include "storage/EmulatorContainer.h"

#include <cerrno>

#include <algorithm>
#include <array>
#include <span>

namespace quillmoor::storage {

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

ContainerOpening openContainer(std::unique_ptr<StoredFile> file)
{
    // A few bytes tell: a ZSNES save state is then read a field at a time,
    // never whole.
    std::array<std::uint8_t, kEmulatorPrefix> prefix{};
    const int got = file->read(0, prefix.data(), static_cast<int>(prefix.size()));
    if (got > 0 && mayBeEmulatorContainer(std::span(prefix.data(), static_cast<std::size_t>(got)))) {
        return openEmulatorContainer(std::move(file));
    }
    return {std::make_unique<ZsnesContainer>(std::move(file)), {}};
}

}  // namespace quillmoor::storage
