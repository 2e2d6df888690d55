#include "cli/CommandLine.h"

#include "cli/CommandError.h"
#include "cli/CommandHelp.h"
#include "cli/DescriptorOutput.h"
#include "cli/Places.h"
#include "state/NearestNames.h"
#include "state/Text.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <iterator>
#include <ostream>
#include <string_view>
#include <system_error>

namespace quillmoor::cli {

using namespace quillmoor::state;

namespace {

constexpr const char* kExitStatus =
    "Exit status: 0 done; 1 items found no label, or diff found a difference; 2 bad usage; 3 bad\n"
    "file (missing, unreadable, empty, not a save state, or too short for a field to change); 4\n"
    "bad value (nothing written); 5 the save state could not be written, changed since it was\n"
    "read, is being written by another program, or no backup copy could be made (nothing written);\n"
    "6 check found values far outside what the game writes (probably another game's state).\n"
    "When the reader of the output goes away (a closed pipe), the command ends silently, as SIGPIPE\n"
    "ends the standard tools.";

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

// The command the words name, as the parser picks it: the first word before
// "--" that is a command's name (the tool's own options take no value).
const CommandEntry* namedCommand(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--") break;
        for (const auto* command : commandTable()) {
            if (word == command->name) return command;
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
    app.footer(std::string(kBackupNote) + "\n\n" + kRunningGameNote + "\n\n" + kExitStatus);

    // A command line that names a command builds that command alone, with
    // its options: building every command's options was most of the time a
    // short command took. Without one, every command is listed by its name
    // and description, for the help and for the error that none was given.
    const CommandEntry* named = namedCommand(argc, argv);
    std::unique_ptr<Command> command;
    CLI::App* chosen = nullptr;
    if (named != nullptr) {
        chosen = app.add_subcommand(named->name, named->description);
        command = named->make();
        command->addOptions(*chosen);
    } else {
        for (const auto* entry : commandTable()) app.add_subcommand(entry->name, entry->description);
    }

    const auto commands = app.get_subcommands([](const CLI::App*) { return true; });
    // Without this, a mistyped command only gets "A subcommand is required".
    if (argc > 1 && argv[1][0] != '-') {
        const std::string name = argv[1];
        const auto table = commandTable();
        if (std::none_of(table.begin(), table.end(), [&](const CommandEntry* c) { return name == c->name; })) {
            std::vector<std::string> names;
            for (const auto* entry : table) names.push_back(entry->name);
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
        // A running game is reached over the network only when the save
        // states are the disk's: a command run in memory reaches none.
        static const GameConnector overUdp = connectToRetroArch;
        const GameConnector* games = streams.games != nullptr                     ? streams.games
                                     : streams.files == &safekeeping::diskStore() ? &overUdp
                                                                                  : nullptr;
        PlaceStore places(*streams.files, games);
        return command->run({streams.in, streams.out, streams.err, &places, games});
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
}

}  // namespace

int runCommandLine(int argc, char** argv, const Streams& streams)
{
    return checkedOutput(runParsedCommandLine(argc, argv, streams), streams);
}

}  // namespace quillmoor::cli
