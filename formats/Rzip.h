#pragma once

// RetroArch's rzip: "#RZIPv", format version 1, "#", the chunk size (u32 LE),
// the uncompressed size (u64 LE), then per chunk its compressed length
// (u32 LE) and a zlib stream of chunk-size bytes (the last chunk shorter).

#include "formats/Buffer.h"
#include "formats/Outcome.h"

#include <cstdint>
#include <optional>
#include <span>

namespace quillmoor::formats {

inline constexpr std::uint32_t kRzipDefaultChunkSize = 131072;

struct RzipContent {
    std::uint32_t chunkSize = kRzipDefaultChunkSize;
    Buffer data;
};

// Starts with "#RZIPv".
bool looksLikeRzip(std::span<const std::uint8_t> file);

// Refused for another format version; Corrupt for a bad header, a declared
// size or chunk count over the caps, a chunk that runs past the end or
// inflates to other than its share, or bytes after the last chunk.
Outcome<RzipContent> decodeRzip(std::span<const std::uint8_t> file);

// Nothing when `data` is empty (rzip has no empty form) or `chunkSize` is 0.
std::optional<Bytes> encodeRzip(std::span<const std::uint8_t> data, std::uint32_t chunkSize);

// The same, given `previousFile`, an rzip file that decodes to
// `previousData`: each chunk whose data is the same as there keeps the
// compressed bytes it has there, and only the others are deflated. A
// previous file of another chunk size or size, or one not whole, is not
// used.
std::optional<Bytes> encodeRzip(std::span<const std::uint8_t> data, std::uint32_t chunkSize,
                                std::span<const std::uint8_t> previousData, std::span<const std::uint8_t> previousFile);

// The same for `data` that is what `previousFile` decodes to but for the
// bytes at the offsets `changed` (in any order): the chunks that hold none
// of them keep their compressed bytes, without a comparison (and without a
// copy of the previous data to compare with).
std::optional<Bytes> encodeRzipEdited(std::span<const std::uint8_t> data, std::uint32_t chunkSize,
                                      std::span<const std::size_t> changed, std::span<const std::uint8_t> previousFile);

}  // namespace quillmoor::formats
