#include "cli/Commands.h"
#include "cli/ShowFormat.h"
#include "state/Fields.h"
#include "state/SaveStateSession.h"

#include <ostream>

namespace quillmoor::cli {

using namespace quillmoor::state;

int runShow(const ShowOptions& options, const Streams& streams)
{
    SaveStateSession session(options.file, streams.err);
    session.open();
    session.warnIfShort();
    std::optional<int> only = options.index;
    if (options.tab) only = characterIndexOfTab(*options.tab);
    streams.out << options.file.string() << ": ZSNES save state"
                << (session.otherVersion() ? " of another version than V0.6" : " V0.6") << "\n\n"
                << formatShow(session.party(), session.inventory(), only);
    return 0;
}

}  // namespace quillmoor::cli
