// Any bytes as a save state: the opening checks and both loads must cope,
// and a save with no edit must leave every byte as it was. The file lives in
// memory, so a run costs no system call.
#include "character/CharacterLayout.h"
#include "character/PartyContent.h"
#include "fuzz/FuzzInput.h"
#include "items/InventoryContent.h"
#include "items/InventoryLayout.h"
#include "opensave/OpenSaveWorkflow.h"
#include "safekeeping/MemoryFileStore.h"
#include "tests/support/SilentFrontEnd.h"

#include <algorithm>

namespace {

using namespace quillmoor;
using safekeeping::MemoryFileStore;

// One past the last byte either editor reads.
constexpr std::size_t kFieldsEnd =
    std::max(character::techniqueOffset(character::kCharacterCount - 1, character::kTechniqueCount),
             items::quantityByteOffset(items::kSlotCount)) +
    1;

template <typename Content, typename Record>
void openAndSaveUnchanged(MemoryFileStore& store, const MemoryFileStore::Bytes& original)
{
    Record record;
    Content content(record);
    testing::SilentFrontEnd ui;
    opensave::OpenSaveWorkflow workflow({"fuzz", {}}, ui, content);
    workflow.setFileStore(store);
    store.put("state.zst", original);
    if (workflow.openSaveState("state.zst").result != opensave::OpenResult::Loaded) {
        fuzzing::require(store.bytes("state.zst") == original, "an open that failed changed the file");
        return;
    }
    workflow.saveChanges();
    fuzzing::require(store.bytes("state.zst") == original, "a save without edits changed the file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte chooses: the rest as the whole file, any length; or the
    // rest repeated to a file long enough for every field, where most inputs
    // that pass the signature check reach every field.
    if (size == 0) return 0;
    static MemoryFileStore::Bytes file;  // kept between runs: a new buffer each run costs more than the run
    file.assign(data + 1, data + size);
    if ((data[0] & 1) != 0 && !file.empty() && file.size() < kFieldsEnd) {
        // Doubling copies: a byte-by-byte loop here would cost more than the open.
        const std::size_t length = file.size();
        file.resize(kFieldsEnd);
        for (std::size_t filled = length; filled < kFieldsEnd; filled *= 2) {
            std::copy_n(file.begin(), std::min(filled, kFieldsEnd - filled),
                        file.begin() + static_cast<std::ptrdiff_t>(filled));
        }
    }
    static MemoryFileStore store;
    openAndSaveUnchanged<character::PartyContent, character::PartyRecord>(store, file);
    openAndSaveUnchanged<items::InventoryContent, items::InventoryRecord>(store, file);
    return 0;
}
