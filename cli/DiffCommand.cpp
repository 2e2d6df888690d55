#include "cli/DiffCommand.h"

#include "cli/CommandError.h"
#include "document/DiffDocument.h"
#include "state/BackupLookup.h"
#include "state/StateDiff.h"
#include "state/StateSnapshot.h"

#include <ostream>

namespace quillmoor::cli {

using namespace quillmoor::state;

namespace {

constexpr int kDiffers = 1;

}  // namespace

int runDiff(const DiffOptions& options, std::ostream& out, std::ostream& err)
{
    std::filesystem::path older = options.a;
    std::filesystem::path newer;
    if (options.backup) {
        if (options.b) throw CommandError(kBadUsage, "diff: give either a second save state or --backup, not both");
        if (*options.backup < 1) throw CommandError(kBadUsage, "diff: --backup counts from 1, the newest backup");
        // The backup is the older state: the list reads as what the saves since changed.
        const auto backup = nthNewestBackup(options.a, *options.backup);
        if (!backup) {
            throw CommandError(kBadFile, options.a.string() + ": no " +
                                             (*options.backup == 1 ? std::string("backup")
                                                                   : std::to_string(*options.backup) + " backups") +
                                             " of " + options.a.filename().string() + " in " + backupFolder().string());
        }
        older = *backup;
        newer = options.a;
    } else {
        if (!options.b) throw CommandError(kBadUsage, "diff: give two save states, or one with --backup");
        newer = *options.b;
    }

    const StateSnapshot a = readSnapshot(older, err);
    const StateSnapshot b = readSnapshot(newer, err);
    const StateDiff diff = compareStates(a, b);
    if (options.json) {
        out << document::diffDocument(diff, a, b).dump(2) << "\n";
    } else {
        out << formatDiff(diff, older.string(), newer.string());
    }
    return diff.any() ? kDiffers : kSuccess;
}

}  // namespace quillmoor::cli
