#include "cli/Commands.h"
#include "cli/FinishEdits.h"
#include "document/JsonExport.h"
#include "document/JsonImport.h"
#include "items/InventoryLayout.h"
#include "state/SaveStateSession.h"

#include <nlohmann/json.hpp>

#include <set>
#include <string>

namespace quillmoor::cli {

using namespace quillmoor::state;

namespace {

// FROM's values as the document an export of it would be, cut to the halves
// asked for. An export lists only the slots in use; a copy empties in TO the
// slots that are empty in FROM, so they are named too.
std::string copiedDocument(SaveStateSession& from, const CopyOptions& options)
{
    auto document =
        document::exportDocument(from.party(), from.inventory(), from.file().filename().string(), from.kindOfFile());
    const bool both = options.party == options.inventory;
    if (!both && !options.party) {
        document.erase("party");
        document.erase("characters");
    }
    if (!both && !options.inventory) {
        document.erase("inventory");
    } else {
        std::set<int> listed;
        for (const auto& slot : document["inventory"]) listed.insert(slot["slot"].get<int>());
        for (int n = 1; n <= items::kSlotCount; ++n) {
            if (listed.count(n) > 0) continue;
            document["inventory"].push_back({{"slot", n}, {"item", {{"code", 0}}}, {"quantity", 0}});
        }
    }
    return document.dump();
}

}  // namespace

int runCopy(const CopyOptions& options, const Streams& streams)
{
    SaveStateSession from(options.from, streams.err, streams.files);
    from.open();
    const document::ImportRequests imported = document::readImportDocument(copiedDocument(from, options));
    SaveStateSession session(options.to, streams.err, streams.files);
    session.open(options.dryRun ? SaveStateSession::Access::Read : SaveStateSession::Access::Write);
    EditOutcome outcome;
    if (imported.problems.empty()) outcome = applyEdits(imported.requests, session.party(), session.inventory());
    outcome.problems.insert(outcome.problems.begin(), imported.problems.begin(), imported.problems.end());
    return finishEdits(session, outcome, options.dryRun, options.from.string(), streams, !options.noBackup);
}

}  // namespace quillmoor::cli
