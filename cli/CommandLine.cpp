#include "cli/CommandLine.h"

#include "cli/CommandError.h"
#include "cli/Commands.h"
#include "cli/Fields.h"
#include "cli/JsonImport.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <sstream>

namespace quillmoor::cli {

namespace {

constexpr const char* kExitStatus =
    "Exit status: 0 done; 1 items found no label; 2 bad usage; 3 bad file (missing, unreadable,\n"
    "empty, not a save state, or too short for a field to change); 4 bad value (nothing\n"
    "written); 5 the save state could not be written.";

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

std::string setFooter()
{
    return wrapped("Fields of a character (--character N: the tab \"Character N\", 1-8; --index I: the "
                   "character index, 0-7): " +
                   characterFieldNames() + ".") +
           "\n\n"
           "Party (--party): Fol, Encounters.  Slot (--slot N, 1-512): item, qty.\n\n"
           "Field names ignore case, spaces, hyphens and underscores (\"Max HP\", max-hp, maxhp).\n"
           "Numbers take digits only, as many as the window's field; a value above a field's maximum\n"
           "becomes the maximum. Status: Normal, Death, Paralysis, Stone or Poison. Equipment and item:\n"
           "an item code 0-511, or text that only one label contains. Talents and techniques: yes or no.\n"
           "A value equal to what the file holds changes nothing.\n\n" +
           std::string(kExitStatus);
}

}  // namespace

int runCommandLine(int argc, char** argv)
{
    CLI::App app{"Shows, exports, imports and edits the party and inventory of a Quillmoor save state, in place, "
                 "with the same checks and rules as the two editor windows.",
                 "quillmoor-state"};
    app.require_subcommand(1);
    app.footer(kExitStatus);

    ShowOptions show;
    int showTab = 0;
    int showIndex = 0;
    auto* showCommand = app.add_subcommand("show", "Show the party values, the eight characters in tab order and the "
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
    auto* exportCommand = app.add_subcommand("export", "Write the party, characters and inventory as JSON (layout: "
                                                       "cli/SCHEMA.md)");
    exportCommand->add_option("FILE", exportOptions.file, "The save state")->required();
    auto* outputOption = exportCommand->add_option("-o,--output", output, "Write to this file instead of stdout");
    exportCommand->footer(kExitStatus);

    ImportOptions importOptions;
    auto* importCommand = app.add_subcommand(
        "import", "Write the values a JSON document gives (an export, whole or in part) into the save state");
    importCommand->add_option("FILE", importOptions.file, "The save state")->required();
    importCommand->add_option("DOCUMENT", importOptions.document, "The JSON document, or - for stdin")->required();
    importCommand->add_flag("-n,--dry-run", importOptions.dryRun, "List what would change (field, old, new); write nothing");
    importCommand->footer("Only the values the document names are written, and only where they differ from the file; "
                          "every other byte stays.\nA document larger than " +
                          std::to_string(kMaxImportDocumentBytes / (1024 * 1024)) +
                          " MiB is refused before it is read (an export is tens of kilobytes).\n" +
                          std::string(kExitStatus));

    SetOptions set;
    int setTab = 0;
    int setIndex = 0;
    int setSlot = 0;
    auto* setCommand = app.add_subcommand("set", "Set fields of one character, the party or one inventory slot");
    setCommand->add_option("FILE", set.file, "The save state")->required();
    setCommand->add_option("FIELD=VALUE", set.assignments, "The fields to set")->required();
    auto* setTabOption =
        setCommand->add_option("--character", setTab, "The character of tab \"Character N\"")->check(CLI::Range(1, 8));
    auto* setIndexOption =
        setCommand->add_option("--index", setIndex, "The character of this index")->check(CLI::Range(0, 7));
    auto* setPartyOption = setCommand->add_flag("--party", set.party, "The party values Fol and Encounters");
    auto* setSlotOption =
        setCommand->add_option("--slot", setSlot, "The inventory slot of this number")->check(CLI::Range(1, 512));
    const std::vector<CLI::Option*> targets{setTabOption, setIndexOption, setPartyOption, setSlotOption};
    for (auto* a : targets) {
        for (auto* b : targets) {
            if (a != b) a->excludes(b);
        }
    }
    setCommand->add_flag("-n,--dry-run", set.dryRun, "List what would change (field, old, new); write nothing");
    setCommand->footer(setFooter());

    std::string itemsText;
    auto* itemsCommand =
        app.add_subcommand("items", "List the item catalogue, or the labels that contain TEXT (any case)");
    auto* itemsTextOption = itemsCommand->add_option("TEXT", itemsText, "Part of a label");
    itemsCommand->footer(kExitStatus);

    std::filesystem::path checkFile;
    auto* checkCommand = app.add_subcommand(
        "check", "Run the opening checks and list the values the editors do not show as they are stored");
    checkCommand->add_option("FILE", checkFile, "The save state")->required();
    checkCommand->footer("Exit status 0 when the file is a save state the editors open (another version only warns), "
                         "3 when it is not.");

    // Without this, a mistyped command only gets "A subcommand is required".
    if (argc > 1 && argv[1][0] != '-') {
        const std::string name = argv[1];
        const auto commands = app.get_subcommands([](const CLI::App*) { return true; });
        if (std::none_of(commands.begin(), commands.end(), [&](const CLI::App* c) { return c->get_name() == name; })) {
            std::cerr << "quillmoor-state: unknown command \"" << name
                      << "\" (the commands are show, export, import, set, items and check; see --help)\n";
            return kBadUsage;
        }
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        app.exit(error);
        return kBadUsage;
    }

    try {
        if (showCommand->parsed()) {
            show.tab = given(showTabOption, showTab);
            show.index = given(showIndexOption, showIndex);
            return runShow(show);
        }
        if (exportCommand->parsed()) {
            if (outputOption->count() > 0) exportOptions.output = output;
            return runExport(exportOptions);
        }
        if (importCommand->parsed()) return runImport(importOptions);
        if (setCommand->parsed()) {
            set.tab = given(setTabOption, setTab);
            set.index = given(setIndexOption, setIndex);
            set.slot = given(setSlotOption, setSlot);
            return runSet(set);
        }
        if (itemsCommand->parsed()) return runItems(itemsTextOption->count() > 0 ? std::optional(itemsText) : std::nullopt);
        if (checkCommand->parsed()) return runCheck(checkFile);
    } catch (const CommandError& error) {
        std::cerr << "quillmoor-state: " << error.what() << "\n";
        return error.code();
    } catch (const std::exception& error) {
        std::cerr << "quillmoor-state: internal error: " << error.what() << "\n";
        return kInternalError;
    }
    return kBadUsage;
}

}  // namespace quillmoor::cli
