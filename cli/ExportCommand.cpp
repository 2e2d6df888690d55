#include "cli/CommandError.h"
#include "cli/Commands.h"
#include "cli/JsonExport.h"
#include "cli/SaveStateSession.h"

#include <fstream>
#include <iostream>

namespace quillmoor::cli {

int runExport(const ExportOptions& options)
{
    SaveStateSession session(options.file);
    session.open();
    const std::string text =
        exportDocument(session.party(), session.inventory(), options.file.filename().string()).dump(2) + "\n";
    if (!options.output) {
        std::cout << text;
        return kSuccess;
    }
    std::ofstream out(*options.output, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw CommandError(kBadFile, options.output->string() + ": cannot write the export there");
    return kSuccess;
}

}  // namespace quillmoor::cli
