// The export of any save state (fields of any value, files of any length)
// imports back as no change, with no problem. In memory.
#include "character/PartyContent.h"
#include "document/JsonExport.h"
#include "document/JsonImport.h"
#include "fuzz/FuzzInput.h"
#include "items/InventoryContent.h"
#include "safekeeping/MemoryFileStore.h"
#include "state/EditPlan.h"
#include "state/WholeStateContent.h"
#include "tests/reliability/Oracle.h"
#include "tests/support/SilentFrontEnd.h"

#include <algorithm>

namespace {

using namespace quillmoor;
using namespace quillmoor::safekeeping;
using namespace quillmoor::opensave;
using fuzzing::FuzzInput;
using fuzzing::require;
using testing::Bytes;

// Base files for the runs. Both editors' owned offsets share one list, so a patch can land in a
// party field or an inventory field.
struct States {
    std::vector<Bytes> varied;
    std::vector<std::uint32_t> owned;
    std::size_t fieldsEnd = 0;

    States()
    {
        owned = reliability::ownedOffsets<reliability::PartyEditor>();
        const auto inventoryOwned = reliability::ownedOffsets<reliability::InventoryEditor>();
        owned.insert(owned.end(), inventoryOwned.begin(), inventoryOwned.end());
        // The joined list need not be in ascending order, so the end is found by maximum; a
        // highest offset of 99 gives a length of 100.
        for (auto offset : owned) fieldsEnd = std::max<std::size_t>(fieldsEnd, offset + 1u);
        for (std::uint32_t seed = 1; seed <= 8; ++seed) {
            Bytes state = reliability::PartyEditor::variedSaveState(seed);
            const Bytes inventory = reliability::InventoryEditor::variedSaveState(seed);
            // Grafts the inventory's varied bytes onto the party's state, so one file varies the
            // fields of both editors.
            for (auto offset : inventoryOwned) state[offset] = inventory[offset];
            state.resize(fieldsEnd);
            varied.push_back(std::move(state));
        }
    }
};

void exportImportsAsNoChange(FuzzInput& in)
{
    // Built on the first run and then only read; each run patches its own copy.
    static const States states;
    Bytes file = states.varied[in.below(states.varied.size())];
    // 48 of the 256 byte values cut the file, to a length from 0 to fieldsEnd. An exhausted input
    // reads as 0, so it takes this branch and leaves an empty file.
    if (in.byte() < 48) file.resize(in.below(states.fieldsEnd + 1));
    const int patches = in.byte() % 32;
    for (int i = 0; i < patches; ++i) {
        const std::uint32_t offset = states.owned[in.below(states.owned.size())];
        // Drawn even when the offset lies past a cut file, so each patch uses up the same input
        // whatever the length.
        const std::uint8_t value = in.byte();
        if (offset < file.size()) file[offset] = value;
    }

    MemoryFileStore store;
    store.put("state.zst", file);
    character::PartyRecord party;
    items::InventoryRecord inventory;
    state::WholeStateContent content(party, inventory);
    testing::SilentFrontEnd ui;
    OpenSaveWorkflow workflow({"fuzz", {}}, ui, content);
    workflow.setFileStore(store);
    // A file the open refuses has no loaded values to export, so the run ends here.
    if (workflow.openSaveState("state.zst").result != OpenResult::Loaded) return;

    const std::string exported = document::exportDocument(party, inventory, "state.zst").dump(2);
    const document::ImportRequests requests = document::readImportDocument(exported);
    require(requests.problems.empty(), "an export does not read back as an import document");
    const state::EditOutcome outcome = state::applyEdits(requests.requests, party, inventory);
    // Checked before the changes, because an empty change list alone would not show that the
    // requests were accepted.
    require(outcome.problems.empty(), "an export does not import into its own save state");
    require(outcome.changes.empty(), "an export imported into its own save state changes it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    exportImportsAsNoChange(in);
    return 0;
}
