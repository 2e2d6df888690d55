/*
 * Builds save states in memory, plants values in them, moves them to and from disk and compares
 * two byte by byte. A state can be filled, changed with the put functions, written into a
 * TemporaryFolder and read back to list the offsets that changed. Multi-byte values are stored low
 * byte first.
 */
#include "tests/support/SaveStateFixture.h"

#include <unistd.h>
#include <fstream>
#include <stdexcept>

namespace quillmoor::testing {

namespace {
constexpr std::string_view kHeader = "ZSNES Save State File V0.6";
}

Bytes realisticSaveState(std::size_t size, std::uint8_t fill)
{
    Bytes bytes(size, fill);
    for (std::size_t i = 0; i < kHeader.size() && i < size; ++i) bytes[i] = static_cast<std::uint8_t>(kHeader[i]);
    // Both marker bytes need a size of at least 28; a shorter state keeps only as much of the
    // signature as fits.
    if (size > 27) {
        bytes[26] = 0x1A;
        bytes[27] = 0x3C;
    }
    return bytes;
}

Bytes randomSaveState(std::uint32_t seed, std::size_t size)
{
    Bytes bytes = realisticSaveState(size);
    std::mt19937 random(seed);
    // Starts after the 28 header bytes and keeps the low 8 bits of each draw.
    for (std::size_t i = 28; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(random());
    return bytes;
}

void putU8(Bytes& bytes, std::uint32_t offset, std::uint8_t value) { bytes.at(offset) = value; }

// 0x1234 at offset 10 stores 0x34 at 10 and 0x12 at 11; at() throws past the end.
void putU16(Bytes& bytes, std::uint32_t offset, std::uint16_t value)
{
    bytes.at(offset) = static_cast<std::uint8_t>(value & 0xFF);
    bytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

void putS32(Bytes& bytes, std::uint32_t offset, std::int32_t value)
{
    // Unsigned, so the shifts are well defined for negatives: -2 becomes 0xFFFFFFFE, stored as FE
    // FF FF FF.
    const auto raw = static_cast<std::uint32_t>(value);
    for (std::uint32_t i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<std::uint8_t>(raw >> (8 * i));
}

TemporaryFolder::TemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmoor-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    // mkdtemp has replaced the X's in place, so the pattern now holds the real name.
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    // A test may have taken away the folder's write permission, which would block removing its
    // contents.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TemporaryFolder::write(const std::string& name, const Bytes& bytes) const
{
    auto path = file(name);
    writeFile(path, bytes);
    return path;
}

// A file that cannot be opened gives an empty result, not an exception.
Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::uint32_t> differingOffsets(const Bytes& before, const Bytes& after)
{
    if (before.size() != after.size()) throw std::runtime_error("files differ in length");
    std::vector<std::uint32_t> offsets;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] != after[i]) offsets.push_back(static_cast<std::uint32_t>(i));
    }
    return offsets;
}

}  // namespace quillmoor::testing
