/*
 * Reads a JSON document from a file or standard input and applies its values to a save state. The
 * document is read and parsed before the save state is opened, so an unreadable or oversized one
 * ends the command without touching the save state. The requests then go through applyEdits
 * against the session's records, and finishEdits reports or writes the outcome. Problems of form
 * and refused values take the same way out, as problems of the outcome.
 */
#include "cli/Command.h"
#include "cli/CommandError.h"
#include "cli/CommandHelp.h"
#include "cli/FinishEdits.h"
#include "cli/Places.h"
#include "document/JsonImport.h"
#include "state/SaveStateSession.h"
#include "state/Text.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <system_error>

#include <fstream>
#include <istream>
#include <string>

namespace quillmoor::cli {

using namespace quillmoor::state;

namespace {

// Returns the error instead of throwing it, so that the throw stands visibly at each place that
// finds the limit passed.
CommandError tooLarge(const std::string& source)
{
    return CommandError(kBadValue, source + ": the document is larger than " +
                                       std::to_string(document::kMaxImportDocumentBytes / (1024 * 1024)) + " MiB (" +
                                       std::to_string(document::kMaxImportDocumentBytes) +
                                       " bytes), far more than any export; nothing read");
}

// Reads at most one buffer past the limit, so a document too large is
// refused without being held in memory.
std::string readAtMostTheLimit(std::istream& in, const std::string& source)
{
    std::string text;
    char buffer[65536];
    // The last, short read sets the stream's fail state but still delivers bytes, hence the test
    // of gcount. For 70000 bytes the first read gives 65536, the second fails with 4464, and the
    // third gives 0 and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        // A document of exactly the limit passes.
        if (text.size() > document::kMaxImportDocumentBytes) throw tooLarge(source);
    }
    return text;
}

std::string readDocument(const std::string& source, std::istream& standardInput)
{
    if (source == "-") return readAtMostTheLimit(standardInput, "standard input");
    std::error_code error;
    const auto status = std::filesystem::status(source, error);
    // A missing file is not refused here: it falls through to the open below, whose errno gives
    // the reason.
    if (std::filesystem::exists(status)) {
        // Checked before the open, because opening a named pipe can wait indefinitely for a
        // writer.
        if (const std::string kind = kindOfNonRegularFile(status); !kind.empty()) {
            throw CommandError(kBadFile, source + ": " + kind + ", not a JSON document");
        }
        const auto size = std::filesystem::file_size(source, error);
        // Spares reading a file already known to be too large. The limit is checked again while
        // reading, as the size may be unavailable here or the file may grow.
        if (!error && size > document::kMaxImportDocumentBytes) throw tooLarge(source);
    }
    // Cleared so that an earlier call's error is not reported as the reason. If the stream fails
    // without setting errno, EIO stands in for it.
    errno = 0;
    std::ifstream in(source, std::ios::binary);
    if (in) {
        std::string text = readAtMostTheLimit(in, source);
        // Reaching the end of the file sets eof and fail but not bad, so bad means a real read
        // error.
        if (!in.bad()) return text;
    }
    const int reason = errno != 0 ? errno : EIO;
    throw CommandError(kBadFile, "cannot read " + source + ": " + std::generic_category().message(reason));
}

class ImportCommand final : public Command {
public:
    void addOptions(CLI::App& app) override
    {
        app.add_option("FILE", file_, "The save state")->required();
        app.add_option("DOCUMENT", document_, "The JSON document, or - for stdin")->required();
        app.add_flag("-n,--dry-run", dryRun_, "List what would change (field, old, new); write nothing");
        app.add_flag("--no-backup", noBackup_, "Write without keeping a backup copy of the file first");
        // Help footers are made once: fuzzing runs the command line thousands
        // of times a second in one process.
        static const std::string footer =
            wrapped(
                "Only the values the document names are written, and only where they differ from the "
                "file; every other byte stays. A document larger than " +
                std::to_string(document::kMaxImportDocumentBytes / (1024 * 1024)) +
                " MiB is refused before it is read (an export is tens of kilobytes).") +
            "\n\n" + std::string(kBackupNote) + "\n\n" + std::string(kImportExitStatus);
        app.footer(footer);
    }

    int run(const Streams& streams) override
    {
        // Gives a running game's place its one canonical spelling, and throws for a malformed one
        // before the document is read.
        file_ = canonicalPlace(file_);
        const std::string sourceName = document_ == "-" ? "standard input" : document_;
        const document::ImportRequests imported = document::readImportDocument(readDocument(document_, streams.in));
        // A dry run asks only for read access, so it needs no right to write the file.
        SaveStateSession session(file_, streams.err, streams.files);
        // A refused document ends the command after the open, with the
        // file's errors first: its values are not needed.
        session.open(dryRun_ ? SaveStateSession::Access::Read : SaveStateSession::Access::Write,
                     imported.problems.empty() ? SaveStateSession::Values::Decoded : SaveStateSession::Values::Skipped);
        EditOutcome outcome;
        // Applied only when the whole document is well formed: one problem of form means none of
        // its values is tried.
        if (imported.problems.empty()) outcome = applyEdits(imported.requests, session.party(), session.inventory());
        // finishEdits throws when this list is not empty, so the problems must be in the outcome
        // before it is called.
        outcome.problems.insert(outcome.problems.begin(), imported.problems.begin(), imported.problems.end());
        // No listing mode is passed, so the default applies and an import lists each change
        // however many there are.
        return finishEdits(session, outcome, dryRun_, sourceName, streams, !noBackup_);
    }

private:
    std::filesystem::path file_;
    std::string document_;  // a path, or "-" for stdin
    bool dryRun_ = false;
    bool noBackup_ = false;
};

}  // namespace

// A const at namespace scope is visible only in its own source file unless declared extern, which
// is what lets other files refer to this entry.
extern const CommandEntry importCommand{
    "import", "Write the values a JSON document gives (an export, whole or in part) into the save state",
    makeCommand<ImportCommand>};

}  // namespace quillmoor::cli
