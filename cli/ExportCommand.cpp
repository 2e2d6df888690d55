/*
 * Reads a save state through a session and writes its party and inventory as one JSON text, to
 * standard output or to a file. The output path is checked against the save state first, and the
 * text is complete before the output is touched, so a state that cannot be opened leaves an
 * earlier export alone.
 */
#include "cli/Command.h"
#include "cli/CommandError.h"
#include "cli/Places.h"
#include "document/JsonExport.h"
#include "state/SaveStateSession.h"
#include "state/Text.h"
#include "storage/ReplaceFile.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace quillmoor::cli {

using namespace quillmoor::state;

namespace {

constexpr const char* kExportExitStatus =
    "Exit status: 0 done; 2 bad usage; 3 bad file (missing, unreadable, empty or not a save\n"
    "state); 5 the export could not be written.";

class ExportCommand final : public Command {
public:
    void addOptions(CLI::App& app) override
    {
        app.add_option("FILE", file_, "The save state")->required();
        outputOption_ = app.add_option("-o,--output", output_, "Write to this file instead of stdout");
        app.footer(kExportExitStatus);
    }

    int run(const Streams& streams) override
    {
        file_ = canonicalPlace(file_);
        const bool toFile = outputOption_->count() > 0;  // stdout when not given
        std::error_code error;
        // Compares the files themselves, not the spelling of the paths, so a link to the save
        // state is caught too. With an error code the call returns false instead of throwing, so
        // an output file that does not exist yet passes.
        if (toFile && std::filesystem::equivalent(output_, file_, error)) {
            throw CommandError(
                kBadUsage, state::printable(output_.string()) + ": is the save state itself; export to another file");
        }
        SaveStateSession session(file_, streams.err, streams.files);
        session.open();
        // A file name need not be UTF-8; JSON text must be.
        const std::string text = document::exportDocument(session.party(), session.inventory(),
                                                          file_.filename().string(), session.kindOfFile())
                                     .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
                                 "\n";
        // A failed write to the stream does not show here: the command line flushes after the
        // command has returned and changes the status then.
        if (!toFile) {
            streams.out << text;
            return kSuccess;
        }
        // A failed export leaves the previous one at the path as it was; a
        // device or FIFO at the path is written to, never replaced.
        if (const auto reason = storage::writeOutputFile(output_, text)) {
            throw CommandError(kWriteFailed,
                               state::printable(output_.string()) + ": cannot write the export: " + *reason);
        }
        return kSuccess;
    }

private:
    std::filesystem::path file_;
    std::filesystem::path output_;
    CLI::Option* outputOption_ = nullptr;
};

}  // namespace

extern const CommandEntry exportCommand{
    "export",
    "Write the party, characters and inventory as JSON (layout: SCHEMA.md, installed in share/doc/quillmoor/)",
    makeCommand<ExportCommand>};

}  // namespace quillmoor::cli
