#pragma once

// Memory a decoder fills itself: sized without being cleared first, since
// inflating writes every byte of it anyway (a compressed save state's core
// data is about 0.8 MiB, and clearing it would be one more pass over it).
// A copy is one memcpy.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <utility>

namespace quillmoor::formats {

// Whether two spans hold the same bytes.
inline bool sameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

class Buffer {
public:
    Buffer() = default;
    explicit Buffer(std::span<const std::uint8_t> bytes) { assign(bytes); }
    Buffer(const Buffer& other) { assign(other); }
    Buffer(Buffer&& other) noexcept
        : bytes_(std::move(other.bytes_)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0))
    {
    }
    Buffer& operator=(const Buffer& other)
    {
        if (this != &other) assign(other);
        return *this;
    }
    Buffer& operator=(Buffer&& other) noexcept
    {
        bytes_ = std::move(other.bytes_);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        return *this;
    }
    ~Buffer() = default;

    std::uint8_t* data() { return bytes_.get(); }
    const std::uint8_t* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::uint8_t* begin() { return data(); }
    std::uint8_t* end() { return data() + size_; }
    const std::uint8_t* begin() const { return data(); }
    const std::uint8_t* end() const { return data() + size_; }
    std::uint8_t& operator[](std::size_t at) { return bytes_[at]; }
    std::uint8_t operator[](std::size_t at) const { return bytes_[at]; }

    // Every reader of bytes takes a span.
    operator std::span<std::uint8_t>() { return {data(), size_}; }
    operator std::span<const std::uint8_t>() const { return {data(), size_}; }

    // Room for `capacity` bytes without moving them again.
    void reserve(std::size_t capacity)
    {
        if (capacity <= capacity_) return;
        std::unique_ptr<std::uint8_t[]> larger(new std::uint8_t[capacity]);
        if (size_ != 0) std::memcpy(larger.get(), bytes_.get(), size_);
        bytes_ = std::move(larger);
        capacity_ = capacity;
    }
    // New bytes are left as they are: the caller writes them.
    void resize(std::size_t size)
    {
        reserve(size);
        size_ = size;
    }
    void clear() { size_ = 0; }
    void assign(std::span<const std::uint8_t> bytes)
    {
        clear();
        resize(bytes.size());
        if (!bytes.empty()) std::memcpy(data(), bytes.data(), bytes.size());
    }

    friend bool operator==(const Buffer& a, const Buffer& b) { return sameBytes(a, b); }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace quillmoor::formats
