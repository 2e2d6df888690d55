#pragma once

// Small text helpers the commands share.

#include <cstdint>
#include <string>
#include <vector>

namespace quillmoor::cli {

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

}  // namespace quillmoor::cli
