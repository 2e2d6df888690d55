#pragma once

#include <cstdint>

namespace quillmoor::character {

struct EquipmentBytes {
    std::uint8_t codeByte = 0;
    std::uint8_t bankFlag = 0;
    friend bool operator==(const EquipmentBytes&, const EquipmentBytes&) = default;
};

// Bank flag 0 gives the first section, 1 the second; any other flag shows as
// item code 0.
constexpr int equipmentItemCode(EquipmentBytes bytes)
{
    switch (bytes.bankFlag) {
    case 0: return bytes.codeByte;
    case 1: return bytes.codeByte + 256;
    default: return 0;
    }
}

// itemCode runs from 0 to 511
constexpr EquipmentBytes equipmentBytesOf(int itemCode)
{
    return itemCode < 256 ? EquipmentBytes{static_cast<std::uint8_t>(itemCode), 0}
                          : EquipmentBytes{static_cast<std::uint8_t>(itemCode - 256), 1};
}

}  // namespace quillmoor::character
