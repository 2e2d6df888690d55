#pragma once

// Save states for tests, made in a temporary folder: the size and opening
// bytes of a real one, everything else chosen by the test.

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace quillmoor::testing {

inline constexpr std::size_t kRealisticSize = 266879;

using Bytes = std::vector<std::uint8_t>;

// The 26 signature bytes, then 0x1A and 0x3C, then `fill` up to `size`.
Bytes realisticSaveState(std::size_t size = kRealisticSize, std::uint8_t fill = 0);

// The same with every byte after the header random (seeded, so repeatable).
Bytes randomSaveState(std::uint32_t seed, std::size_t size = kRealisticSize);

void putU8(Bytes& bytes, std::uint32_t offset, std::uint8_t value);
void putU16(Bytes& bytes, std::uint32_t offset, std::uint16_t value);
void putS32(Bytes& bytes, std::uint32_t offset, std::int32_t value);

// A folder of its own for one test, removed with it.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file(const std::string& name) const { return path_ / name; }
    std::filesystem::path write(const std::string& name, const Bytes& bytes) const;

private:
    std::filesystem::path path_;
};

Bytes readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const Bytes& bytes);

// Offsets at which two files differ (both must have the same length).
std::vector<std::uint32_t> differingOffsets(const Bytes& before, const Bytes& after);

}  // namespace quillmoor::testing
