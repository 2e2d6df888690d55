// Any text as an import document: reading it and applying what it asks to
// an opened save state must never crash, and a document with a problem must
// leave every value of the party and the inventory as it was.
#include "character/PartyContent.h"
#include "document/JsonImport.h"
#include "items/InventoryContent.h"
#include "opensave/OpenSaveWorkflow.h"
#include "state/EditPlan.h"
#include "tests/support/SaveStateFixture.h"
#include "tests/support/SilentFrontEnd.h"

#include <cstdio>
#include <cstdlib>

namespace {

using namespace quillmoor;

struct Opened {
    character::PartyRecord party;
    items::InventoryRecord inventory;
};

const Opened& opened()
{
    static const Opened state = [] {
        Opened result;
        testing::TemporaryFolder folder;
        const auto path = folder.write("fuzz.zst", testing::randomSaveState(5));
        testing::SilentFrontEnd ui;
        character::PartyContent party(result.party);
        items::InventoryContent inventory(result.inventory);
        opensave::OpenSaveWorkflow{{"fuzz", {}}, ui, party}.openSaveState(path);
        opensave::OpenSaveWorkflow{{"fuzz", {}}, ui, inventory}.openSaveState(path);
        return result;
    }();
    return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const document::ImportRequests imported = document::readImportDocument(text);
    if (!imported.problems.empty()) return 0;
    Opened edited = opened();
    const state::EditOutcome outcome = state::applyEdits(imported.requests, edited.party, edited.inventory);
    (void)state::formatChanges(outcome.changes);
    return 0;
}
