#include "cli/CommandError.h"
#include "cli/Commands.h"
#include "cli/FinishEdits.h"
#include "document/JsonImport.h"
#include "state/SaveStateSession.h"
#include "state/Text.h"

#include <cerrno>
#include <system_error>

#include <fstream>
#include <istream>
#include <string>

namespace quillmoor::cli {

using namespace quillmoor::state;

namespace {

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
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > document::kMaxImportDocumentBytes) throw tooLarge(source);
    }
    return text;
}

std::string readDocument(const std::string& source, std::istream& standardInput)
{
    if (source == "-") return readAtMostTheLimit(standardInput, "standard input");
    std::error_code error;
    const auto status = std::filesystem::status(source, error);
    if (std::filesystem::exists(status)) {
        if (const std::string kind = notARegularFile(status); !kind.empty()) {
            throw CommandError(kBadFile, source + ": " + kind + ", not a JSON document");
        }
        const auto size = std::filesystem::file_size(source, error);
        if (!error && size > document::kMaxImportDocumentBytes) throw tooLarge(source);
    }
    errno = 0;
    std::ifstream in(source, std::ios::binary);
    if (in) {
        std::string text = readAtMostTheLimit(in, source);
        if (!in.bad()) return text;
    }
    const int reason = errno != 0 ? errno : EIO;
    throw CommandError(kBadFile, "cannot read " + source + ": " + std::generic_category().message(reason));
}

}  // namespace

int runImport(const ImportOptions& options, const Streams& streams)
{
    const std::string sourceName = options.document == "-" ? "standard input" : options.document;
    const document::ImportRequests imported = document::readImportDocument(readDocument(options.document, streams.in));
    SaveStateSession session(options.file, streams.err, streams.files);
    // A refused document ends the command after the open, with the file's
    // errors first: its values are not needed.
    session.open(options.dryRun ? SaveStateSession::Access::Read : SaveStateSession::Access::Write,
                 imported.problems.empty() ? SaveStateSession::Values::Decoded : SaveStateSession::Values::Skipped);
    EditOutcome outcome;
    if (imported.problems.empty()) outcome = applyEdits(imported.requests, session.party(), session.inventory());
    outcome.problems.insert(outcome.problems.begin(), imported.problems.begin(), imported.problems.end());
    return finishEdits(session, outcome, options.dryRun, sourceName, streams, !options.noBackup);
}

}  // namespace quillmoor::cli
