#pragma once

// Where the inventory lies in a save state and how a slot's two bytes hold
// an item code and a quantity. The only place that holds an inventory offset.

#include <cstdint>
#include <optional>

namespace quillmoor::items {

inline constexpr int kSlotCount = 512;
inline constexpr int kMaxQuantity = 20;

// Two arrays of 512 bytes, one right after the other: the item bytes of
// slots 1 to 512, then their quantity bytes.
inline constexpr std::uint32_t kItemBytesBase = 0x8BF3;      // + slot number
inline constexpr std::uint32_t kQuantityBytesBase = 0x8DF3;  // + slot number

// slot runs from 1 to 512
constexpr std::uint32_t itemByteOffset(int slot) { return kItemBytesBase + static_cast<std::uint32_t>(slot); }
constexpr std::uint32_t quantityByteOffset(int slot) { return kQuantityBytesBase + static_cast<std::uint32_t>(slot); }

// The length a file needs to hold every slot.
inline constexpr std::uint32_t kBytesReached = quantityByteOffset(kSlotCount) + 1;

struct SlotValue {
    int itemCode = 0;  // 0 to 511
    int quantity = 0;  // 0 to 20
    friend bool operator==(const SlotValue&, const SlotValue&) = default;
};

struct SlotBytes {
    std::uint8_t itemByte = 0;
    std::uint8_t quantityByte = 0;  // bit 7: the item code's bank flag
    friend bool operator==(const SlotBytes&, const SlotBytes&) = default;
};

inline constexpr std::uint8_t kBankFlagBit = 0x80;

// nullopt for a quantity byte outside 0..20 and 128..148: not recognised.
constexpr std::optional<SlotValue> decodeSlot(SlotBytes bytes)
{
    const int q = bytes.quantityByte;
    if (q <= kMaxQuantity) return SlotValue{bytes.itemByte, q};
    if (q >= kBankFlagBit && q <= kBankFlagBit + kMaxQuantity) return SlotValue{bytes.itemByte + 256, q - kBankFlagBit};
    return std::nullopt;
}

// itemCode 0 to 511, quantity 0 to 20
constexpr SlotBytes encodeSlot(SlotValue value)
{
    if (value.itemCode < 256) {
        return {static_cast<std::uint8_t>(value.itemCode), static_cast<std::uint8_t>(value.quantity)};
    }
    return {static_cast<std::uint8_t>(value.itemCode - 256), static_cast<std::uint8_t>(value.quantity + kBankFlagBit)};
}

}  // namespace quillmoor::items
