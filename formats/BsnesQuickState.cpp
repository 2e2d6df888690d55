/*
 * Reads and writes the bsnes quick state: a 12-byte header of signature, body size and preview
 * size, then the RLE body and the preview, stored as it is. decodeBsnesQuickState splits the file
 * and hands the body to decodeRle; encodeBsnesQuickState does the reverse with encodeRle. The RLE
 * body opens with its decoded size in 8 bytes, followed by control bytes: below 128 they announce
 * literals, from 128 up a repeated byte. Damaged input comes back as Corrupt with a reason.
 */
#include "formats/BsnesQuickState.h"

#include "formats/ByteOrder.h"
#include "formats/Limits.h"

namespace quillmoor::formats {

namespace {

constexpr std::size_t kHeader = 12;
// A run repeats a byte at least this many times.
constexpr std::size_t kMinimumRun = 4;

}  // namespace

bool looksLikeBsnesQuickState(std::span<const std::uint8_t> file)
{
    // The length is tested first so that the read stays inside the file; a shorter file is simply
    // not a match.
    return file.size() >= 4 && readU32LittleEndian(file, 0) == kBsnesQuickStateSignature;
}

Outcome<Bytes> decodeRle(std::span<const std::uint8_t> input)
{
    // Later arithmetic relies on this: input.size() - 8 would wrap around on a shorter body.
    if (input.size() < 8) return Corrupt{"the RLE body ends before its size"};
    const std::uint64_t size = readU64LittleEndian(input, 0);
    if (size > kMaxDecodedSize) {
        return Corrupt{"the RLE body declares " + std::to_string(size) + " bytes, more than a save state holds"};
    }
    // Every control byte brings at most 128 bytes, so a body declaring more
    // than its input can make is cut short; say so before allocating.
    if (size > (input.size() - 8) * 128) return Corrupt{"the RLE body ends before its data"};
    Bytes out;
    out.reserve(static_cast<std::size_t>(size));
    std::size_t at = 8;
    while (out.size() < size) {
        if (at >= input.size()) return Corrupt{"the RLE body ends before its data"};
        const std::uint8_t control = input[at++];
        if (control < 128) {
            // Control 0 copies one byte, 127 copies 128.
            const std::size_t count = std::size_t{control} + 1;
            if (at + count > input.size()) return Corrupt{"the RLE body ends before its data"};
            if (out.size() + count > size) return Corrupt{"the RLE body runs past its size"};
            out.insert(out.end(), input.begin() + static_cast<std::ptrdiff_t>(at),
                       input.begin() + static_cast<std::ptrdiff_t>(at + count));
            at += count;
        } else {
            // Control 128 repeats the next byte 4 times, 255 repeats it 131 times.
            const std::size_t count = std::size_t{control & 127u} + kMinimumRun;
            if (at >= input.size()) return Corrupt{"the RLE body ends before its data"};
            if (out.size() + count > size) return Corrupt{"the RLE body runs past its size"};
            out.insert(out.end(), count, input[at++]);
        }
    }
    if (at != input.size()) return Corrupt{"the RLE body has bytes after its data"};
    return out;
}

Bytes encodeRle(std::span<const std::uint8_t> input)
{
    // As bsnes encodes: literals gather until a run of at least four equal
    // bytes starts (or 128 are waiting), runs take up to 131 bytes.
    Bytes out;
    appendU64LittleEndian(out, input.size());
    // base marks the first byte not yet written, skip the number of literals waiting from there
    // on.
    std::size_t base = 0;
    std::size_t skip = 0;
    // Needs skip from 1 to 128: with 0 the control byte would wrap to 255 and be read as a run.
    const auto flush = [&] {
        out.push_back(static_cast<std::uint8_t>(skip - 1));
        out.insert(out.end(), input.begin() + static_cast<std::ptrdiff_t>(base),
                   input.begin() + static_cast<std::ptrdiff_t>(base + skip));
        base += skip;
        skip = 0;
    };
    while (base + skip < input.size()) {
        std::size_t same = 1;
        for (std::size_t at = base + skip + 1; at < input.size(); ++at) {
            if (input[at] != input[base + skip]) break;
            if (++same == 127 + kMinimumRun) break;
        }
        if (same < kMinimumRun) {
            if (++skip == 128) flush();
        } else {
            if (skip > 0) flush();
            // After the flush base stands at the run's first byte. A run of 6 is written as 130,
            // then the byte.
            out.push_back(static_cast<std::uint8_t>(128 | (same - kMinimumRun)));
            out.push_back(input[base]);
            base += same;
        }
    }
    if (skip > 0) flush();
    return out;
}

Outcome<BsnesQuickContent> decodeBsnesQuickState(std::span<const std::uint8_t> file)
{
    if (file.size() < kHeader) return Corrupt{"the bsnes quick state ends inside its header"};
    const std::uint64_t bodySize = readU32LittleEndian(file, 4);
    const std::uint64_t previewSize = readU32LittleEndian(file, 8);
    // Summed in 64 bits, so two large 32-bit sizes cannot wrap to a matching total. The signature
    // is not compared here.
    if (kHeader + bodySize + previewSize != file.size()) {
        return Corrupt{"the bsnes quick state's header says " + std::to_string(kHeader + bodySize + previewSize) +
                       " bytes, but the file holds " + std::to_string(file.size())};
    }
    auto body = decodeRle(file.subspan(kHeader, static_cast<std::size_t>(bodySize)));
    if (auto* corrupt = std::get_if<Corrupt>(&body)) return *corrupt;
    const auto preview = file.subspan(kHeader + static_cast<std::size_t>(bodySize));
    return BsnesQuickContent{std::move(std::get<Bytes>(body)), Bytes(preview.begin(), preview.end())};
}

std::optional<Bytes> encodeBsnesQuickState(std::span<const std::uint8_t> body, std::span<const std::uint8_t> preview)
{
    // decodeRle would refuse a body larger than this on reading it back.
    if (body.size() > kMaxDecodedSize || preview.size() > kMaxDecodedSize) return std::nullopt;
    const Bytes rle = encodeRle(body);
    Bytes out;
    out.reserve(kHeader + rle.size() + preview.size());
    appendU32LittleEndian(out, kBsnesQuickStateSignature);
    appendU32LittleEndian(out, static_cast<std::uint32_t>(rle.size()));
    appendU32LittleEndian(out, static_cast<std::uint32_t>(preview.size()));
    out.insert(out.end(), rle.begin(), rle.end());
    out.insert(out.end(), preview.begin(), preview.end());
    return out;
}

}  // namespace quillmoor::formats
