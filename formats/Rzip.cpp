/*
 * Turns a chunked zlib container into one run of bytes and back. Decoding checks the header's
 * sizes against the caps and the file's length before it reserves memory, then inflates the chunks
 * in order onto one buffer and accepts a chunk only when it fills its share exactly. The encoders
 * share one loop, encodeChunks, and differ in the test that tells it which chunks may be copied,
 * still compressed, from a previous file. That copying relies on compressedChunks finding the
 * previous chunks at the same indexes, so it needs the same chunk size and total size.
 */
#include "formats/Rzip.h"

#include "formats/ByteOrder.h"
#include "formats/Limits.h"
#include "formats/ZlibStreams.h"

#include <algorithm>
#include <vector>

namespace quillmoor::formats {

namespace {

constexpr std::size_t kHeaderSize = 20;
constexpr std::size_t kChunkHeaderSize = 4;
constexpr std::uint8_t kFormatVersion = 1;
// The smallest zlib stream: two header bytes, an empty final block, the checksum.
constexpr std::size_t kSmallestZlibStream = 8;

// Chunks are counted from 0 in the loops but from 1 in messages.
std::string chunkWords(std::uint64_t index) { return "the rzip chunk " + std::to_string(index + 1); }

}  // namespace

bool looksLikeRzip(std::span<const std::uint8_t> file) { return startsWith(file, "#RZIPv"); }

Outcome<RzipContent> decodeRzip(std::span<const std::uint8_t> file)
{
    // This comes first because the reads below, up to offset 19, rely on the whole header being
    // there. The six letters before the version are not compared here, so the caller asks
    // looksLikeRzip first.
    if (file.size() < kHeaderSize) return Corrupt{"the rzip data ends inside its header"};
    if (file[6] != kFormatVersion) return Refused{"an rzip file of format version " + std::to_string(file[6])};
    if (file[7] != '#') return Corrupt{"the rzip header is damaged"};

    const std::uint32_t chunkSize = readU32LittleEndian(file, 8);
    const std::uint64_t total = readU64LittleEndian(file, 12);
    if (chunkSize == 0) return Corrupt{"the rzip header declares chunks of 0 bytes"};
    if (total == 0) return Corrupt{"the rzip header declares no data"};
    // With the total capped, the rounding sum below cannot wrap around 64 bits.
    if (total > kMaxDecodedSize) {
        return Corrupt{"the rzip header declares " + std::to_string(total) + " bytes, more than " +
                       std::to_string(kMaxDecodedSize >> 20) + " MiB"};
    }
    // A short file that declares a huge size is turned away here, before the reserve below asks
    // for that much memory.
    if (total > (file.size() - kHeaderSize) * kMaxDeflateRatio) {
        return Corrupt{"the rzip header declares " + std::to_string(total) + " bytes, more than its " +
                       std::to_string(file.size() - kHeaderSize) + " bytes of chunks can hold"};
    }
    // Rounds up, so that a partial last chunk counts: 300000 bytes in chunks of 131072 give 431071
    // / 131072 = 3 chunks, the last one holding 37856 bytes.
    const std::uint64_t chunks = (total + chunkSize - 1) / chunkSize;
    // A chunk takes at least 4 + 8 = 12 bytes, so 120 bytes after the header have room for 10
    // chunks at most.
    const std::uint64_t fitting = (file.size() - kHeaderSize) / (kChunkHeaderSize + kSmallestZlibStream);
    if (chunks > kMaxRzipChunks) {
        return Corrupt{"the rzip header declares " + std::to_string(chunks) + " chunks, more than " +
                       std::to_string(kMaxRzipChunks)};
    }
    if (chunks > fitting) {
        return Corrupt{"the rzip header declares " + std::to_string(chunks) + " chunks, but the file has room for " +
                       std::to_string(fitting)};
    }

    RzipContent content;
    content.chunkSize = chunkSize;
    // One byte more than the data: the last chunk's inflate asks for room
    // to tell a chunk that says too much from one that fills its share.
    content.data.reserve(static_cast<std::size_t>(total) + 1);
    // `at` never passes file.size(): it moves only over bytes already checked to be there, which
    // keeps the unsigned subtractions below from wrapping.
    std::size_t at = kHeaderSize;
    for (std::uint64_t chunk = 0; chunk < chunks; ++chunk) {
        if (file.size() - at < kChunkHeaderSize) return Corrupt{chunkWords(chunk) + " ends inside its length"};
        const std::uint32_t compressed = readU32LittleEndian(file, at);
        at += kChunkHeaderSize;
        if (compressed == 0) return Corrupt{chunkWords(chunk) + " is empty"};
        if (compressed > file.size() - at) return Corrupt{chunkWords(chunk) + " runs past the end of the file"};

        // Earlier chunks each added exactly their share, so total minus the buffer's size is what
        // is still owed; the last chunk gets that remainder when it is below chunkSize.
        const std::size_t share =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunkSize, total - content.data.size()));
        const std::size_t before = content.data.size();
        const InflateReport report =
            inflateStream(file.subspan(at, compressed), ZlibWrapper::Zlib, share, share, content.data);
        switch (report.status) {
        case InflateReport::Status::Complete: break;
        case InflateReport::Status::TooLarge:
            return Corrupt{chunkWords(chunk) + " inflates to more than its " + std::to_string(share) + " bytes"};
        case InflateReport::Status::Truncated:
            return Corrupt{chunkWords(chunk) + " ends before its compressed stream does"};
        case InflateReport::Status::Damaged:
            return Corrupt{chunkWords(chunk) + " is damaged" +
                           (report.detail.empty() ? "" : " (" + report.detail + ")")};
        }
        // A stream can be complete and still too short. Letting it pass would move the data of the
        // chunks after it to wrong offsets.
        if (content.data.size() - before != share) {
            return Corrupt{chunkWords(chunk) + " inflates to " + std::to_string(content.data.size() - before) +
                           " bytes, not " + std::to_string(share)};
        }
        // The declared length must be the stream's own length; a valid stream with padding behind
        // it is refused.
        if (report.consumed != compressed) {
            return Corrupt{chunkWords(chunk) + " has " + std::to_string(compressed - report.consumed) +
                           " bytes after its compressed stream"};
        }
        at += compressed;
    }
    if (at != file.size()) {
        return Corrupt{std::to_string(file.size() - at) + " bytes follow the last rzip chunk"};
    }
    return content;
}

namespace {

// Where each chunk's compressed stream lies in a well-formed rzip file of
// `chunkSize` chunks and `total` bytes; empty when the file is not one.
std::vector<std::span<const std::uint8_t>> compressedChunks(std::span<const std::uint8_t> file, std::uint32_t chunkSize,
                                                            std::uint64_t total)
{
    // The size test stands first because the two reads need the header's 20 bytes. An empty result
    // is no failure to the encoders: they then deflate all chunks.
    if (file.size() < kHeaderSize || !looksLikeRzip(file) || readU32LittleEndian(file, 8) != chunkSize ||
        readU64LittleEndian(file, 12) != total) {
        return {};
    }
    std::vector<std::span<const std::uint8_t>> chunks;
    std::size_t at = kHeaderSize;
    for (std::uint64_t done = 0; done < total; done += chunkSize) {
        if (file.size() - at < kChunkHeaderSize) return {};
        const std::uint32_t compressed = readU32LittleEndian(file, at);
        at += kChunkHeaderSize;
        if (compressed > file.size() - at) return {};
        // These are views into `file`, not copies, so the previous file must stay alive until
        // encodeChunks has returned.
        chunks.push_back(file.subspan(at, compressed));
        at += compressed;
    }
    return chunks;
}

// `unchanged(at, share)` tells whether the chunk of `share` bytes at `at`
// holds what the previous file's chunk of that index decodes to.
template <typename Unchanged>
std::optional<Bytes> encodeChunks(std::span<const std::uint8_t> data, std::uint32_t chunkSize,
                                  const std::vector<std::span<const std::uint8_t>>& previousChunks,
                                  std::size_t previousSize, Unchanged unchanged)
{
    // A chunk size of 0 would also keep the loop below from ever advancing.
    if (data.empty() || chunkSize == 0) return std::nullopt;
    Bytes out{'#', 'R', 'Z', 'I', 'P', 'v', kFormatVersion, '#'};
    // The previous file's size and room to deflate a chunk into, so that
    // the output is not moved as it grows.
    const std::size_t largestChunk = std::min<std::size_t>(chunkSize, data.size());
    // For a chunk of 131072 bytes this is 131072 + 16384 + 64 = 147520. It only sizes the
    // reservation; a wrong guess costs a move, not correctness.
    const std::size_t deflateRoom = largestChunk + largestChunk / 8 + 64;
    out.reserve(kHeaderSize + (previousSize != 0 ? previousSize : data.size() / 4) + deflateRoom);
    appendU32LittleEndian(out, chunkSize);
    appendU64LittleEndian(out, data.size());
    for (std::size_t at = 0, index = 0; at < data.size(); at += chunkSize, ++index) {
        const std::size_t share = std::min<std::size_t>(chunkSize, data.size() - at);
        // The index is tested first, so `unchanged` is not called for a chunk the previous file
        // does not have, nor at all when the list is empty.
        if (index < previousChunks.size() && unchanged(at, share)) {
            appendU32LittleEndian(out, static_cast<std::uint32_t>(previousChunks[index].size()));
            out.insert(out.end(), previousChunks[index].begin(), previousChunks[index].end());
            continue;
        }
        // The compressed length is known only after deflating, so four zero bytes hold its place.
        // The place is kept as an index because `out` may move while it grows.
        const std::size_t lengthAt = out.size();
        appendU32LittleEndian(out, 0);
        if (!deflateOnto(data.subspan(at, share), ZlibWrapper::Zlib, out)) return std::nullopt;
        const std::size_t compressed = out.size() - lengthAt - kChunkHeaderSize;
        if (compressed > UINT32_MAX) return std::nullopt;
        // Writes the length over the placeholder, lowest byte first: 300 becomes 2C 01 00 00.
        for (int i = 0; i < 4; ++i) out[lengthAt + i] = static_cast<std::uint8_t>(compressed >> (8 * i));
    }
    return out;
}

}  // namespace

std::optional<Bytes> encodeRzip(std::span<const std::uint8_t> data, std::uint32_t chunkSize)
{
    // With no previous chunks the test is never reached, and each chunk is deflated.
    return encodeChunks(data, chunkSize, {}, 0, [](std::size_t, std::size_t) { return false; });
}

std::optional<Bytes> encodeRzip(std::span<const std::uint8_t> data, std::uint32_t chunkSize,
                                std::span<const std::uint8_t> previousData, std::span<const std::uint8_t> previousFile)
{
    // Chunks line up only over data of the same size.
    if (previousData.size() != data.size()) return encodeRzip(data, chunkSize);
    // That previousFile really decodes to previousData is taken on the caller's word. With a
    // mismatched pair, kept chunks would carry data other than `data`.
    return encodeChunks(data, chunkSize, compressedChunks(previousFile, chunkSize, previousData.size()),
                        previousFile.size(), [&](std::size_t at, std::size_t share) {
                            return sameBytes(data.subspan(at, share), previousData.subspan(at, share));
                        });
}

std::optional<Bytes> encodeRzipEdited(std::span<const std::uint8_t> data, std::uint32_t chunkSize,
                                      std::span<const std::size_t> changed, std::span<const std::uint8_t> previousFile)
{
    if (chunkSize == 0) return std::nullopt;
    // One flag per chunk, rounded up as in decoding. With 300000 bytes in chunks of 131072, a
    // change at offset 200000 sets flag 1, so chunks 0 and 2 can be kept.
    std::vector<bool> touched((data.size() + chunkSize - 1) / chunkSize, false);
    for (const std::size_t at : changed) {
        // Offsets past the data are ignored, which also keeps the index within `touched`.
        if (at < data.size()) touched[at / chunkSize] = true;
    }
    // Nothing is compared here, so an edited offset left out of `changed` would leave its chunk
    // with the old bytes in the result.
    return encodeChunks(data, chunkSize, compressedChunks(previousFile, chunkSize, data.size()), previousFile.size(),
                        [&](std::size_t at, std::size_t) { return !touched[at / chunkSize]; });
}

}  // namespace quillmoor::formats
