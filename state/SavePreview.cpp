#include "state/SavePreview.h"

#include "opensave/FieldAccess.h"
#include "opensave/StepRunner.h"
#include "safekeeping/SaveStateFile.h"
#include "state/WholeStateContent.h"

namespace quillmoor::state {

std::optional<StateSnapshot> previewSave(const StateSnapshot& opened, character::PartyRecord party,
                                         items::InventoryRecord inventory)
{
    safekeeping::SaveStateFile image;
    if (!image.openImage(opened.bytes)) return std::nullopt;
    // A field past the end of a short file is passed over, as the windows'
    // save passes over a step the player chose to skip.
    opensave::StepRunner steps([] { return true; });
    StateSnapshot after = opened;
    try {
        WholeStateContent written(party, inventory);
        written.fillBlanks();
        opensave::FieldWriter writer(image, steps);
        written.save(writer);
        WholeStateContent readBack(after.party, after.inventory);
        readBack.beginLoad();
        opensave::FieldReader reader(image, steps);
        readBack.load(reader);
    } catch (const opensave::OperationStopped&) {
        return std::nullopt;
    }
    auto bytes = image.wholeFile();
    if (!bytes) return std::nullopt;
    after.bytes = std::move(*bytes);
    return after;
}

}  // namespace quillmoor::state
