/*
 * Unpacks a gzip file into a Buffer under the decoder's size cap, and packs bytes back into one
 * member. The deflate work itself goes to inflateStream and deflateStream; the code here checks
 * the fixed fields first and turns each way inflating can fail into a Corrupt reason. decodeGzip
 * does not test the magic, so looksLikeGzip has to come first.
 */
#include "formats/Gzip.h"

#include "formats/ByteOrder.h"
#include "formats/Limits.h"
#include "formats/ZlibStreams.h"

#include <algorithm>

namespace quillmoor::formats {

namespace {

constexpr std::size_t kHeaderSize = 10;
constexpr std::size_t kTrailerSize = 8;
constexpr std::uint8_t kDeflateMethod = 8;

}  // namespace

bool looksLikeGzip(std::span<const std::uint8_t> file)
{
    return file.size() >= 2 && file[0] == 0x1F && file[1] == 0x8B;
}

Outcome<Buffer> decodeGzip(std::span<const std::uint8_t> file)
{
    // Header and trailer together need 18 bytes; passing this check is what makes file[2] and the
    // last four bytes readable.
    if (file.size() < kHeaderSize + kTrailerSize) return Corrupt{"the gzip data ends inside its header"};
    if (file[2] != kDeflateMethod) return Corrupt{"the gzip data uses an unknown compression method"};

    // The trailer's length (modulo 2^32) only sizes the first allocation,
    // within what the member could inflate to; zlib checks it.
    const std::size_t hint = static_cast<std::size_t>(
        std::min<std::uint64_t>(readU32LittleEndian(file, file.size() - 4), file.size() * kMaxDeflateRatio));
    // A 1000-byte file gives a hint of at most 1,032,000, whatever length its last four bytes
    // declare.
    Buffer data;
    const InflateReport report = inflateStream(file, ZlibWrapper::Gzip, kMaxDecodedSize, hint, data);
    switch (report.status) {
    case InflateReport::Status::Complete: break;
    case InflateReport::Status::TooLarge:
        return Corrupt{"the gzip data inflates to more than " + std::to_string(kMaxDecodedSize >> 20) + " MiB"};
    case InflateReport::Status::Truncated: return Corrupt{"the gzip data ends before its compressed stream does"};
    case InflateReport::Status::Damaged:
        return Corrupt{"the gzip data is damaged" + (report.detail.empty() ? "" : " (" + report.detail + ")")};
    }
    // encodeGzip has no place for bytes behind the member, so accepting them here would lose them
    // on writing.
    if (report.consumed != file.size()) {
        return Corrupt{std::to_string(file.size() - report.consumed) + " bytes follow the end of the gzip data"};
    }
    return data;
}

std::optional<Bytes> encodeGzip(std::span<const std::uint8_t> data) { return deflateStream(data, ZlibWrapper::Gzip); }

}  // namespace quillmoor::formats
