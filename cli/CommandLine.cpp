#include "cli/CommandLine.h"

#include "catalogue/ItemCatalogue.h"
#include "character/StatusCodes.h"
#include "cli/CommandError.h"
#include "cli/Commands.h"
#include "cli/DescriptorOutput.h"
#include "cli/DiffCommand.h"
#include "document/JsonImport.h"
#include "items/InventoryLayout.h"
#include "state/Fields.h"
#include "state/NearestNames.h"
#include "state/Selection.h"
#include "state/Text.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string_view>
#include <system_error>

namespace quillmoor::cli {

using namespace quillmoor::state;

namespace {

constexpr const char* kExitStatus =
    "Exit status: 0 done; 1 items found no label, or diff found a difference; 2 bad usage; 3 bad\n"
    "file (missing, unreadable, empty, not a save state, or too short for a field to change); 4\n"
    "bad value (nothing written); 5 the save state could not be written, changed since it was\n"
    "read, is being written by another program, or no backup copy could be made (nothing written).\n"
    "When the reader of the output goes away (a closed pipe), the command ends silently, as SIGPIPE\n"
    "ends the standard tools.";

// Each command's help lists the statuses that command can end with, and no
// other. Every command ends with 5 when its output cannot be written (a full
// disk); a reader that goes away ends it as a closed pipe ends any tool.
constexpr const char* kShowExitStatus =
    "Exit status: 0 done; 2 bad usage; 3 bad file (missing, unreadable, empty or not a save\n"
    "state); 5 the output could not be written.";
constexpr const char* kExportExitStatus =
    "Exit status: 0 done; 2 bad usage; 3 bad file (missing, unreadable, empty or not a save\n"
    "state); 5 the export could not be written.";
constexpr const char* kEditExitStatus =
    "Exit status: 0 done (or nothing to change); 2 bad usage (an unknown field or option); 3 bad\n"
    "file (missing, unreadable, empty, not a save state, or too short for a field to change); 4\n"
    "bad value (nothing written); 5 the save state could not be written, changed since it was\n"
    "read, is being written by another program, or no backup copy could be made (nothing written).";
constexpr const char* kImportExitStatus =
    "Exit status: 0 done (or nothing to change); 2 bad usage; 3 bad file (the save state or the\n"
    "document missing or unreadable; the save state empty, not a save state, or too short for a\n"
    "field to change); 4 bad value or document (nothing written); 5 the save state could not be\n"
    "written, changed since it was read, is being written by another program, or no backup copy\n"
    "could be made (nothing written).";
constexpr const char* kDiffExitStatus =
    "Exit status: 0 the files are the same; 1 something differs; 2 bad usage; 3 bad file (or no\n"
    "such backup); 5 the output could not be written.";
constexpr const char* kItemsExitStatus =
    "Exit status: 0 labels listed; 1 no label holds TEXT; 2 bad usage; 5 the output could not be\n"
    "written.";
constexpr const char* kCheckExitStatus =
    "Exit status: 0 the file is a save state the editors open (another version only warns); 2 bad\n"
    "usage; 3 it is not (missing, unreadable, empty or not a save state); 5 the output could not\n"
    "be written.";
constexpr const char* kBackupsExitStatus =
    "Exit status: 0 listed (also when the file has no backups, or is missing and has some); 2 bad\n"
    "usage; 3 the file is missing and has no backups; 5 the output could not be written.";
constexpr const char* kRestoreExitStatus =
    "Exit status: 0 restored; 2 bad usage; 3 no backup to restore, or one that cannot be read, or\n"
    "(without --force) a backup of another file or size, or a missing file; 5 the file could not\n"
    "be written or backed up first, or another program is writing it (nothing written).";

// Where backups are and how to list and restore them.
constexpr const char* kBackupPlace =
    "Backups are kept in $XDG_DATA_HOME/quillmoor/backups/ (~/.local/share/quillmoor/backups/\n"
    "when XDG_DATA_HOME is not set), named \"<file name> <yyyy-mm-dd hh-mm-ss>.bak\", each with the\n"
    "full path of its file beside it; the newest 20 of each file are kept. List them with\n"
    "\"quillmoor-state backups FILE\" and put one back with \"quillmoor-state restore FILE [BACKUP]\".";

// How the writing commands write, for their help.
constexpr const char* kBackupNote =
    "Before it writes, a copy of the whole file is kept in $XDG_DATA_HOME/quillmoor/backups/\n"
    "(~/.local/share/quillmoor/backups/ when XDG_DATA_HOME is not set), named \"<file name>\n"
    "<yyyy-mm-dd hh-mm-ss>.bak\". Of each file the first backup, the newest of each of the last\n"
    "30 days and the newest 20 are kept. List them with\n"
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
           std::string(kBackupNote) + "\n\n" + std::string(kEditExitStatus);
}

// Output that did not reach its reader fails the command even when
// everything before it went well: a full disk is a failed write, with its
// reason; a reader that went away (a closed pipe, `| head`) only ends it.
int checkedOutput(int status, const Streams& streams)
{
    auto* descriptor = dynamic_cast<DescriptorOutput*>(streams.out.rdbuf());
    // Without a descriptor of its own, the reason of a failed write is
    // whatever errno the flush leaves.
    errno = 0;
    if (streams.out) streams.out.flush();
    if (streams.out) return status;
    const int error = descriptor != nullptr ? descriptor->error() : errno;
    if (error == EPIPE) return kOutputClosed;
    streams.err << "quillmoor-state: cannot write the output: "
                << (error != 0 ? std::generic_category().message(error) : std::string("the output stream failed"))
                << "\n";
    return status == kSuccess || status == kNothingFound ? kWriteFailed : status;
}

std::string lowerFirst(std::string text)
{
    // A word, not a name in capitals ("FILE is required").
    if (!text.empty() && (text.size() == 1 || !std::isupper(static_cast<unsigned char>(text[1])))) {
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return text;
}

// The first word of the command line that looks like an option but is none
// of the command's, with the nearest of its options: "set: unknown option
// --dry-rn (did you mean `--dry-run`?)". Nothing when every option is known.
std::optional<std::string> unknownOption(const CLI::App& app, const std::vector<CLI::App*>& commands, int argc,
                                         char** argv)
{
    const CLI::App* command = &app;
    std::string prefix;
    if (argc > 1) {
        for (const auto* candidate : commands) {
            if (candidate->get_name() == argv[1]) {
                command = candidate;
                prefix = candidate->get_name() + ": ";
            }
        }
    }
    std::vector<std::string> names;
    for (const auto* option : command->get_options()) {
        for (const auto& name : option->get_lnames()) names.push_back("--" + name);
        for (const auto& name : option->get_snames()) names.push_back("-" + name);
    }
    if (command == &app) names.push_back("--version");
    for (int i = command == &app ? 1 : 2; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--") break;
        if (word.size() < 2 || word[0] != '-' || std::isdigit(static_cast<unsigned char>(word[1]))) continue;
        const std::string name = word.substr(0, word.find('='));
        if (std::find(names.begin(), names.end(), name) != names.end()) continue;
        std::vector<std::string> longNames;
        std::copy_if(names.begin(), names.end(), std::back_inserter(longNames),
                     [](const std::string& n) { return n.starts_with("--"); });
        const std::string hint = didYouMean(nearestNames(name, longNames));
        return prefix + "unknown option " + name +
               (hint.empty() ? " (see quillmoor-state " + (prefix.empty() ? std::string() : command->get_name() + " ") +
                                   "--help)"
                             : hint);
    }
    return std::nullopt;
}

// What the parser fills: every command's values, and the options whose
// presence a command asks about. Only the command that runs is built.
struct Words {
    ShowOptions show;
    int showTab = 0;
    int showIndex = 0;
    CLI::Option* showTabOption = nullptr;
    CLI::Option* showIndexOption = nullptr;

    ExportOptions exportOptions;
    std::string output;
    CLI::Option* outputOption = nullptr;

    ImportOptions importOptions;
    CopyOptions copy;

    SetOptions set;
    int setIndex = 0;
    std::string setTabs;
    std::string setSlots;
    CLI::Option* setTabOption = nullptr;
    CLI::Option* setIndexOption = nullptr;
    CLI::Option* setSlotOption = nullptr;

    DiffOptions diff;
    std::filesystem::path diffB;
    std::string diffBackup;
    CLI::Option* diffBOption = nullptr;
    CLI::Option* diffBackupOption = nullptr;

    std::string itemsText;
    CLI::Option* itemsTextOption = nullptr;

    std::filesystem::path checkFile;
    std::filesystem::path backupsFile;

    RestoreOptions restore;
    std::string restoreBackupName;
    CLI::Option* restoreBackupOption = nullptr;
};

void addShow(CLI::App& command, Words& words)
{
    command.add_option("FILE", words.show.file, "The save state")->required();
    words.showTabOption = command.add_option("--character", words.showTab, "Only the character of tab \"Character N\"")
                              ->check(CLI::Range(1, 8));
    words.showIndexOption = command.add_option("--index", words.showIndex, "Only the character of this index")
                                ->check(CLI::Range(0, 7))
                                ->excludes(words.showTabOption);
    command.footer(kShowExitStatus);
}

void addExport(CLI::App& command, Words& words)
{
    command.add_option("FILE", words.exportOptions.file, "The save state")->required();
    words.outputOption = command.add_option("-o,--output", words.output, "Write to this file instead of stdout");
    command.footer(kExportExitStatus);
}

void addImport(CLI::App& command, Words& words)
{
    auto& options = words.importOptions;
    command.add_option("FILE", options.file, "The save state")->required();
    command.add_option("DOCUMENT", options.document, "The JSON document, or - for stdin")->required();
    command.add_flag("-n,--dry-run", options.dryRun, "List what would change (field, old, new); write nothing");
    command.add_flag("--no-backup", options.noBackup, "Write without keeping a backup copy of the file first");
    // Help footers are made once: fuzzing runs the command line thousands of
    // times a second in one process.
    static const std::string footer =
        wrapped(
            "Only the values the document names are written, and only where they differ from the "
            "file; every other byte stays. A document larger than " +
            std::to_string(document::kMaxImportDocumentBytes / (1024 * 1024)) +
            " MiB is refused before it is read (an export is tens of kilobytes).") +
        "\n\n" + std::string(kBackupNote) + "\n\n" + std::string(kImportExitStatus);
    command.footer(footer);
}

void addCopy(CLI::App& command, Words& words)
{
    auto& copy = words.copy;
    command.add_option("FROM", copy.from, "The save state to copy from (only read)")->required();
    command.add_option("TO", copy.to, "The save state to write")->required();
    command.add_flag("--party", copy.party, "Only the party values and the eight characters");
    command.add_flag("--inventory", copy.inventory, "Only the 512 inventory slots");
    command.add_flag("-n,--dry-run", copy.dryRun, "List what would change (field, old, new); write nothing");
    command.add_flag("--no-backup", copy.noBackup, "Write without keeping a backup copy of the file first");
    static const std::string footer =
        wrapped(
            "TO gets the values FROM shows, through the same checks, lock and writes as "
            "import: only the fields that differ are written, every other byte of TO stays, "
            "and its emulator's file stays its emulator's file. Slots empty in FROM are "
            "emptied in TO.") +
        "\n\n" + std::string(kBackupNote) + "\n\n" + std::string(kImportExitStatus);
    command.footer(footer);
}

void addSet(CLI::App& command, Words& words)
{
    auto& set = words.set;
    command.add_option("FILE", set.file, "The save state")->required();
    command.add_option("FIELD=VALUE", set.assignments, "The fields to set")->required();
    words.setTabOption = command.add_option("--character", words.setTabs,
                                            "The characters of tabs \"Character N\": N, all, N-M or a list (1-3,8)");
    words.setIndexOption =
        command.add_option("--index", words.setIndex, "The character of this index")->check(CLI::Range(0, 7));
    auto* partyOption = command.add_flag("--party", set.party, "The party values Fol and Encounters");
    words.setSlotOption =
        command.add_option("--slot", words.setSlots, "The inventory slots: N, all, N-M or a list (1-20,30)");
    const std::vector<CLI::Option*> targets{words.setTabOption, words.setIndexOption, partyOption, words.setSlotOption};
    for (auto* a : targets) {
        for (auto* b : targets) {
            if (a != b) a->excludes(b);
        }
    }
    command.add_flag("-n,--dry-run", set.dryRun, "List what would change (field, old, new); write nothing");
    command.add_flag("--no-backup", set.noBackup, "Write without keeping a backup copy of the file first");
    static const std::string footer = setFooter();
    command.footer(footer);
}

void addDiff(CLI::App& command, Words& words)
{
    command.add_option("A", words.diff.a, "The first save state (with --backup: the save state)")->required();
    words.diffBOption = command.add_option("B", words.diffB, "The second save state");
    words.diffBackupOption =
        command.add_option("--backup", words.diffBackup, "Compare A's newest backup (or N-th newest) with A")
            ->expected(0, 1)
            ->type_name("[N]")
            ->excludes(words.diffBOption);
    command.add_flag("--json", words.diff.json,
                     "Write the differences as JSON (layout: SCHEMA.md, installed in share/doc/quillmoor/)");
    static const std::string footer =
        wrapped(
            "Lists the party values, then each character in tab order and the inventory slots, "
            "field by field: A's value -> B's value, with the stored value of one shown "
            "otherwise. Bytes that no field owns are only counted. Backups are looked for in " +
            backupFolderHelp() + ".") +
        "\n\n" + kDiffExitStatus;
    command.footer(footer);
}

void addItems(CLI::App& command, Words& words)
{
    words.itemsTextOption = command.add_option("TEXT", words.itemsText, "Part of a label");
    command.footer(kItemsExitStatus);
}

void addCheck(CLI::App& command, Words& words)
{
    command.add_option("FILE", words.checkFile, "The save state")->required();
    command.footer(kCheckExitStatus);
}

void addBackups(CLI::App& command, Words& words)
{
    command.add_option("FILE", words.backupsFile, "The save state (by its full path, as the backups record it)")
        ->required();
    static const std::string footer =
        wrapped(
            "The backups are found by the full path they record, so a file that is gone still "
            "has its list, which says that the file is missing.") +
        "\n\n" + std::string(kBackupPlace) + "\n\n" + kBackupsExitStatus;
    command.footer(footer);
}

void addRestore(CLI::App& command, Words& words)
{
    command.add_option("FILE", words.restore.file, "The save state")->required();
    words.restoreBackupOption =
        command.add_option("BACKUP", words.restoreBackupName,
                           "The backup: its path or its name in the backup folder (default: the newest)");
    command.add_flag("--force", words.restore.force,
                     "Restore a backup of another file, or of another size, all the same, or recreate a "
                     "missing file");
    static const std::string footer =
        wrapped(
            "The file keeps its place (the same file, written in place). Without --force a "
            "backup made of another file, or of another size than the file now, is refused "
            "and nothing is written; so is a file that is missing. What the file holds is "
            "backed up first, and the restored bytes are flushed to the disk and read back.") +
        "\n\n" + std::string(kBackupPlace) + "\n\n" + kRestoreExitStatus;
    command.footer(footer);
}

struct Command {
    const char* name;
    const char* description;
    void (*add)(CLI::App& command, Words& words);
};

// The commands in the order the help lists them.
constexpr Command kCommands[] = {
    {"show", "Show the party values, the eight characters in tab order and the inventory slots in use", addShow},
    {"export",
     "Write the party, characters and inventory as JSON (layout: SCHEMA.md, installed in share/doc/quillmoor/)",
     addExport},
    {"import", "Write the values a JSON document gives (an export, whole or in part) into the save state", addImport},
    {"copy", "Copy the party, the characters and the inventory from one save state into another, of any emulator",
     addCopy},
    {"set", "Set fields of characters, the party or inventory slots, the same values for each", addSet},
    {"diff", "List the values that differ between two save states, as the windows show them; both are only read",
     addDiff},
    {"items", "List the item catalogue, or the labels that contain TEXT (any case)", addItems},
    {"check", "Run the opening checks and list the values the editors do not show as they are stored", addCheck},
    {"backups", "List the backup copies of a save state, newest first, with their time and size", addBackups},
    {"restore", "Put a backup copy's bytes back into a save state, after backing up what it holds now", addRestore},
};

// The command the words name, as the parser picks it: the first word before
// "--" that is a command's name (the tool's own options take no value).
const Command* namedCommand(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--") break;
        for (const auto& command : kCommands) {
            if (word == command.name) return &command;
        }
    }
    return nullptr;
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

    // A command line that names a command builds that command alone, with
    // its options: building every command's options was most of the time a
    // short command took. Without one, every command is listed by its name
    // and description, for the help and for the error that none was given.
    Words words;
    const Command* named = namedCommand(argc, argv);
    CLI::App* chosen = nullptr;
    if (named != nullptr) {
        chosen = app.add_subcommand(named->name, named->description);
        named->add(*chosen, words);
    } else {
        for (const auto& command : kCommands) app.add_subcommand(command.name, command.description);
    }

    const auto commands = app.get_subcommands([](const CLI::App*) { return true; });
    // Without this, a mistyped command only gets "A subcommand is required".
    if (argc > 1 && argv[1][0] != '-') {
        const std::string name = argv[1];
        if (std::none_of(std::begin(kCommands), std::end(kCommands),
                         [&](const Command& c) { return name == c.name; })) {
            std::vector<std::string> names;
            for (const auto& command : kCommands) names.push_back(command.name);
            const std::string hint = didYouMean(nearestNames(name, names));
            streams.err << "quillmoor-state: unknown command \"" << name << "\""
                        << (hint.empty() ? " (the commands are show, export, import, copy, set, diff, items, check, "
                                           "backups and restore; see --help)"
                                         : hint)
                        << "\n";
            return kBadUsage;
        }
    }
    // The parser would only say that a command is missing.
    if (argc > 1 && argv[1][0] == '-') {
        if (const auto unknown = unknownOption(app, commands, 2, argv)) {
            streams.err << "quillmoor-state: " << *unknown << "\n";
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
        if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
            if (const auto unknown = unknownOption(app, commands, argc, argv)) {
                streams.err << "quillmoor-state: " << *unknown << "\n";
                return kBadUsage;
            }
        }
        // Every message of the program, the parser's too, says whose it is,
        // and goes on in lower case after that.
        streams.err << "quillmoor-state: " << lowerFirst(error.what()) << " (see quillmoor-state --help)\n";
        return kBadUsage;
    }
    if (chosen == nullptr || !chosen->parsed()) return kBadUsage;

    try {
        const std::string_view name = named->name;
        if (name == "show") {
            words.show.tab = given(words.showTabOption, words.showTab);
            words.show.index = given(words.showIndexOption, words.showIndex);
            return runShow(words.show, streams);
        }
        if (name == "export") {
            if (words.outputOption->count() > 0) words.exportOptions.output = words.output;
            return runExport(words.exportOptions, streams);
        }
        if (name == "import") return runImport(words.importOptions, streams);
        if (name == "copy") return runCopy(words.copy, streams);
        if (name == "set") {
            auto& set = words.set;
            if (words.setTabOption->count() > 0) set.tabs = parseSelection(words.setTabs, 1, 8, "--character");
            set.index = given(words.setIndexOption, words.setIndex);
            if (words.setSlotOption->count() > 0) {
                set.slots = parseSelection(words.setSlots, 1, items::kSlotCount, "--slot");
            }
            return runSet(set, streams);
        }
        if (name == "diff") {
            if (words.diffBOption->count() > 0) words.diff.b = words.diffB;
            if (words.diffBackupOption->count() > 0) words.diff.backup = backupNumber(words.diffBackup);
            return runDiff(words.diff, streams.out, streams.err);
        }
        if (name == "items") {
            return runItems(words.itemsTextOption->count() > 0 ? std::optional(words.itemsText) : std::nullopt,
                            streams);
        }
        if (name == "check") return runCheck(words.checkFile, streams);
        if (name == "backups") return runBackups(words.backupsFile, streams.out, streams.err);
        if (name == "restore") {
            if (words.restoreBackupOption->count() > 0) words.restore.backup = words.restoreBackupName;
            return runRestore(words.restore, streams.out, streams.err);
        }
    } catch (const CommandError& error) {
        // File names and a document's keys in it may hold control characters.
        streams.err << "quillmoor-state: " << state::printable(error.what(), true) << "\n";
        return error.code();
    } catch (const StateError& error) {
        streams.err << "quillmoor-state: " << state::printable(error.what(), true) << "\n";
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
