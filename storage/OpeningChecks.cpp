/*
 * Sorts a file by its first 26 bytes, fetched one at a time through the caller's reader.
 */
#include "storage/OpeningChecks.h"

namespace quillmoor::storage {

bool signatureMatches(std::string_view first21) { return first21 == kSignature; }

bool versionMatches(std::string_view first26)
{
    // The length (21 + 5 = 26) is tested first because substr throws when it starts past the end
    // of a shorter text.
    return first26.size() == kSignature.size() + kVersionSuffix.size() &&
           first26.substr(0, kSignature.size()) == kSignature && first26.substr(kSignature.size()) == kVersionSuffix;
}

namespace {

std::string readText(const ReadByte& readByte, std::uint32_t offset, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (auto byte = readByte(offset + static_cast<std::uint32_t>(i))) text += static_cast<char>(*byte);
    }
    return text;
}

}  // namespace

OpeningOutcome checkOpening(std::uint64_t length, const ReadByte& readByte)
{
    if (length == 0) return OpeningOutcome::Empty;
    std::string text = readText(readByte, kSignatureOffset, kSignature.size());
    if (!signatureMatches(text)) return OpeningOutcome::NotASaveState;
    // One failed byte here leaves 25 characters, so the outcome is OtherVersion; one failed in the
    // signature gives NotASaveState.
    text += readText(readByte, kVersionOffset, kVersionSuffix.size());
    return versionMatches(text) ? OpeningOutcome::Valid : OpeningOutcome::OtherVersion;
}

}  // namespace quillmoor::storage
