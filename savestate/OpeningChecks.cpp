/*
 * Sorts a file by its length and opening text. The first 26 bytes are gathered one at a time; the
 * first 21 decide whether it is a save state, and only then do all 26 decide the version.
 */
#include "savestate/OpeningChecks.h"

#include "savestate/SaveStateFile.h"

namespace quillmoor {

bool signatureMatches(std::string_view first21) { return first21 == kSignature; }

bool versionMatches(std::string_view first26)
{
    return first26.size() == kSignature.size() + kVersionSuffix.size() &&
           first26.substr(0, kSignature.size()) == kSignature && first26.substr(kSignature.size()) == kVersionSuffix;
}

OpeningOutcome checkOpening(SaveStateFile& file)
{
    auto length = file.length();
    if (!length || *length == 0) return OpeningOutcome::Empty;
    std::string text;
    for (std::uint32_t offset = 0; offset < kSignature.size() + kVersionSuffix.size(); ++offset) {
        auto byte = file.readU8(offset);
        if (!byte) return OpeningOutcome::NotASaveState;
        text += static_cast<char>(*byte);
    }
    if (!signatureMatches(std::string_view(text).substr(0, kSignature.size()))) return OpeningOutcome::NotASaveState;
    // Bytes past the end read as 0, so a 21-byte file with just the signature gives OtherVersion.
    return versionMatches(text) ? OpeningOutcome::Valid : OpeningOutcome::OtherVersion;
}

}  // namespace quillmoor
