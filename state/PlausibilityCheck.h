#pragma once

// The open's check of a state's values, for the windows' and the page's
// workflows (apart from the records, which a window's code cannot include).

#include "opensave/OpenSaveWorkflow.h"

namespace quillmoor::state {

// Reads the whole state through the open's reader and gives the question to
// ask when its values are implausible (state/Plausibility.h).
opensave::OpenSaveWorkflow::PlausibilityCheck plausibilityCheck();

}  // namespace quillmoor::state
