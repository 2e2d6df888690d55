#pragma once

// The standalone bsnes program's quick state (".bst"): a 12-byte header (the
// signature 0x5A220000, the RLE body's size and the RLE preview's size, each
// u32 LE), the serialized state RLE-encoded, then the 256x240 preview
// RLE-encoded in 16-bit words. The body holds a "BST1" state.
//
// The RLE: the decoded size as u64 LE, then runs. A control byte c below 128
// is followed by c + 1 literal bytes; from 128 up, by one byte repeated
// (c & 127) + 4 times.

#include "formats/Outcome.h"

#include <cstdint>
#include <optional>
#include <span>

namespace quillmoor::formats {

inline constexpr std::uint32_t kBsnesQuickStateSignature = 0x5A220000;

struct BsnesQuickContent {
    Bytes body;     // the decoded state
    Bytes preview;  // the preview as the file holds it, RLE and all
};

// Starts with the signature.
bool looksLikeBsnesQuickState(std::span<const std::uint8_t> file);

// Corrupt when the sizes do not add up to the file's length, or the body's
// RLE ends early, runs past its size or declares more than kMaxDecodedSize.
Outcome<BsnesQuickContent> decodeBsnesQuickState(std::span<const std::uint8_t> file);

// The body RLE-encoded as bsnes encodes it, behind the header, with the
// preview as it was; nothing when the body is past kMaxDecodedSize.
std::optional<Bytes> encodeBsnesQuickState(std::span<const std::uint8_t> body, std::span<const std::uint8_t> preview);

// The byte-wide RLE on its own, for the body.
Outcome<Bytes> decodeRle(std::span<const std::uint8_t> input);
Bytes encodeRle(std::span<const std::uint8_t> input);

}  // namespace quillmoor::formats
