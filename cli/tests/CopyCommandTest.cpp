// copy takes FROM's values as FROM stores them: every byte the editors own
// ends as FROM holds it, even a value no one could have typed, and every
// other byte of TO stays TO's.
#include "character/CharacterLayout.h"
#include "character/PartyContent.h"
#include "character/Talents.h"
#include "cli/tests/PartyFixture.h"
#include "cli/tests/ProgramRun.h"
#include "items/InventoryContent.h"
#include "items/InventoryLayout.h"
#include "tests/support/DataHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace quillmoor::testing {
namespace {

enum class Owner { None, Party, Inventory };

// Which half of the editors' fields each byte belongs to, up to the last
// byte either half reads.
const std::vector<Owner>& owners()
{
    static const std::vector<Owner> table = [] {
        character::PartyRecord party;
        items::InventoryRecord inventory;
        const character::PartyContent partyContent(party);
        const items::InventoryContent inventoryContent(inventory);
        std::vector<Owner> owner(std::max(partyContent.extent(), inventoryContent.extent()), Owner::None);
        for (std::uint32_t offset = 0; offset < owner.size(); ++offset) {
            if (!partyContent.labelOf(offset).empty()) owner[offset] = Owner::Party;
            if (!inventoryContent.labelOf(offset).empty()) owner[offset] = Owner::Inventory;
        }
        return owner;
    }();
    return table;
}

Owner ownerOf(std::uint32_t offset) { return offset < owners().size() ? owners()[offset] : Owner::None; }

bool isSecondTalentByte(std::uint32_t offset)
{
    for (int c = 0; c < character::kCharacterCount; ++c) {
        if (offset == character::characterOffset(character::kSecondTalentByteOffset, c)) return true;
    }
    return false;
}

// FROM with what the windows show and keep but would not take typed.
Bytes untypeableState()
{
    Bytes bytes = partySaveState();                  // status 0x03, technique 0x81, HP -1, a name with gaps
    putS32(bytes, character::kFolOffset, 12345678);  // 8 digits; the field takes 7
    putU16(bytes, character::numberOffset(character::NumberField::PresentHP, 2), 0xFFF6);   // -10
    putU8(bytes, character::characterOffset(character::kSecondTalentByteOffset, 5), 0xFD);  // bits 7-2 set
    return bytes;
}

struct CopyCase {
    const char* name;
    std::vector<std::string> flags;
    bool party;
    bool inventory;
    bool lastSlotFilled;  // FROM's slot 512 holds an item; otherwise it is empty and TO's is emptied
};

class CopyOwnedBytes : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyOwnedBytes, EndAsFromHoldsThemAndNoOtherByteOfToChanges)
{
    const CopyCase& copy = GetParam();
    const TemporaryFolder folder;
    const ScopedDataHome home(folder.path());
    Bytes fromBytes = untypeableState();
    if (copy.lastSlotFilled) {
        putU8(fromBytes, items::itemByteOffset(items::kSlotCount), 0x2C);
        putU8(fromBytes, items::quantityByteOffset(items::kSlotCount), 0x85);
    }
    // TO's every byte is noise, so each field differs and slot 512 is in use.
    const Bytes toBytes = randomSaveState(11);
    const auto from = folder.write("from.zst", fromBytes);
    const auto to = folder.write("to.zst", toBytes);

    std::vector<std::string> words{"copy", from.string(), to.string()};
    words.insert(words.end(), copy.flags.begin(), copy.flags.end());
    const auto result = runCommand(words);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");

    const Bytes after = readFile(to);
    ASSERT_EQ(after.size(), toBytes.size());
    EXPECT_EQ(readFile(from), fromBytes) << "FROM is only read";
    int wrong = 0;
    for (std::uint32_t offset = 0; offset < after.size(); ++offset) {
        const Owner owner = ownerOf(offset);
        const bool copied = (owner == Owner::Party && copy.party) || (owner == Owner::Inventory && copy.inventory);
        std::uint8_t expected = copied ? fromBytes[offset] : toBytes[offset];
        // Bits 7 to 2 of the second talent byte hold no talent: TO keeps its own.
        if (copied && isSecondTalentByte(offset)) {
            expected = static_cast<std::uint8_t>((toBytes[offset] & ~character::kSecondTalentByteShownBits) |
                                                 (fromBytes[offset] & character::kSecondTalentByteShownBits));
        }
        if (after[offset] != expected && ++wrong <= 10) {
            ADD_FAILURE() << "byte " << offset << " is " << int(after[offset]) << ", not " << int(expected);
        }
    }
    EXPECT_EQ(wrong, 0);

    const auto again = runCommand({"copy", from.string(), to.string()});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    if (copy.party && copy.inventory) {
        EXPECT_EQ(again.out, to.string() + ": no changes\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Halves, CopyOwnedBytes,
                         ::testing::Values(CopyCase{"Both", {}, true, true, false},
                                           CopyCase{"BothLastSlotFilled", {}, true, true, true},
                                           CopyCase{"PartyOnly", {"--party"}, true, false, true},
                                           CopyCase{"InventoryOnly", {"--inventory"}, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Copy, ListsWhatItWritesAsTheFilesStoreIt)
{
    const TemporaryFolder folder;
    const ScopedDataHome home(folder.path());
    const auto from = folder.write("from.zst", untypeableState());
    const auto to = folder.write("to.zst", realisticSaveState());

    const auto result = runCommand({"copy", from.string(), to.string(), "--dry-run"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const char* line : {"  Party                  Fol               0 -> 12345678\n",
                             "  Character 7 (index 2)  Present HP        0 -> -10\n",
                             "  Character 5 (index 0)  HP                0 -> -1\n",
                             "  Character 1 (index 4)  Status            Normal -> Normal [stored bytes 03]\n",
                             "  Character 1 (index 4)  Tech 6            no -> yes [stored bytes 81]\n",
                             "  Slot 9                 item, quantity    0 (00 - [Nothing]), quantity 0 -> not "
                             "recognised [bytes 05 32]\n"}) {
        EXPECT_NE(result.out.find(line), std::string::npos) << line << "in\n" << result.out;
    }
    EXPECT_EQ(readFile(to), realisticSaveState()) << "a dry run writes nothing";
}

}  // namespace
}  // namespace quillmoor::testing
