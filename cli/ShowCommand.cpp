#include "cli/Commands.h"
#include "cli/ShowFormat.h"
#include "state/Fields.h"
#include "state/SaveStateSession.h"

#include <ostream>

namespace quillmoor::cli {

using namespace quillmoor::state;

int runShow(const ShowOptions& options, const Streams& streams)
{
    SaveStateSession session(options.file, streams.err, streams.files);
    session.open();
    session.warnIfShort();
    std::optional<int> only = options.index;
    if (options.tab) only = characterIndexOfTab(*options.tab);
    streams.out << options.file.string() << ": " << session.kindOfFile() << "\n\n"
                << formatShow(session.party(), session.inventory(), only);
    return 0;
}

}  // namespace quillmoor::cli
