#pragma once

// The open file's backups as an editor window lists them: each backup's
// values beside the window's, only the values that editor shows.

#include "safekeeping/Backups.h"
#include "state/ShownValues.h"
#include "state/StateDiff.h"
#include "state/StateSnapshot.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quillmoor::state {

// Whether the editor showing these values shows this difference.
bool isShownBy(ShownValues shown, const Difference& difference);

struct BackupComparison {
    safekeeping::BackupEntry backup;
    std::vector<Difference> values;  // window (a) against backup (b), only the values shown
    std::string error;               // the backup could not be read as a save state; no values then
};

// The file's backups, newest first, each compared with `window` (the values
// the window holds now). A backup that cannot be read is listed with why.
std::vector<BackupComparison> compareBackups(const std::filesystem::path& file, const StateSnapshot& window,
                                             ShownValues shown);

}  // namespace quillmoor::state
