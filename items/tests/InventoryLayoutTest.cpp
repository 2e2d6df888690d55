/*
 * Checks where slot bytes lie, how a pair of bytes turns into an item code and quantity and back,
 * and how quantity text is limited. Hand-written tables fix the exact values, and loops then cover
 * every quantity byte and every valid code and quantity.
 */
#include "items/InventoryLayout.h"
#include "items/InventoryRecord.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillmoor::items {
namespace {

TEST(InventoryLayout, TwoContiguousArraysOfItemBytesThenQuantityBytes)
{
    struct Case {
        int slot;
        std::uint32_t itemByte;
        std::uint32_t quantityByte;
    };
    const std::vector<Case> cases{
        {1, 0x8BF4, 0x8DF4}, {2, 0x8BF5, 0x8DF5}, {511, 0x8DF2, 0x8FF2}, {512, 0x8DF3, 0x8FF3}};
    for (const auto& c : cases) {
        EXPECT_EQ(itemByteOffset(c.slot), c.itemByte) << "slot " << c.slot;
        EXPECT_EQ(quantityByteOffset(c.slot), c.quantityByte) << "slot " << c.slot;
    }
    // The quantity array starts directly after the item array: 0x8DF3 + 1 = 0x8DF4.
    EXPECT_EQ(quantityByteOffset(1), itemByteOffset(512) + 1);
}

TEST(InventoryLayout, DecodeReadsTheBankFlagFromTheQuantityByte)
{
    struct Case {
        SlotBytes bytes;
        std::optional<SlotValue> value;
    };
    // The top bit of the quantity byte adds 256 to the item byte, and the rest is the quantity:
    // 0x94 is 0x80 + 20, so 0xFF gives 255 + 256 = 511.
    const std::vector<Case> cases{
        {{0x00, 0x00}, SlotValue{0, 0}},   {{0xFF, 0x94}, SlotValue{511, 20}}, {{0xFF, 0x14}, SlotValue{255, 20}},
        {{0x2C, 0x85}, SlotValue{300, 5}}, {{0x07, 0x80}, SlotValue{263, 0}},  {{0x07, 0x7F}, std::nullopt},
        {{0x07, 0x15}, std::nullopt},      {{0x07, 0x95}, std::nullopt},       {{0x07, 0xFF}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeSlot(c.bytes), c.value) << int{c.bytes.itemByte} << "/" << int{c.bytes.quantityByte};
    }
    for (int q = 0; q <= 255; ++q) {
        // Two bands of 21 values, the second being the first plus 128.
        const bool recognised = q <= 20 || (q >= 128 && q <= 148);
        EXPECT_EQ(decodeSlot({0x42, static_cast<std::uint8_t>(q)}).has_value(), recognised) << "quantity byte " << q;
    }
}

TEST(InventoryLayout, EncodeAndDecodeAreInverse)
{
    // These fixed bytes are needed beside the loop: a round trip alone would also pass if both
    // functions shared the same wrong layout.
    EXPECT_EQ(encodeSlot({256, 0}), (SlotBytes{0x00, 0x80}));
    EXPECT_EQ(encodeSlot({255, 20}), (SlotBytes{0xFF, 0x14}));
    EXPECT_EQ(encodeSlot({300, 5}), (SlotBytes{0x2C, 0x85}));
    EXPECT_EQ(encodeSlot({511, 20}), (SlotBytes{0xFF, 0x94}));
    for (int code = 0; code < 512; ++code) {
        for (int quantity = 0; quantity <= 20; ++quantity) {
            ASSERT_EQ(decodeSlot(encodeSlot({code, quantity})), (SlotValue{code, quantity}))
                << code << " x" << quantity;
        }
    }
}

TEST(InventoryRecord, QuantitiesAboveTwentyBecomeTwenty)
{
    struct Case {
        std::string text;
        std::optional<std::string> replacement;
    };
    // An empty replacement means the text stays as typed, which goes for "a" as well as for "20".
    const std::vector<Case> cases{
        {"21", "20"},  {"25", "20"},   {"99", "20"},
        {"100", "20"}, {"0021", "20"}, {"99999999999999999999", "20"},  // too long for any number type
        {"20", {}},    {"0", {}},      {"00", {}},
        {"05", {}},    {"", {}},       {"a", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(clampQuantity(c.text), c.replacement) << '"' << c.text << '"';
}

}  // namespace
}  // namespace quillmoor::items
