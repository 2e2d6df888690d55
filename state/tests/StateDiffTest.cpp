// The bytes no field owns are counted wherever a difference lies: next to a
// field, far from any, in stretches and alone, and up to the file's end.
#include "character/PartyContent.h"
#include "character/PartyRecord.h"
#include "items/InventoryContent.h"
#include "items/InventoryRecord.h"
#include "state/StateDiff.h"
#include "tests/support/SaveStateFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace quillmoor::state {
namespace {

constexpr std::size_t kHeader = 0x40;

StateSnapshot snapshotOf(const Bytes& bytes)
{
    std::ostringstream err;
    return readSnapshot(bytes, "/saves/game.zst", err);
}

TEST(StateDiff, CountsEveryDifferingByteNoFieldOwnsAndNoOther)
{
    const Bytes a = testing::realisticSaveState();
    // Which bytes the fields own, as the editors label them.
    character::PartyRecord party;
    items::InventoryRecord inventory;
    const character::PartyContent partyContent(party);
    const items::InventoryContent inventoryContent(inventory);
    std::vector<bool> owned(a.size());
    for (std::uint32_t offset = 0; offset < a.size(); ++offset)
        owned[offset] = !partyContent.labelOf(offset).empty() || !inventoryContent.labelOf(offset).empty();

    struct Pattern {
        const char* name;
        std::function<bool(std::size_t offset)> flips;
    };
    const Pattern patterns[] = {
        {"every byte", [](std::size_t) { return true; }},
        {"every third byte", [](std::size_t offset) { return offset % 3 == 1; }},
        {"the bytes on each side of every field's edge",
         [&](std::size_t offset) {
             return (offset + 1 < owned.size() && owned[offset] != owned[offset + 1]) ||
                    (offset > 0 && owned[offset] != owned[offset - 1]);
         }},
        {"a stretch at an odd offset", [](std::size_t offset) { return offset >= 0x12345 && offset < 0x12345 + 1001; }},
        {"the last byte", [&](std::size_t offset) { return offset == a.size() - 1; }},
    };
    const StateSnapshot before = snapshotOf(a);
    for (const Pattern& pattern : patterns) {
        Bytes b = a;
        std::uint64_t expected = 0;
        // The header the opening checks read stays.
        for (std::size_t offset = kHeader; offset < b.size(); ++offset) {
            if (!pattern.flips(offset)) continue;
            b[offset] ^= static_cast<std::uint8_t>(1u << (offset % 8));  // each bit in turn
            if (!owned[offset]) ++expected;
        }
        EXPECT_EQ(compareStates(before, snapshotOf(b)).otherBytes, expected) << pattern.name;
    }
}

}  // namespace
}  // namespace quillmoor::state
