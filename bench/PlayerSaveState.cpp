/*
 * Makes the save states that benchmarks run on. A generated state is written to disk and then
 * edited by two workflows in turn, party first and inventory second, each opening the file,
 * changing its record and saving it back. The remaining functions work on bytes in memory: they
 * take the work memory out of a ZSNES state to wrap it for another emulator, or put different
 * contents in its place. They expect a state long enough to hold the whole work memory at its
 * offset.
 */
#include "bench/PlayerSaveState.h"

#include "character/PartyContent.h"
#include "character/PartyRecord.h"
#include "formats/tests/EmulatorFiles.h"
#include "items/InventoryContent.h"
#include "items/InventoryRecord.h"
#include "opensave/OpenSaveWorkflow.h"
#include "storage/WorkMemory.h"
#include "tests/support/SaveStateFixture.h"
#include "tests/support/SilentFrontEnd.h"

#include <algorithm>
#include <span>
#include <string>

namespace quillmoor::bench {

// A save state as a player's would be: eight named characters with their
// values, equipment, talents and techniques, and a full first part of the
// inventory, written through the editors' own save.
void writePlayerSaveState(const std::filesystem::path& path)
{
    testing::writeFile(path, testing::realisticSaveState());
    testing::SilentFrontEnd ui;

    character::PartyRecord party;
    character::PartyContent partyContent(party);
    opensave::OpenSaveWorkflow partyWorkflow({"bench", {}}, ui, partyContent);
    partyWorkflow.openSaveState(path);
    const char* names[] = {"Aldric", "Brenna", "Corwin", "Dagny", "Elspeth", "Fenwick", "Gisla", "Hollis"};
    for (int c = 0; c < character::kCharacterCount; ++c) {
        auto& hero = party.characters[static_cast<std::size_t>(c)];
        hero.setName(names[c]);
        for (int f = 0; f < character::kNumberFieldCount; ++f) {
            // Varies by field and character: field 2 of character 3 gets 20 + 14 + 3 = 37.
            hero.setNumber(static_cast<character::NumberField>(f), std::to_string(20 + 7 * f + c));
        }
        hero.setStatus(c % 3 == 0 ? 4 : 0);
        for (int p = 0; p < character::kEquipmentPlaceCount; ++p) {
            hero.setItem(static_cast<character::EquipmentPlace>(p), 40 + 60 * p + c);
        }
        for (int t = 0; t < character::kTalentCount; ++t) hero.setTalent(t, (t + c) % 3 == 0);
        for (int k = 1; k <= character::kTechniqueCount; ++k) hero.setTechnique(k, (k + c) % 2 == 0);
    }
    party.setFol("123456");
    party.setEncounters("321");
    // Must come before the inventory workflow opens the same path, so that the second save starts
    // from a file that already holds the party.
    partyWorkflow.saveChanges();

    items::InventoryRecord inventory;
    items::InventoryContent inventoryContent(inventory);
    opensave::OpenSaveWorkflow inventoryWorkflow({"bench", {}}, ui, inventoryContent);
    inventoryWorkflow.openSaveState(path);
    for (int n = 1; n <= 200; ++n) {
        // As 37 is odd, the 200 slots get 200 different codes, none of them 0; slot 14 gives 518 %
        // 512 = 6. Quantities run from 1 to 20.
        inventory.setItemCode(n, (n * 37) % 512);
        inventory.setQuantityText(n, std::to_string(1 + n % 20));
    }
    inventoryWorkflow.saveChanges();
}

namespace files = formats::testing;

Bytes snes9xStreamOf(const Bytes& zsnes)
{
    return files::snes9xStream(
        std::span<const std::uint8_t>(zsnes.data() + storage::kZsnesWorkMemoryOffset, files::kWramBytes));
}

Bytes retroArchStateOf(const Bytes& zsnes)
{
    return files::rzipFile(files::rastateFile(snes9xStreamOf(zsnes), files::retroArchExtraBlocks()));
}

Bytes unrelatedTo(const Bytes& zsnes)
{
    Bytes other = zsnes;
    const Bytes wram = files::sampleWram(7);
    // Overwrites only the work memory; the size and all bytes around it stay as in the original.
    std::copy(wram.begin(), wram.end(), other.begin() + storage::kZsnesWorkMemoryOffset);
    return other;
}

}  // namespace quillmoor::bench
