#pragma once

// Gzip, as standalone Snes9x writes its snapshots through gzopen(..., "wb"):
// one member around the whole snapshot stream.

#include "formats/Buffer.h"
#include "formats/Outcome.h"

#include <cstdint>
#include <optional>
#include <span>

namespace quillmoor::formats {

// Starts with the gzip magic (1F 8B).
bool looksLikeGzip(std::span<const std::uint8_t> file);

// The member's data. Corrupt when the member is damaged or truncated, inflates
// past kMaxDecodedSize, or is followed by anything.
Outcome<Buffer> decodeGzip(std::span<const std::uint8_t> file);

// One member with the header zlib writes for gzopen(..., "wb").
std::optional<Bytes> encodeGzip(std::span<const std::uint8_t> data);

}  // namespace quillmoor::formats
