#pragma once

// The fuzzer's bytes as a stream of choices. An exhausted input gives zeros,
// so every input, however short, is a complete run.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace quillmoor::fuzzing {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }
    std::uint16_t u16() { return static_cast<std::uint16_t>(byte() | (byte() << 8)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(u16()) | (static_cast<std::uint32_t>(u16()) << 16); }
    bool flag() { return (byte() & 1) != 0; }
    // A number from 0 to n - 1 (n > 0).
    std::size_t below(std::size_t n) { return (n <= 256 ? byte() : n <= 65536 ? u16() : u32()) % n; }

    // A length byte, then that many bytes (at most maxLength).
    std::string text(std::size_t maxLength)
    {
        const std::size_t length = below(maxLength + 1);
        std::string result;
        for (std::size_t i = 0; i < length && position_ < size_; ++i) result += static_cast<char>(data_[position_++]);
        return result;
    }

    std::vector<std::uint8_t> rest()
    {
        std::vector<std::uint8_t> bytes(data_ + position_, data_ + size_);
        position_ = size_;
        return bytes;
    }

    bool empty() const { return position_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// A property that does not hold ends the run with the input that broke it.
inline void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

}  // namespace quillmoor::fuzzing
