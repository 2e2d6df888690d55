#include "cli/CommandError.h"
#include "cli/Commands.h"
#include "cli/FinishEdits.h"
#include "cli/JsonImport.h"
#include "cli/SaveStateSession.h"
#include "cli/Text.h"

#include <cerrno>
#include <system_error>

#include <fstream>
#include <istream>
#include <iterator>

namespace quillmoor::cli {

namespace {

std::string readDocument(const std::string& source, std::istream& standardInput)
{
    if (source == "-") {
        return std::string(std::istreambuf_iterator<char>(standardInput), std::istreambuf_iterator<char>());
    }
    std::error_code error;
    const auto status = std::filesystem::status(source, error);
    if (std::filesystem::exists(status)) {
        if (const std::string kind = notARegularFile(status); !kind.empty()) {
            throw CommandError(kBadFile, source + ": " + kind + ", not a JSON document");
        }
    }
    errno = 0;
    std::ifstream in(source, std::ios::binary);
    if (in) {
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.bad()) return text;
    }
    const int reason = errno != 0 ? errno : EIO;
    throw CommandError(kBadFile, "cannot read " + source + ": " + std::generic_category().message(reason));
}

}  // namespace

int runImport(const ImportOptions& options, const Streams& streams)
{
    const std::string sourceName = options.document == "-" ? "standard input" : options.document;
    const ImportRequests document = readImportDocument(readDocument(options.document, streams.in));
    SaveStateSession session(options.file, streams.err);
    session.open();
    EditOutcome outcome;
    if (document.problems.empty()) outcome = applyEdits(document.requests, session.party(), session.inventory());
    outcome.problems.insert(outcome.problems.begin(), document.problems.begin(), document.problems.end());
    return finishEdits(session, outcome, options.dryRun, sourceName, streams, !options.noBackup);
}

}  // namespace quillmoor::cli
