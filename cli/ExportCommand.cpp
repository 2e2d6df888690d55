#include "cli/CommandError.h"
#include "cli/Commands.h"
#include "cli/JsonExport.h"
#include "cli/SaveStateSession.h"

#include <fstream>
#include <ostream>

namespace quillmoor::cli {

int runExport(const ExportOptions& options, const Streams& streams)
{
    std::error_code error;
    if (options.output && std::filesystem::equivalent(*options.output, options.file, error)) {
        throw CommandError(kBadUsage, options.output->string() + ": is the save state itself; export to another file");
    }
    SaveStateSession session(options.file, streams.err);
    session.open();
    // A file name need not be UTF-8; JSON text must be.
    const std::string text = exportDocument(session.party(), session.inventory(), options.file.filename().string())
                                 .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
                             "\n";
    if (!options.output) {
        streams.out << text;
        return kSuccess;
    }
    std::ofstream out(*options.output, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw CommandError(kBadFile, options.output->string() + ": cannot write the export there");
    return kSuccess;
}

}  // namespace quillmoor::cli
