#pragma once

#include "cli/Command.h"
#include "state/EditPlan.h"
#include "state/SaveStateSession.h"

#include <string>

namespace quillmoor::cli {

// The end of set and import: a refused value stops the command before the
// file is opened for writing; otherwise the changes are listed and, unless
// this is a dry run, written. `valuesFrom` names where the values came from.
int finishEdits(state::SaveStateSession& session, const state::EditOutcome& outcome, bool dryRun,
                const std::string& valuesFrom, const Streams& streams, bool backup = true);

}  // namespace quillmoor::cli
