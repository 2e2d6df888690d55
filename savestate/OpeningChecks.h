#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmoor {

class SaveStateFile;

// Offsets 0x0000..0x0014 hold the signature, 0x0015..0x0019 the version suffix.
inline constexpr std::string_view kSignature = "ZSNES Save State File";
inline constexpr std::string_view kVersionSuffix = " V0.6";
inline constexpr std::uint32_t kSignatureOffset = 0x0000;
inline constexpr std::uint32_t kVersionOffset = 0x0015;

enum class OpeningOutcome { Empty, NotASaveState, OtherVersion, Valid };

// Signature text (21 characters) and signature plus version (26 characters)
// decide the outcome; a file whose length is 0 is Empty before either is read.
bool signatureMatches(std::string_view first21);
bool versionMatches(std::string_view first26);

// The checks on their own, without questions or messages, for callers that
// are not windows: a failed read counts as a mismatch.
OpeningOutcome checkOpening(SaveStateFile& file);

}  // namespace quillmoor
