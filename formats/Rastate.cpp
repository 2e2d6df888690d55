/*
 * Separates the MEM block of a RetroArch save state from all the blocks around it, which are kept
 * as raw bytes, and rebuilds the file from the two. readRastateLayout walks the blocks and records
 * where MEM lies; decodeRastate builds on it and copies the core data out. encodeRastate writes
 * the blocks back with MEM at its old place among them, and holdsRastate checks an existing file
 * against that same output without building it. The framing's memIndex ties them together: it
 * counts the other blocks that come before MEM.
 */
#include "formats/Rastate.h"

#include "formats/ByteOrder.h"

#include <algorithm>
#include <string_view>

namespace quillmoor::formats {

namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kBlockHeaderSize = 8;
constexpr std::uint8_t kContainerVersion = 1;

// Rounds up to a multiple of 8: 13 gives 20 with the low three bits cleared, which is 16, while 16
// stays 16.
std::size_t padded(std::size_t size) { return (size + 7) & ~std::size_t{7}; }

// The view points into the file and needs four readable bytes at the position; callers check that
// first.
std::string_view idOf(std::span<const std::uint8_t> file, std::size_t at)
{
    return {reinterpret_cast<const char*>(file.data() + at), 4};
}

// An id fit to name in a message: its own characters when printable.
std::string shownId(std::string_view id)
{
    const bool printable = std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    return printable ? "\"" + std::string(id) + "\"" : "with an unreadable id";
}

}  // namespace

bool looksLikeRastate(std::span<const std::uint8_t> file) { return startsWith(file, "RASTATE"); }

Outcome<RastateContent> decodeRastate(std::span<const std::uint8_t> file)
{
    auto result = readRastateLayout(file);
    auto* layout = std::get_if<RastateLayout>(&result);
    if (layout == nullptr) {
        if (auto* refused = std::get_if<Refused>(&result)) return std::move(*refused);
        return std::get<Corrupt>(std::move(result));
    }
    const auto mem = file.subspan(layout->memOffset, layout->memLength);
    return RastateContent{std::move(layout->framing), Bytes(mem.begin(), mem.end())};
}

// The seven letters before the version byte are not compared here; looksLikeRastate does that.
Outcome<RastateLayout> readRastateLayout(std::span<const std::uint8_t> file)
{
    if (file.size() < kHeaderSize) return Corrupt{"the RetroArch save state ends inside its header"};
    if (file[7] != kContainerVersion) {
        return Refused{"a RetroArch save state of container version " + std::to_string(file[7])};
    }

    RastateLayout content;
    bool memFound = false;
    std::size_t at = kHeaderSize;
    for (;;) {
        // The position only moves past bytes already checked to exist, so this subtraction cannot
        // wrap.
        if (file.size() - at < kBlockHeaderSize) {
            return Corrupt{at == file.size() ? "the RetroArch save state has no END block"
                                             : "the RetroArch save state ends inside a block header"};
        }
        const std::string_view id = idOf(file, at);
        const std::uint32_t length = readU32LittleEndian(file, at + 4);
        const std::size_t room = file.size() - at - kBlockHeaderSize;
        // The plain length is tested first because padding could wrap: where size_t has 32 bits,
        // 0xFFFFFFFF would round up to 0 and pass. The padding itself must be in the file too,
        // even for the last block.
        if (length > room || padded(length) > room) {
            return Corrupt{"the RetroArch block " + shownId(id) + " runs past the end of the file"};
        }
        const std::size_t span = padded(length);
        if (id == "MEM ") {
            if (memFound) return Corrupt{"the RetroArch save state has two MEM blocks"};
            memFound = true;
            // With blocks A, MEM, END in the file, memIndex is 1 and the kept blocks are A and
            // END.
            content.framing.memIndex = content.framing.blocks.size();
            content.memOffset = at + kBlockHeaderSize;
            content.memLength = length;
        } else {
            const auto begin = file.begin() + static_cast<std::ptrdiff_t>(at);
            // Header, value and padding are copied together, so a block with an unknown id comes
            // back unchanged.
            content.framing.blocks.emplace_back(begin, begin + static_cast<std::ptrdiff_t>(kBlockHeaderSize + span));
        }
        at += kBlockHeaderSize + span;
        // END has been kept like any other block by now, so writing needs no special case for it,
        // and the tail starts right behind it.
        if (id == "END ") break;
    }
    if (!memFound) return Corrupt{"the RetroArch save state has no MEM block"};
    content.framing.tail.assign(file.begin() + static_cast<std::ptrdiff_t>(at), file.end());
    return content;
}

// Whether the file is what encodeRastate would write for this framing and some core data of
// memLength bytes at memOffset. The core data's own bytes are not compared.
bool holdsRastate(const RastateFraming& framing, std::span<const std::uint8_t> file, std::size_t memOffset,
                  std::size_t memLength)
{
    if (memLength > UINT32_MAX || framing.memIndex > framing.blocks.size()) return false;
    std::size_t at = 0;
    // Matches the bytes at the current position and moves past them only on success; the length is
    // tested first so that the comparison stays inside the file.
    const auto next = [&](std::span<const std::uint8_t> bytes) {
        if (file.size() - at < bytes.size() || !std::equal(bytes.begin(), bytes.end(), file.begin() + at)) return false;
        at += bytes.size();
        return true;
    };
    const std::uint8_t header[] = {'R', 'A', 'S', 'T', 'A', 'T', 'E', kContainerVersion};
    if (!next(header)) return false;
    // One round more than there are blocks, so that MEM can also come after the last of them.
    for (std::size_t i = 0; i <= framing.blocks.size(); ++i) {
        if (i == framing.memIndex) {
            Bytes memHeader{'M', 'E', 'M', ' '};
            appendU32LittleEndian(memHeader, static_cast<std::uint32_t>(memLength));
            if (!next(memHeader) || at != memOffset) return false;
            const std::size_t padding = padded(memLength) - memLength;
            if (file.size() - at < memLength + padding) return false;
            at += memLength;
            // encodeRastate pads with zeros, so a file padded with anything else would differ from
            // its output.
            if (!std::all_of(file.begin() + at, file.begin() + at + padding, [](std::uint8_t b) { return b == 0; }))
                return false;
            at += padding;
        }
        if (i < framing.blocks.size() && !next(framing.blocks[i])) return false;
    }
    return next(framing.tail) && at == file.size();
}

std::optional<Bytes> encodeRastate(const RastateFraming& framing, std::span<const std::uint8_t> mem)
{
    // The block's length field is a u32, and a memIndex past the last block would leave MEM out of
    // the file altogether.
    if (mem.size() > UINT32_MAX || framing.memIndex > framing.blocks.size()) return std::nullopt;
    Bytes out{'R', 'A', 'S', 'T', 'A', 'T', 'E', kContainerVersion};
    // The exact final size, so the appends below need no further allocation.
    std::size_t size = out.size() + kBlockHeaderSize + padded(mem.size()) + framing.tail.size();
    for (const Bytes& block : framing.blocks) size += block.size();
    out.reserve(size);
    for (std::size_t i = 0; i <= framing.blocks.size(); ++i) {
        if (i == framing.memIndex) {
            out.insert(out.end(), {'M', 'E', 'M', ' '});
            appendU32LittleEndian(out, static_cast<std::uint32_t>(mem.size()));
            out.insert(out.end(), mem.begin(), mem.end());
            // The length field holds the unpadded size: 13 bytes of core data are written with
            // length 13 and followed by 3 zeros.
            out.resize(out.size() + padded(mem.size()) - mem.size(), 0);
        }
        if (i < framing.blocks.size()) out.insert(out.end(), framing.blocks[i].begin(), framing.blocks[i].end());
    }
    out.insert(out.end(), framing.tail.begin(), framing.tail.end());
    return out;
}

}  // namespace quillmoor::formats
