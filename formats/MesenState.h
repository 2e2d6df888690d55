#pragma once

// Mesen2's save state (".mss"): "MSS", the emulator's version, the file
// format's version and the console type (u32 LE each; format versions up to
// 3 carry a 40-byte SHA-1 next), the last frame (its size, width, height and
// scale, then a zlib stream behind its u32 length), the ROM's name behind its
// u32 length, then the body: a flag (1 compressed), and when compressed the
// raw and compressed sizes (u32 LE) and one zlib stream; uncompressed, the
// rest of the file. The body is a run of records: a NUL-terminated key of
// printable characters, a u32 LE length and the value. The SNES work memory
// is the record "memoryManager.workRam" of 131072 bytes.

#include "formats/Outcome.h"

#include <cstdint>
#include <optional>
#include <span>

namespace quillmoor::formats {

struct MesenFraming {
    // Everything before the body's flag, byte for byte: header, frame, name.
    Bytes header;
    bool compressed = true;
    // What follows the compressed stream, kept as it is.
    Bytes tail;
    bool operator==(const MesenFraming&) const = default;
};

struct MesenContent {
    MesenFraming framing;
    Bytes body;              // the records, inflated
    std::size_t wramOffset;  // of the work memory record's value, in `body`
    std::uint32_t formatVersion;
};

// Starts with "MSS".
bool looksLikeMesenState(std::span<const std::uint8_t> file);

// Refused for another console's state, a format version before 3, or a body
// without the work memory record; Corrupt for a header or record that runs
// past the end, a body that does not inflate to its stated size, a bad key,
// or the record twice.
Outcome<MesenContent> decodeMesenState(std::span<const std::uint8_t> file);

// The framing around `body`, deflated when it was, with both sizes anew.
std::optional<Bytes> encodeMesenState(const MesenFraming& framing, std::span<const std::uint8_t> body);

}  // namespace quillmoor::formats
