#include "cli/CommandError.h"
#include "cli/Commands.h"
#include "cli/FinishEdits.h"
#include "cli/JsonImport.h"
#include "cli/SaveStateSession.h"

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
    if (!std::filesystem::is_regular_file(source, error)) throw CommandError(kBadFile, source + ": no such file");
    std::ifstream in(source, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw CommandError(kBadFile, source + ": the file could not be read");
    return text;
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
