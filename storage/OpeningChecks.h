#pragma once

#include "formats/SaveStateFormats.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillmoor::storage {

// Offsets 0x0000..0x0014 hold the signature, 0x0015..0x0019 the version suffix.
inline constexpr std::string_view kSignature = formats::kZsnesSignature;
inline constexpr std::string_view kVersionSuffix = " V0.6";
inline constexpr std::uint32_t kSignatureOffset = 0x0000;
inline constexpr std::uint32_t kVersionOffset = 0x0015;

enum class OpeningOutcome { Empty, NotASaveState, OtherVersion, Valid };

// Signature text (21 characters) and signature plus version (26 characters)
// decide the outcome; a file whose length is 0 is Empty before either is read.
bool signatureMatches(std::string_view first21);
bool versionMatches(std::string_view first26);

// Reads one byte of the file; nullopt for a read that failed.
using ReadByte = std::function<std::optional<std::uint8_t>(std::uint32_t offset)>;

// The opening checks: a file whose length is 0 is Empty; the signature is
// read, and only when it matches is the version read after it. A byte that
// failed to read is left out of the text, which then does not match.
OpeningOutcome checkOpening(std::uint64_t length, const ReadByte& readByte);

}  // namespace quillmoor::storage
