// File > Open Running Game... of the item editor, on a fake RetroArch on
// 127.0.0.1: the caption names the game, and Save writes a slot's item and
// quantity bytes into it and no other byte.
#include "items/window/tests/ItemWindowHarness.h"
#include "retroarch/testing/FakeRetroArch.h"
#include "storage/WorkMemory.h"

namespace quillmoor::items::testing {
namespace {

using retroarch::testing::FakeRetroArch;
using retroarch::testing::LoopbackPeer;

class RunningGameItems : public ItemWindowTest {};

TEST_F(RunningGameItems, SavesASlotIntoTheRunningGame)
{
    FakeRetroArch fake;
    fake.status = "GET_STATUS PAUSED super_nes,Quillmoor,crc32=1a2b3c4d\n";
    fake.memory[storage::workMemoryAddress(quantityByteOffset(3))] = 4;
    const auto before = fake.memory;
    LoopbackPeer peer(fake);
    scripted.typeTexts({QStringLiteral("127.0.0.1:%1").arg(peer.port())});
    window->menus().fileOpenRunningGame->trigger();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quillmoor Save State Editor - Item - RetroArch: Quillmoor"));
    EXPECT_EQ(quantity(3)->text(), QStringLiteral("4"));

    typeQuantity(3, QStringLiteral("9"));
    save();
    peer.stop();
    auto expected = before;
    expected[storage::workMemoryAddress(quantityByteOffset(3))] = 9;
    EXPECT_EQ(quillmoor::testing::differingOffsets(before, fake.memory),
              quillmoor::testing::differingOffsets(before, expected));
    EXPECT_EQ(fake.memory, expected);
}

}  // namespace
}  // namespace quillmoor::items::testing
