// Export and import, both ways:
// - the export of any save state (fields of any value, files of any length)
//   imports back as no change, with no problem;
// - any document imported into a fixed save state through the command line
//   never ends the tool inside (exit 70); a document the tool refuses leaves
//   every byte of the file as it was, and one it takes changes only bytes of
//   the editors' fields.
#include "character/PartyContent.h"
#include "document/JsonExport.h"
#include "document/JsonImport.h"
#include "fuzz/CliRun.h"
#include "fuzz/FuzzInput.h"
#include "items/InventoryContent.h"
#include "savestate/MemoryFileStore.h"
#include "state/EditPlan.h"
#include "state/WholeStateContent.h"
#include "tests/reliability/Oracle.h"
#include "tests/support/SilentWorkflowUi.h"

#include <algorithm>

namespace {

using namespace quillmoor;
using namespace quillmoor::savestate;
using fuzzing::FuzzInput;
using fuzzing::require;
using testing::Bytes;

struct States {
    std::vector<Bytes> varied;
    std::vector<std::uint32_t> owned;
    std::size_t fieldsEnd = 0;

    States()
    {
        owned = reliability::ownedOffsets<reliability::PartyEditor>();
        const auto inventoryOwned = reliability::ownedOffsets<reliability::InventoryEditor>();
        owned.insert(owned.end(), inventoryOwned.begin(), inventoryOwned.end());
        for (auto offset : owned) fieldsEnd = std::max<std::size_t>(fieldsEnd, offset + 1u);
        for (std::uint32_t seed = 1; seed <= 8; ++seed) {
            Bytes state = reliability::PartyEditor::variedSaveState(seed);
            const Bytes inventory = reliability::InventoryEditor::variedSaveState(seed);
            for (auto offset : inventoryOwned) state[offset] = inventory[offset];
            state.resize(fieldsEnd);
            varied.push_back(std::move(state));
        }
    }
};

void exportImportsAsNoChange(FuzzInput& in)
{
    static const States states;
    Bytes file = states.varied[in.below(states.varied.size())];
    if (in.byte() < 48) file.resize(in.below(states.fieldsEnd + 1));
    const int patches = in.byte() % 32;
    for (int i = 0; i < patches; ++i) {
        const std::uint32_t offset = states.owned[in.below(states.owned.size())];
        const std::uint8_t value = in.byte();
        if (offset < file.size()) file[offset] = value;
    }

    MemoryFileStore store;
    store.put("state.zst", file);
    character::PartyRecord party;
    items::InventoryRecord inventory;
    state::WholeStateContent content(party, inventory);
    testing::SilentWorkflowUi ui;
    OpenSaveWorkflow workflow({"fuzz", {}}, ui, content);
    workflow.setFileStore(&store);
    if (workflow.openSaveState("state.zst").result != OpenResult::Loaded) return;

    const std::string exported = document::exportDocument(party, inventory, "state.zst").dump(2);
    const document::ImportRequests requests = document::readImportDocument(exported);
    require(requests.problems.empty(), "an export does not read back as an import document");
    const state::EditOutcome outcome = state::applyEdits(requests.requests, party, inventory);
    require(outcome.problems.empty(), "an export does not import into its own save state");
    require(outcome.changes.empty(), "an export imported into its own save state changes it");
}

void documentThroughTheTool(FuzzInput& in)
{
    static fuzzing::ScratchSaveState state(11);
    const bool dryRun = in.flag();
    const auto rest = in.rest();
    const std::string document(rest.begin(), rest.end());
    std::vector<std::string> arguments{"import", state.path(), "-"};
    if (dryRun) arguments.push_back("--dry-run");

    const int status = fuzzing::runTool(state.store(), arguments, document);
    require(status == 0 || status == 4, "import ended with an exit status other than 0 or 4");
    const Bytes after = state.current();
    require(after.size() == state.original().size(), "import changed the file's length");
    if (status != 0 || dryRun) {
        require(after == state.original(), "a refused import or a dry run changed the file");
        return;
    }
    if (after == state.original()) return;
    for (std::size_t offset = 0; offset < after.size(); ++offset) {
        require(after[offset] == state.original()[offset] || state.owned(offset),
                "import changed a byte no field owns");
    }
    state.restore();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    if (in.flag()) {
        documentThroughTheTool(in);
    } else {
        exportImportsAsNoChange(in);
    }
    return 0;
}
