#include "state/SavePreview.h"

#include "savestate/FieldAccess.h"
#include "savestate/SaveStateFile.h"
#include "savestate/StepRunner.h"
#include "state/WholeStateContent.h"

namespace quillmoor::state {

std::optional<StateSnapshot> previewSave(const StateSnapshot& opened, character::PartyRecord party,
                                         items::InventoryRecord inventory)
{
    savestate::SaveStateFile image;
    if (!image.openImage(opened.bytes)) return std::nullopt;
    // A field past the end of a short file is passed over, as the windows'
    // save passes over a step the player chose to skip.
    savestate::StepRunner steps([] { return true; });
    StateSnapshot after = opened;
    try {
        WholeStateContent written(party, inventory);
        written.fillBlanks();
        savestate::FieldWriter writer(image, steps);
        written.save(writer);
        WholeStateContent readBack(after.party, after.inventory);
        readBack.beginLoad();
        savestate::FieldReader reader(image, steps);
        readBack.load(reader);
    } catch (const savestate::OperationStopped&) {
        return std::nullopt;
    }
    auto bytes = image.wholeFile();
    if (!bytes) return std::nullopt;
    after.bytes = std::move(*bytes);
    return after;
}

}  // namespace quillmoor::state
