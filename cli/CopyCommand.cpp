#include "cli/Command.h"
#include "cli/CommandHelp.h"
#include "cli/FinishEdits.h"
#include "cli/Places.h"
#include "state/SaveStateSession.h"
#include "state/ValueCopy.h"

#include <CLI/CLI.hpp>

#include <string>

namespace quillmoor::cli {

using namespace quillmoor::state;

namespace {

// Every value the editors own (or the party's or the inventory's half) from
// one save state into another, of any emulator.
struct CopyOptions {
    std::filesystem::path from;
    std::filesystem::path to;
    bool party = false;      // the party values and the eight characters
    bool inventory = false;  // the 512 slots; neither flag: both halves
    bool dryRun = false;
    bool noBackup = false;
};

class CopyCommand final : public Command {
public:
    void addOptions(CLI::App& app) override
    {
        auto& copy = options_;
        app.add_option("FROM", copy.from, "The save state to copy from (only read)")->required();
        app.add_option("TO", copy.to, "The save state to write")->required();
        app.add_flag("--party", copy.party, "Only the party values and the eight characters");
        app.add_flag("--inventory", copy.inventory, "Only the 512 inventory slots");
        app.add_flag("-n,--dry-run", copy.dryRun, "List what would change (field, old, new); write nothing");
        app.add_flag("--no-backup", copy.noBackup, "Write without keeping a backup copy of the file first");
        static const std::string footer =
            wrapped(
                "TO gets the values FROM shows, through the same checks, lock and writes as "
                "import: only the fields that differ are written, every other byte of TO stays, "
                "and its emulator's file stays its emulator's file. Slots empty in FROM are "
                "emptied in TO.") +
            "\n\n" + std::string(kBackupNote) + "\n\n" + std::string(kImportExitStatus);
        app.footer(footer);
    }

    int run(const Streams& streams) override
    {
        options_.from = canonicalPlace(options_.from);
        options_.to = canonicalPlace(options_.to);
        const CopyOptions& options = options_;
        SaveStateSession from(options.from, streams.err, streams.files);
        from.open();
        SaveStateSession session(options.to, streams.err, streams.files);
        session.open(options.dryRun ? SaveStateSession::Access::Read : SaveStateSession::Access::Write);
        // FROM's values as it stores them, not as typed: a value the windows
        // show and keep on a save, though no one could type it, is copied.
        const bool both = options.party == options.inventory;
        const EditOutcome outcome = copyValues(from.party(), from.inventory(), session.party(), session.inventory(),
                                               {both || options.party, both || options.inventory});
        return finishEdits(session, outcome, options.dryRun, options.from.string(), streams, !options.noBackup);
    }

private:
    CopyOptions options_;
};

}  // namespace

extern const CommandEntry copyCommand{
    "copy", "Copy the party, the characters and the inventory from one save state into another, of any emulator",
    makeCommand<CopyCommand>};

}  // namespace quillmoor::cli
