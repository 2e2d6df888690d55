#pragma once

#include <cstdint>

namespace quillmoor::character {

// 0x01 and 0x81 both mean learned; the editor writes 0x01 or 0x00.
constexpr bool techniqueLearned(std::uint8_t byte) { return byte == 0x01 || byte == 0x81; }
constexpr std::uint8_t techniqueByte(bool learned) { return learned ? 0x01 : 0x00; }

}  // namespace quillmoor::character
