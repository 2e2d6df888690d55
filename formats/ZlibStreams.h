#pragma once

// One zlib stream in memory, inflated or deflated whole. The gzip and rzip
// codecs frame these; zlib does the compression and checks the checksums.

#include "formats/Buffer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillmoor::formats {

// Which wrapper the stream carries.
enum class ZlibWrapper { Zlib, Gzip };

struct InflateReport {
    enum class Status {
        Complete,   // the stream ended within the input
        TooLarge,   // it would inflate to more than the limit
        Truncated,  // the input ended before the stream did
        Damaged,    // zlib found the data or a checksum wrong
    };
    Status status = Status::Damaged;
    std::size_t consumed = 0;  // input bytes the stream took, when Complete
    std::string detail;        // zlib's word on a damaged stream, when it gave one
};

// Inflates the stream at the start of `input` and appends at most `limit`
// bytes to `out`. `expected` only sizes the first allocation.
InflateReport inflateStream(std::span<const std::uint8_t> input, ZlibWrapper wrapper, std::size_t limit,
                            std::size_t expected, std::vector<std::uint8_t>& out);
// The same into memory that is not zeroed before zlib writes it: with an
// honest `expected`, one allocation and one pass.
InflateReport inflateStream(std::span<const std::uint8_t> input, ZlibWrapper wrapper, std::size_t limit,
                            std::size_t expected, Buffer& out);

// Deflates `input` whole at zlib's default level, as gzopen(..., "wb") and
// RetroArch's rzip writer do; nothing when zlib fails (out of memory).
std::optional<std::vector<std::uint8_t>> deflateStream(std::span<const std::uint8_t> input, ZlibWrapper wrapper);
// The same appended to `out`; false (and `out` as it was) when zlib fails.
bool deflateOnto(std::span<const std::uint8_t> input, ZlibWrapper wrapper, std::vector<std::uint8_t>& out);

}  // namespace quillmoor::formats
