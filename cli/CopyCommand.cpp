#include "cli/Command.h"
#include "cli/CommandHelp.h"
#include "cli/FinishEdits.h"
#include "cli/Places.h"
#include "document/JsonExport.h"
#include "document/JsonImport.h"
#include "items/InventoryLayout.h"
#include "state/SaveStateSession.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <set>
#include <string>

namespace quillmoor::cli {

using namespace quillmoor::state;

namespace {

// Every value the editors own (or the party's or the inventory's half) from
// one save state into another, of any emulator, as an import of the first
// one's export would write it.
struct CopyOptions {
    std::filesystem::path from;
    std::filesystem::path to;
    bool party = false;      // the party values and the eight characters
    bool inventory = false;  // the 512 slots; neither flag: both halves
    bool dryRun = false;
    bool noBackup = false;
};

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
        const document::ImportRequests imported = document::readImportDocument(copiedDocument(from, options));
        SaveStateSession session(options.to, streams.err, streams.files);
        session.open(options.dryRun ? SaveStateSession::Access::Read : SaveStateSession::Access::Write);
        EditOutcome outcome;
        if (imported.problems.empty()) outcome = applyEdits(imported.requests, session.party(), session.inventory());
        outcome.problems.insert(outcome.problems.begin(), imported.problems.begin(), imported.problems.end());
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
