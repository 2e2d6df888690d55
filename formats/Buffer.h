#pragma once

// Memory a decoder fills itself: sized without being zeroed first, since
// inflating writes every byte of it anyway (a compressed save state's core
// data is about 0.8 MiB, and clearing it would cost a pass over it).

#include <cstdint>
#include <memory>
#include <vector>

namespace quillmoor::formats {

template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept
    {
    }
    // resize() makes new elements with no value: left as they are.
    template <class U>
    void construct(U* place) noexcept
    {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Args>
    void construct(U* place, Args&&... args)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

using Buffer = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

}  // namespace quillmoor::formats
