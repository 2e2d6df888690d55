/*
 * Takes the backups listed for a file and gives one entry for each, holding the differences
 * between the window's values and the backup's that belong to the kind of values shown. A backup
 * that raises a StateError still gets its entry, so one unreadable file does not hide the others.
 */
#include "state/BackupComparison.h"
#include "safekeeping/Backups.h"

#include "state/StateError.h"

#include <sstream>

namespace quillmoor::state {

bool isShownBy(ShownValues shown, const Difference& difference)
{
    // Differences fall into two halves with no overlap: slots for the inventory, everything else
    // for any other view.
    const bool slot = difference.target.kind == EditTarget::Kind::Slot;
    return shown == ShownValues::Inventory ? slot : !slot;
}

std::vector<BackupComparison> compareBackups(const std::filesystem::path& file, const StateSnapshot& window,
                                             ShownValues shown)
{
    std::vector<BackupComparison> list;
    for (const auto& entry : safekeeping::listBackups(file)) {
        BackupComparison compared{entry, {}, {}};
        try {
            // Another version's warning says nothing the list needs.
            std::ostringstream warnings;
            const StateSnapshot backup = readSnapshot(entry.path, warnings);
            for (auto& difference : compareStates(window, backup).values) {
                if (isShownBy(shown, difference)) compared.values.push_back(std::move(difference));
            }
        } catch (const StateError& error) {
            compared.error = error.what();
        }
        list.push_back(std::move(compared));
    }
    return list;
}

}  // namespace quillmoor::state
