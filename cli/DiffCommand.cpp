/*
 * Compares two save states, or one with a backup of it, and prints the differences as text or
 * JSON. The command object turns the parsed words into options; the comparison then settles which
 * side is older, reads each side into a snapshot, compares the snapshots and returns a status.
 * Either side may be a file or a running game, which is why the place store is handed down as far
 * as the reading. Bad usage, a missing backup and a game that cannot be read leave as exceptions,
 * before any difference is printed.
 */
#include "cli/DiffCommand.h"
#include "state/Text.h"

#include "cli/Command.h"
#include "cli/CommandError.h"
#include "cli/CommandHelp.h"
#include "cli/Places.h"
#include "document/DiffDocument.h"
#include "state/BackupLookup.h"
#include "state/StateDiff.h"
#include "state/StateSnapshot.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace quillmoor::cli {

using namespace quillmoor::state;

namespace {

// A result and not an error: it is returned after the full list was written, while failures are
// thrown.
constexpr int kDiffers = 1;

constexpr const char* kDiffExitStatus =
    "Exit status: 0 the files are the same; 1 something differs; 2 bad usage; 3 bad file (or no\n"
    "such backup); 5 the output could not be written.";

std::string backupFolderHelp()
{
    return "$XDG_DATA_HOME/quillmoor/backups (~/.local/share/quillmoor/backups when unset), named "
           "\"<file name> <yyyy-mm-dd hh-mm-ss>.bak\"";
}

// --backup alone is the newest backup; --backup N the N-th newest.
int backupNumber(const std::string& text)
{
    // An empty text stands for the option without a number.
    if (text.empty()) return 1;
    // Digits only, and at most four of them, so std::stoi below can neither throw nor overflow:
    // "12" gives 12, "-1" and "12345" are refused. "0" passes here and is refused by runDiff,
    // which counts from 1.
    if (text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) {
        throw CommandError(kBadUsage,
                           "diff: --backup takes the number of a backup, 1 for the newest, not \"" + text + "\"");
    }
    return std::stoi(text);
}

}  // namespace

namespace {

// A running game is read whole once, like a file, then looked at in memory.
StateSnapshot snapshotOf(const std::filesystem::path& path, std::ostream& err, PlaceStore* places)
{
    // Without a place store, or when it knows no game at the path, the path is read as a file.
    if (places != nullptr && places->gameAt(path) != nullptr) {
        const auto whole = places->readWhole(path);
        // The message takes its reason from the game's last error, so it is built right after the
        // failed read.
        if (!whole)
            throw StateError(Failure::BadFile,
                             state::printable(path.string()) + ": " + places->gameAt(path)->lastError());
        StateSnapshot snapshot = readSnapshot(whole->bytes, path.string(), err);
        // Only the work memory is the game's; the header around it is ours.
        snapshot.workMemoryOnly = true;
        return snapshot;
    }
    return readSnapshot(path, err);
}

}  // namespace

int runDiff(const DiffOptions& options, std::ostream& out, std::ostream& err, PlaceStore* places)
{
    if (options.backup && isPlace(options.a)) {
        throw CommandError(kBadUsage,
                           "diff: --backup compares a file with its backups; a running game's are "
                           "listed by: quillmoor-state backups " +
                               options.a.string());
    }
    // From here on the order older, newer decides the direction of the list: old value first, new
    // value second. With two files the first one given counts as the older, whatever their dates.
    std::filesystem::path older = options.a;
    std::filesystem::path newer;
    if (options.backup) {
        if (options.b) throw CommandError(kBadUsage, "diff: give either a second save state or --backup, not both");
        if (*options.backup < 1) throw CommandError(kBadUsage, "diff: --backup counts from 1, the newest backup");
        // The backup is the older state: the list reads as what the saves since changed.
        const auto backup = nthNewestBackup(options.a, *options.backup);
        // Nothing comes back when there are fewer backups than asked for. The message follows the
        // number: "no backup of" for 1, "no 3 backups of" for 3.
        if (!backup) {
            throw CommandError(kBadFile, state::printable(options.a.string()) + ": no " +
                                             (*options.backup == 1 ? std::string("backup")
                                                                   : std::to_string(*options.backup) + " backups") +
                                             " of " + state::printable(options.a.filename().string()) + " in " +
                                             state::printable(backupFolder().string()));
        }
        older = *backup;
        newer = options.a;
    } else {
        if (!options.b) throw CommandError(kBadUsage, "diff: give two save states, or one with --backup");
        newer = *options.b;
    }

    // Both sides are read in full before the comparison, so a second file that cannot be read ends
    // the command with nothing on the output.
    const StateSnapshot a = snapshotOf(older, err, places);
    const StateSnapshot b = snapshotOf(newer, err, places);
    const StateDiff diff = compareStates(a, b);
    if (options.json) {
        out << document::diffDocument(diff, a, b).dump(2) << "\n";
    } else {
        out << formatDiff(diff, state::printable(older.string()), state::printable(newer.string()));
    }
    return diff.any() ? kDiffers : kSuccess;
}

namespace {

// The parser fills the members through references taken in addOptions, so this object has to stay
// alive and in place until parsing is over; run then looks at the option pointers to see what was
// given.
class DiffCommand final : public Command {
public:
    void addOptions(CLI::App& app) override
    {
        app.add_option("A", options_.a, "The first save state (with --backup: the save state)")->required();
        bOption_ = app.add_option("B", b_, "The second save state");
        // The value is optional, so --backup may stand alone. The parser itself refuses it
        // together with B; runDiff checks the pair again for callers that do not come through the
        // parser.
        backupOption_ = app.add_option("--backup", backup_, "Compare A's newest backup (or N-th newest) with A")
                            ->expected(0, 1)
                            ->type_name("[N]")
                            ->excludes(bOption_);
        app.add_flag("--json", options_.json,
                     "Write the differences as JSON (layout: SCHEMA.md, installed in share/doc/quillmoor/)");
        static const std::string footer =
            wrapped(
                "Lists the party values, then each character in tab order and the inventory slots, "
                "field by field: A's value -> B's value, with the stored value of one shown "
                "otherwise. Bytes that no field owns are only counted. Backups are looked for in " +
                backupFolderHelp() + ".") +
            "\n\n" + kDiffExitStatus;
        app.footer(footer);
    }

    int run(const Streams& streams) override
    {
        options_.a = canonicalPlace(options_.a);
        // The count tells an option that was not given from one given with an empty value, which
        // the bound string or path alone could not.
        if (bOption_->count() > 0) options_.b = canonicalPlace(b_);
        if (backupOption_->count() > 0) options_.backup = backupNumber(backup_);
        // The cast gives null when the store is not a PlaceStore, and snapshotOf then reads both
        // sides as files.
        return runDiff(options_, streams.out, streams.err, dynamic_cast<PlaceStore*>(streams.files));
    }

private:
    DiffOptions options_;
    std::filesystem::path b_;
    std::string backup_;
    CLI::Option* bOption_ = nullptr;
    CLI::Option* backupOption_ = nullptr;
};

}  // namespace

// A const object at namespace scope is local to its file unless declared extern; without the word
// the command table could not link to it.
extern const CommandEntry diffCommand{
    "diff", "List the values that differ between two save states, as the windows show them; both are only read",
    makeCommand<DiffCommand>};

}  // namespace quillmoor::cli
