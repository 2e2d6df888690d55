// Every emulator keeps the editors' bytes somewhere else in its file; what
// ties them together is that each is a place in the game's work memory.
#include "character/PartyContent.h"
#include "character/PartyRecord.h"
#include "items/InventoryContent.h"
#include "items/InventoryRecord.h"
#include "storage/WorkMemory.h"

#include <gtest/gtest.h>

namespace quillmoor::state {
namespace {

void expectOwnedBytesInWorkMemory(const opensave::SaveStateContent& content)
{
    int owned = 0;
    for (std::uint32_t offset = 0; offset < storage::kWorkMemoryEnd + 0x100; ++offset) {
        if (content.labelOf(offset).empty()) continue;
        ++owned;
        EXPECT_TRUE(storage::inWorkMemory(offset)) << offset;
    }
    EXPECT_GT(owned, 0);
    EXPECT_LE(content.extent(), storage::kWorkMemoryEnd);
}

TEST(WorkMemory, EveryByteEitherEditorOwnsLiesInIt)
{
    character::PartyRecord party;
    items::InventoryRecord inventory;
    {
        SCOPED_TRACE("main editor");
        expectOwnedBytesInWorkMemory(character::PartyContent(party));
    }
    {
        SCOPED_TRACE("item editor");
        expectOwnedBytesInWorkMemory(items::InventoryContent(inventory));
    }
}

}  // namespace
}  // namespace quillmoor::state
