/*
 * Inflates or deflates one zlib or gzip stream between memory buffers, appending to what the
 * output already holds. Both directions run the same kind of loop: offer zlib a piece of input and
 * of output space, measure by the change in avail_in and avail_out what it used, and go on until
 * it reports an end or an error. The output is then cut to the bytes that count.
 */
#include "formats/ZlibStreams.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace quillmoor::formats {

namespace {

// zlib takes 16 added to the window size as a request for the gzip wrapper: 15 + 16 = 31.
int windowBits(ZlibWrapper wrapper) { return wrapper == ZlibWrapper::Gzip ? MAX_WBITS + 16 : MAX_WBITS; }

// zlib counts in uInt: feed larger spans a piece at a time.
uInt piece(std::size_t remaining) { return static_cast<uInt>(std::min<std::size_t>(remaining, UINT_MAX)); }

template <class Vector>
InflateReport inflateOnto(std::span<const std::uint8_t> input, ZlibWrapper wrapper, std::size_t limit,
                          std::size_t expected, Vector& out)
{
    using Status = InflateReport::Status;
    z_stream stream{};
    if (inflateInit2(&stream, windowBits(wrapper)) != Z_OK) return {Status::Damaged, 0, "zlib could not start"};

    const std::size_t start = out.size();
    // One byte past the limit tells a stream that is too large from one that
    // fills the limit exactly.
    const std::size_t room = limit + 1;
    // The byte beyond expected lets a correct estimate finish without growing. With a limit of
    // 10000 and an expected size of 0, the capacity can go from 4096 to 8192 and then to 10001.
    std::size_t capacity = std::min(room, std::max<std::size_t>(expected + 1, 4096));
    out.resize(start + capacity);
    std::size_t produced = 0;
    std::size_t consumed = 0;
    InflateReport report{Status::Damaged, 0, {}};

    for (;;) {
        if (produced == capacity) {
            if (capacity == room) {
                report.status = Status::TooLarge;
                break;
            }
            capacity = std::min(room, capacity * 2);
            out.resize(start + capacity);
        }
        // The pointers are set again each round because resize may have moved the output. The cast
        // is needed for zlib's non-const next_in; inflate does not write to the input.
        stream.next_in = const_cast<Bytef*>(input.data() + consumed);
        stream.avail_in = piece(input.size() - consumed);
        stream.next_out = out.data() + start + produced;
        stream.avail_out = piece(capacity - produced);
        const uInt inBefore = stream.avail_in;
        const uInt outBefore = stream.avail_out;
        const int result = inflate(&stream, Z_NO_FLUSH);
        consumed += inBefore - stream.avail_in;
        produced += outBefore - stream.avail_out;

        if (result == Z_STREAM_END) {
            report.status = produced > limit ? Status::TooLarge : Status::Complete;
            report.consumed = consumed;
            break;
        }
        if (result == Z_OK) continue;
        // Z_BUF_ERROR means that no progress was possible. A stream cut short can first return
        // Z_OK for its last bytes and then arrive here on the next round, with no input left.
        if (result == Z_BUF_ERROR) {
            if (consumed == input.size()) {
                report.status = Status::Truncated;
                break;
            }
            continue;  // the output was full: grow it
        }
        // Other results, such as a data error, a needed preset dictionary or a lack of memory,
        // also end as Damaged.
        report.status = Status::Damaged;
        if (stream.msg != nullptr) report.detail = stream.msg;
        break;
    }
    inflateEnd(&stream);
    // A Complete stream fits within the limit; a failed one leaves what it
    // made, which the caller drops.
    out.resize(start + std::min(produced, limit));
    return report;
}

}  // namespace

InflateReport inflateStream(std::span<const std::uint8_t> input, ZlibWrapper wrapper, std::size_t limit,
                            std::size_t expected, std::vector<std::uint8_t>& out)
{
    return inflateOnto(input, wrapper, limit, expected, out);
}

InflateReport inflateStream(std::span<const std::uint8_t> input, ZlibWrapper wrapper, std::size_t limit,
                            std::size_t expected, Buffer& out)
{
    return inflateOnto(input, wrapper, limit, expected, out);
}

bool deflateOnto(std::span<const std::uint8_t> input, ZlibWrapper wrapper, std::vector<std::uint8_t>& out)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits(wrapper), 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    const std::size_t start = out.size();
    out.resize(start + deflateBound(&stream, static_cast<uLong>(input.size())));
    std::size_t consumed = 0;
    std::size_t produced = start;
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_in = const_cast<Bytef*>(input.data() + consumed);
        stream.avail_in = piece(input.size() - consumed);
        stream.next_out = out.data() + produced;
        stream.avail_out = piece(out.size() - produced);
        const uInt inBefore = stream.avail_in;
        const uInt outBefore = stream.avail_out;
        // Z_FINISH tells zlib that no input follows, so it goes with the last piece. Empty input
        // is its own last piece and still gives a valid, empty stream.
        const bool last = consumed + inBefore == input.size();
        result = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
        consumed += inBefore - stream.avail_in;
        produced += outBefore - stream.avail_out;
        if (result == Z_BUF_ERROR && produced == out.size()) {
            out.resize(out.size() * 2 + 64);  // past zlib's own bound: never seen, but not fatal
            result = Z_OK;
        }
    }
    deflateEnd(&stream);
    // On failure the cut goes back to start, so that what the caller already had remains and no
    // partial stream does.
    out.resize(result == Z_STREAM_END ? produced : start);
    return result == Z_STREAM_END;
}

std::optional<std::vector<std::uint8_t>> deflateStream(std::span<const std::uint8_t> input, ZlibWrapper wrapper)
{
    std::vector<std::uint8_t> out;
    if (!deflateOnto(input, wrapper, out)) return std::nullopt;
    return out;
}

}  // namespace quillmoor::formats
