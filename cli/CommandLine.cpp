#include "cli/CommandLine.h"

#include "catalogue/ItemCatalogue.h"
#include "character/StatusCodes.h"
#include "cli/CommandError.h"
#include "cli/Commands.h"
#include "cli/DiffCommand.h"
#include "document/JsonImport.h"
#include "items/InventoryLayout.h"
#include "state/Fields.h"
#include "state/Selection.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <ostream>
#include <sstream>
#include <system_error>

namespace quillmoor::cli {

using namespace quillmoor::state;

namespace {

constexpr const char* kExitStatus =
    "Exit status: 0 done; 1 items found no label, or diff found a difference; 2 bad usage; 3 bad\n"
    "file (missing, unreadable, empty, not a save state, or too short for a field to change); 4\n"
    "bad value (nothing written); 5 the save state could not be written, changed since it was\n"
    "read, is being written by another program, or no backup copy could be made (nothing written).";

// Where backups are and how to put one back, for the writing commands' help.
constexpr const char* kBackupNote =
    "Before it writes, a copy of the whole file is kept in $XDG_DATA_HOME/quillmoor/backups/\n"
    "(~/.local/share/quillmoor/backups/ when XDG_DATA_HOME is not set), named \"<file name>\n"
    "<yyyy-mm-dd hh-mm-ss>.bak\"; the newest 20 of each file are kept. List them with\n"
    "\"quillmoor-state backups FILE\" and put one back with \"quillmoor-state restore FILE [BACKUP]\".\n"
    "Only the fields that change are written, each in one write, while the file is locked\n"
    "against other writers; a field that changed in the file since it was read stops the command\n"
    "before anything is written.";

std::optional<int> given(const CLI::Option* option, int value)
{
    return option->count() > 0 ? std::optional<int>(value) : std::nullopt;
}

// Help footers are printed as they are: break a long list at spaces.
std::string wrapped(const std::string& text, std::size_t width = 92)
{
    std::string result;
    std::size_t lineLength = 0;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        if (lineLength > 0 && lineLength + 1 + word.size() > width) {
            result += "\n";
            lineLength = 0;
        } else if (lineLength > 0) {
            result += " ";
            ++lineLength;
        }
        result += word;
        lineLength += word.size();
    }
    return result;
}

// "Normal, Death, Paralysis, Stone or Poison"
std::string statusNameList()
{
    std::string list;
    const auto& names = character::kStatusNames;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) list += i + 1 == names.size() ? " or " : ", ";
        list += names[i];
    }
    return list;
}

std::string backupFolderHelp()
{
    return "$XDG_DATA_HOME/quillmoor/backups (~/.local/share/quillmoor/backups when unset), named "
           "\"<file name> <yyyy-mm-dd hh-mm-ss>.bak\"";
}

// --backup alone is the newest backup; --backup N the N-th newest.
int backupNumber(const std::string& text)
{
    if (text.empty()) return 1;
    if (text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) {
        throw CommandError(kBadUsage,
                           "diff: --backup takes the number of a backup, 1 for the newest, not \"" + text + "\"");
    }
    return std::stoi(text);
}

std::string setFooter()
{
    return wrapped(
               "Fields of a character (--character N: the tab \"Character N\", 1-8; --index I: the "
               "character index, 0-7): " +
               characterFieldNames() + ".") +
           "\n\n"
           "Party (--party): Fol, Encounters.  Slot (--slot N, 1-" +
           std::to_string(items::kSlotCount) +
           "): item, qty.\n\n"
           "--character and --slot take all, a range or a list (--character all, --slot 1-20,\n"
           "--slot 1-3,9): every one named gets the same values, and one refused value writes nothing.\n\n"
           "Field names ignore case, spaces, hyphens and underscores (\"Max HP\", max-hp, maxhp).\n"
           "Numbers take digits only, as many as the window's field; a value above a field's maximum\n"
           "becomes the maximum; max gives the largest value the field takes (Level=max is 255, qty=max\n"
           "20, HP=max 9999). Status: " +
           statusNameList() +
           ". Equipment and item:\n"
           "an item code 0-" +
           std::to_string(catalogue::kItemCodeCount - 1) +
           ", or text that only one label contains. Talents and techniques: yes or no.\n"
           "A value equal to what the file holds changes nothing.\n\n" +
           std::string(kBackupNote) + "\n\n" + std::string(kExitStatus);
}

// Output that did not reach its reader (a full disk, a closed pipe) fails the
// command even when everything before it went well.
int checkedOutput(int status, const Streams& streams)
{
    // A write that failed during the command left its reason in errno (the
    // failed stream makes no further calls); otherwise the flush is the test.
    if (streams.out) {
        errno = 0;
        streams.out.flush();
        if (streams.out) return status;
    }
    const int error = errno;
    streams.err << "quillmoor-state: cannot write the output: "
                << (error != 0 ? std::generic_category().message(error) : std::string("the output stream failed"))
                << "\n";
    return status == kSuccess || status == kNothingFound ? kWriteFailed : status;
}

int runParsedCommandLine(int argc, char** argv, const Streams& streams)
{
    CLI::App app{
        "Shows, exports, imports, edits and compares the party and inventory of Quillmoor save states, in "
        "place, with the same checks and rules as the two editor windows.",
        "quillmoor-state"};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("quillmoor-state ") + QUILLMOOR_VERSION, "Print the version");
    app.footer(std::string(kBackupNote) + "\n\n" + kExitStatus);

    ShowOptions show;
    int showTab = 0;
    int showIndex = 0;
    auto* showCommand = app.add_subcommand("show",
                                           "Show the party values, the eight characters in tab order and the "
                                           "inventory slots in use");
    showCommand->add_option("FILE", show.file, "The save state")->required();
    auto* showTabOption = showCommand->add_option("--character", showTab, "Only the character of tab \"Character N\"")
                              ->check(CLI::Range(1, 8));
    auto* showIndexOption = showCommand->add_option("--index", showIndex, "Only the character of this index")
                                ->check(CLI::Range(0, 7))
                                ->excludes(showTabOption);
    showCommand->footer(kExitStatus);

    ExportOptions exportOptions;
    std::string output;
    auto* exportCommand = app.add_subcommand("export",
                                             "Write the party, characters and inventory as JSON (layout: "
                                             "SCHEMA.md, installed in share/doc/quillmoor/)");
    exportCommand->add_option("FILE", exportOptions.file, "The save state")->required();
    auto* outputOption = exportCommand->add_option("-o,--output", output, "Write to this file instead of stdout");
    exportCommand->footer(kExitStatus);

    ImportOptions importOptions;
    auto* importCommand = app.add_subcommand(
        "import", "Write the values a JSON document gives (an export, whole or in part) into the save state");
    importCommand->add_option("FILE", importOptions.file, "The save state")->required();
    importCommand->add_option("DOCUMENT", importOptions.document, "The JSON document, or - for stdin")->required();
    importCommand->add_flag("-n,--dry-run", importOptions.dryRun,
                            "List what would change (field, old, new); write nothing");
    importCommand->add_flag("--no-backup", importOptions.noBackup,
                            "Write without keeping a backup copy of the file first");
    importCommand->footer(wrapped("Only the values the document names are written, and only where they differ from the "
                                  "file; every other byte stays. A document larger than " +
                                  std::to_string(document::kMaxImportDocumentBytes / (1024 * 1024)) +
                                  " MiB is refused before it is read (an export is tens of kilobytes).") +
                          "\n\n" + std::string(kBackupNote) + "\n\n" + std::string(kExitStatus));

    SetOptions set;
    int setIndex = 0;
    std::string setTabs;
    std::string setSlots;
    auto* setCommand =
        app.add_subcommand("set", "Set fields of characters, the party or inventory slots, the same values for each");
    setCommand->add_option("FILE", set.file, "The save state")->required();
    setCommand->add_option("FIELD=VALUE", set.assignments, "The fields to set")->required();
    auto* setTabOption = setCommand->add_option(
        "--character", setTabs, "The characters of tabs \"Character N\": N, all, N-M or a list (1-3,8)");
    auto* setIndexOption =
        setCommand->add_option("--index", setIndex, "The character of this index")->check(CLI::Range(0, 7));
    auto* setPartyOption = setCommand->add_flag("--party", set.party, "The party values Fol and Encounters");
    auto* setSlotOption =
        setCommand->add_option("--slot", setSlots, "The inventory slots: N, all, N-M or a list (1-20,30)");
    const std::vector<CLI::Option*> targets{setTabOption, setIndexOption, setPartyOption, setSlotOption};
    for (auto* a : targets) {
        for (auto* b : targets) {
            if (a != b) a->excludes(b);
        }
    }
    setCommand->add_flag("-n,--dry-run", set.dryRun, "List what would change (field, old, new); write nothing");
    setCommand->add_flag("--no-backup", set.noBackup, "Write without keeping a backup copy of the file first");
    setCommand->footer(setFooter());

    DiffOptions diff;
    std::filesystem::path diffB;
    std::string diffBackup;
    auto* diffCommand = app.add_subcommand(
        "diff", "List the values that differ between two save states, as the windows show them; both are only read");
    diffCommand->add_option("A", diff.a, "The first save state (with --backup: the save state)")->required();
    auto* diffBOption = diffCommand->add_option("B", diffB, "The second save state");
    auto* diffBackupOption =
        diffCommand->add_option("--backup", diffBackup, "Compare A's newest backup (or N-th newest) with A")
            ->expected(0, 1)
            ->type_name("[N]")
            ->excludes(diffBOption);
    diffCommand->add_flag("--json", diff.json, "Write the differences as JSON (layout: cli/SCHEMA.md)");
    diffCommand->footer(wrapped("Lists the party values, then each character in tab order and the inventory slots, "
                                "field by field: A's value -> B's value, with the stored value of one shown "
                                "otherwise. Bytes that no field owns are only counted. Backups are looked for in " +
                                backupFolderHelp() + ".") +
                        "\n\nExit status: 0 the files are the same; 1 something differs; 2 bad usage; 3 bad file.");

    std::string itemsText;
    auto* itemsCommand =
        app.add_subcommand("items", "List the item catalogue, or the labels that contain TEXT (any case)");
    auto* itemsTextOption = itemsCommand->add_option("TEXT", itemsText, "Part of a label");
    itemsCommand->footer(kExitStatus);

    std::filesystem::path checkFile;
    auto* checkCommand = app.add_subcommand(
        "check", "Run the opening checks and list the values the editors do not show as they are stored");
    checkCommand->add_option("FILE", checkFile, "The save state")->required();
    checkCommand->footer(
        "Exit status 0 when the file is a save state the editors open (another version only warns), "
        "3 when it is not.");

    std::filesystem::path backupsFile;
    auto* backupsCommand = app.add_subcommand("backups",
                                              "List the backup copies of a save state, newest first, with "
                                              "their time and size");
    backupsCommand->add_option("FILE", backupsFile, "The save state (by its full path, as the backups record it)")
        ->required();
    backupsCommand->footer(std::string(kBackupNote) + "\n\nExit status 0.");

    RestoreOptions restore;
    std::string restoreBackupName;
    auto* restoreCommand = app.add_subcommand(
        "restore", "Put a backup copy's bytes back into a save state, after backing up what it holds now");
    restoreCommand->add_option("FILE", restore.file, "The save state")->required();
    auto* restoreBackupOption = restoreCommand->add_option(
        "BACKUP", restoreBackupName, "The backup: its path or its name in the backup folder (default: the newest)");
    restoreCommand->add_flag("--force", restore.force,
                             "Restore a backup of another file, or of another size, all the same");
    restoreCommand->footer(wrapped("The file keeps its place (the same file, written in place). Without --force a "
                                   "backup made of another file, or of another size than the file now, is refused "
                                   "and nothing is written.") +
                           "\n\n" + std::string(kBackupNote) + "\n\n" + std::string(kExitStatus));

    // Without this, a mistyped command only gets "A subcommand is required".
    if (argc > 1 && argv[1][0] != '-') {
        const std::string name = argv[1];
        const auto commands = app.get_subcommands([](const CLI::App*) { return true; });
        if (std::none_of(commands.begin(), commands.end(), [&](const CLI::App* c) { return c->get_name() == name; })) {
            streams.err
                << "quillmoor-state: unknown command \"" << name
                << "\" (the commands are show, export, import, set, diff, items, check, backups and restore; see "
                   "--help)\n";
            return kBadUsage;
        }
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help, streams.out, streams.err);
    } catch (const CLI::CallForAllHelp& help) {
        return app.exit(help, streams.out, streams.err);
    } catch (const CLI::CallForVersion& version) {
        return app.exit(version, streams.out, streams.err);
    } catch (const CLI::ParseError& error) {
        // Every message of the program, the parser's too, says whose it is.
        streams.err << "quillmoor-state: " << error.what() << " (see quillmoor-state --help)\n";
        return kBadUsage;
    }

    try {
        if (showCommand->parsed()) {
            show.tab = given(showTabOption, showTab);
            show.index = given(showIndexOption, showIndex);
            return runShow(show, streams);
        }
        if (exportCommand->parsed()) {
            if (outputOption->count() > 0) exportOptions.output = output;
            return runExport(exportOptions, streams);
        }
        if (importCommand->parsed()) return runImport(importOptions, streams);
        if (setCommand->parsed()) {
            if (setTabOption->count() > 0) set.tabs = parseSelection(setTabs, 1, 8, "--character");
            set.index = given(setIndexOption, setIndex);
            if (setSlotOption->count() > 0) set.slots = parseSelection(setSlots, 1, items::kSlotCount, "--slot");
            return runSet(set, streams);
        }
        if (diffCommand->parsed()) {
            if (diffBOption->count() > 0) diff.b = diffB;
            if (diffBackupOption->count() > 0) diff.backup = backupNumber(diffBackup);
            return runDiff(diff, streams.out, streams.err);
        }
        if (itemsCommand->parsed())
            return runItems(itemsTextOption->count() > 0 ? std::optional(itemsText) : std::nullopt, streams);
        if (checkCommand->parsed()) return runCheck(checkFile, streams);
        if (backupsCommand->parsed()) return runBackups(backupsFile, streams.out, streams.err);
        if (restoreCommand->parsed()) {
            if (restoreBackupOption->count() > 0) restore.backup = restoreBackupName;
            return runRestore(restore, streams.out, streams.err);
        }
    } catch (const CommandError& error) {
        streams.err << "quillmoor-state: " << error.what() << "\n";
        return error.code();
    } catch (const StateError& error) {
        streams.err << "quillmoor-state: " << error.what() << "\n";
        return exitCodeOf(error.failure());
    } catch (const std::exception& error) {
        streams.err << "quillmoor-state: internal error: " << error.what() << "\n";
        return kInternalError;
    }
    return kBadUsage;
}

}  // namespace

int runCommandLine(int argc, char** argv, const Streams& streams)
{
    return checkedOutput(runParsedCommandLine(argc, argv, streams), streams);
}

}  // namespace quillmoor::cli
