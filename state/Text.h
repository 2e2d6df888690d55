#pragma once

// Small text helpers the state layer and its front ends share.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::state {

using Bytes = std::vector<std::uint8_t>;

std::string lowerCase(std::string text);

// "B0 04": bytes in file order, two upper-case hexadecimal digits each.
std::string hexBytes(const Bytes& bytes);
// The reverse; nullopt-like empty result with ok=false for anything else.
bool parseHexBytes(const std::string& text, Bytes& bytes);

// "0x7CCE"
std::string hexOffset(std::uint32_t offset);
// "0x03"
std::string hexByte(std::uint8_t byte);

// The text with each control character (a byte below 0x20, and 0x7F) as
// "\xNN", so a file name or a document's key cannot steer the terminal it is
// printed on; line breaks are kept when `keepLineBreaks`.
std::string printable(std::string_view text, bool keepLineBreaks = false);

// "a folder", "a FIFO (named pipe)", ... for a path that exists but is not a
// regular file; empty for a regular file.
std::string kindOfNonRegularFile(const std::filesystem::file_status& status);

}  // namespace quillmoor::state
