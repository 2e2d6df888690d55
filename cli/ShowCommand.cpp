/*
 * Prints one save state, or one character of it, as text. It settles the path, opens a session on
 * it, warns if the file is short, and then writes a title line and the text formatShow builds from
 * the session's records. Nothing goes to the output stream before the open has succeeded.
 */
#include "cli/Command.h"
#include "cli/CommandHelp.h"
#include "cli/Places.h"
#include "cli/ShowFormat.h"
#include "state/Fields.h"
#include "state/SaveStateSession.h"
#include "state/Text.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <ostream>

namespace quillmoor::cli {

using namespace quillmoor::state;

namespace {

constexpr const char* kShowExitStatus =
    "Exit status: 0 done; 2 bad usage; 3 bad file (missing, unreadable, empty or not a save\n"
    "state); 5 the output could not be written.";

class ShowCommand final : public Command {
public:
    void addOptions(CLI::App& app) override
    {
        app.add_option("FILE", file_, "The save state")->required();
        tabOption_ =
            app.add_option("--character", tab_, "Only the character of tab \"Character N\"")->check(CLI::Range(1, 8));
        indexOption_ = app.add_option("--index", index_, "Only the character of this index")
                           ->check(CLI::Range(0, 7))
                           ->excludes(tabOption_);
        app.footer(kShowExitStatus);
    }

    int run(const Streams& streams) override
    {
        file_ = canonicalPlace(file_);
        // This is the session from state/, not the class of the same name in cli/. Including
        // cli/SaveStateSession.h here would hide it, as a name in the enclosing namespace wins
        // over one from a using directive.
        SaveStateSession session(file_, streams.err, streams.files);
        session.open();
        session.warnIfShort();
        // Index 0 is a real character, so the default 0 cannot stand for "not given". An empty
        // value shows everything.
        std::optional<int> only = given(indexOption_, index_);
        if (tabOption_->count() > 0) only = characterIndexOfTab(tab_);
        streams.out << state::printable(file_.string()) << ": " << session.kindOfFile() << "\n\n"
                    << formatShow(session.party(), session.inventory(), only);
        return 0;
    }

private:
    std::filesystem::path file_;
    int tab_ = 0;    // one character only, by its tab "Character N"
    int index_ = 0;  // one character only, by its index
    CLI::Option* tabOption_ = nullptr;
    CLI::Option* indexOption_ = nullptr;
};

}  // namespace

extern const CommandEntry showCommand{
    "show", "Show the party values, the eight characters in tab order and the inventory slots in use",
    makeCommand<ShowCommand>};

}  // namespace quillmoor::cli
