/*
 * Checks a Snes9x snapshot and finds where its work memory lies. readSnes9xLayout tests the fixed
 * header, then steps from block to block by the lengths that blockHeader decodes, noting the data
 * offset of the first RAM block. It copies no block data, so the offset it returns refers to the
 * span it was given.
 */
#include "formats/Snes9xStream.h"

#include "formats/ByteOrder.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace quillmoor::formats {

namespace {

constexpr std::size_t kHeaderSize = 14;  // "#!s9xsnp:0012\n"
constexpr std::size_t kBlockHeaderSize = 11;
constexpr std::size_t kNameSize = 3;

bool isDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
bool isNameCharacter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || isDigit(c); }

// Fails on the first byte that is not a digit and does not check for overflow: the callers pass 4
// or 6 digits, so the value is at most 999999.
std::optional<std::uint32_t> decimal(std::span<const std::uint8_t> digits)
{
    std::uint32_t value = 0;
    for (std::uint8_t c : digits) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The name is a view into the snapshot's own bytes, so a header must not outlive them.
struct BlockHeader {
    std::string_view name;
    std::uint32_t length = 0;
};

// The header at `at` (11 bytes, checked by the caller), when it is one.
std::optional<BlockHeader> blockHeader(std::span<const std::uint8_t> data, std::size_t at)
{
    const auto header = data.subspan(at, kBlockHeaderSize);
    if (!std::all_of(header.begin(), header.begin() + kNameSize, isNameCharacter)) return std::nullopt;
    if (header[3] != ':' || header[10] != ':') return std::nullopt;
    BlockHeader block{{reinterpret_cast<const char*>(header.data()), kNameSize}, 0};
    // The binary length takes bytes 6 to 9, between the "--" and the closing colon: 1000003 is
    // stored as 00 0F 42 43.
    if (header[4] == '-' && header[5] == '-') {
        block.length = readU32BigEndian(header, 6);
    } else if (const auto length = decimal(header.subspan(4, 6))) {
        block.length = *length;
    } else {
        return std::nullopt;
    }
    return block;
}

bool allZero(std::span<const std::uint8_t> bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

std::string hex(std::size_t value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), kDigits[value % 16]);
        value /= 16;
    } while (value != 0);
    return "0x" + text;
}

}  // namespace

bool looksLikeSnes9xStream(std::span<const std::uint8_t> data) { return startsWith(data, "#!s9xsnp"); }

Outcome<Snes9xLayout> readSnes9xLayout(std::span<const std::uint8_t> data)
{
    if (data.size() < kHeaderSize) return Corrupt{"the Snes9x snapshot ends inside its header"};
    const auto version = decimal(data.subspan(9, 4));
    if (data[8] != ':' || !version || data[13] != '\n') return Corrupt{"the Snes9x snapshot header is damaged"};
    if (*version < 1 || *version > kNewestSnes9xVersion) {
        return Refused{"a Snes9x snapshot of version " + std::to_string(*version)};
    }

    Snes9xLayout layout{static_cast<int>(*version), 0};
    std::size_t at = kHeaderSize;
    while (at < data.size()) {
        const auto rest = data.subspan(at);
        const auto block = rest.size() >= kBlockHeaderSize ? blockHeader(data, at) : std::nullopt;
        if (!block) {
            // A zero byte is not a name character, so padding fails as a header whatever its
            // length and is recognised here.
            if (allZero(rest)) break;
            return Corrupt{"the Snes9x snapshot holds no block header at " + hex(at)};
        }
        // rest holds at least 11 bytes once a block was found, so the subtraction cannot wrap;
        // adding 11 to the length could, where size_t has 32 bits.
        if (block->length > rest.size() - kBlockHeaderSize) {
            return Corrupt{"the Snes9x block " + std::string(block->name) + " at " + hex(at) +
                           " runs past the end of the data"};
        }
        // 0 can stand for "not found yet", since the earliest possible offset is 14 + 11 = 25.
        // Later blocks named RAM are stepped over.
        if (block->name == "RAM" && layout.wramOffset == 0) {
            if (block->length != kWramSize) {
                return Corrupt{"the Snes9x block RAM holds " + std::to_string(block->length) + " bytes, not " +
                               std::to_string(kWramSize)};
            }
            layout.wramOffset = at + kBlockHeaderSize;
        }
        at += kBlockHeaderSize + block->length;
    }
    if (layout.wramOffset == 0) return Corrupt{"the Snes9x snapshot has no RAM block"};
    return layout;
}

}  // namespace quillmoor::formats
