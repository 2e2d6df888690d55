#pragma once

#include "cli/Command.h"
#include "state/EditPlan.h"
#include "state/SaveStateSession.h"

#include <cstddef>
#include <string>
#include <vector>

namespace quillmoor::cli {

// More changes than this to several characters or slots are told in one
// summary line, unless the list is asked for.
inline constexpr std::size_t kChangesListed = 20;

enum class ChangeListing {
    Full,     // every change, one a line
    Summary,  // one line when there are more than kChangesListed
};

// The end of set and import: a refused value stops the command before the
// file is opened for writing; otherwise the changes are listed and, unless
// this is a dry run, written. `valuesFrom` names where the values came from.
int finishEdits(state::SaveStateSession& session, const state::EditOutcome& outcome, bool dryRun,
                const std::string& valuesFrom, const Streams& streams, bool backup = true,
                ChangeListing listing = ChangeListing::Full);

// "256 changes to 8 characters (Tech 1, Tech 2, Tech 3 and 29 more fields)"
std::string changeSummary(const std::vector<state::Change>& changes);

}  // namespace quillmoor::cli
