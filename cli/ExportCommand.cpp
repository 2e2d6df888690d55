#include "cli/CommandError.h"
#include "cli/Commands.h"
#include "document/JsonExport.h"
#include "savestate/ReplaceFile.h"
#include "state/SaveStateSession.h"

#include <ostream>

namespace quillmoor::cli {

using namespace quillmoor::state;

int runExport(const ExportOptions& options, const Streams& streams)
{
    std::error_code error;
    if (options.output && std::filesystem::equivalent(*options.output, options.file, error)) {
        throw CommandError(kBadUsage, options.output->string() + ": is the save state itself; export to another file");
    }
    SaveStateSession session(options.file, streams.err, streams.files);
    session.open();
    // A file name need not be UTF-8; JSON text must be.
    const std::string text = document::exportDocument(session.party(), session.inventory(),
                                                      options.file.filename().string(), session.kindOfFile())
                                 .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
                             "\n";
    if (!options.output) {
        streams.out << text;
        return kSuccess;
    }
    // A failed export leaves the previous one at the path as it was; a
    // device or FIFO at the path is written to, never replaced.
    if (const auto reason = savestate::writeOutputFile(*options.output, text)) {
        throw CommandError(kWriteFailed, options.output->string() + ": cannot write the export: " + *reason);
    }
    return kSuccess;
}

}  // namespace quillmoor::cli
