/*
 * Ignores SIGXFSZ where it exists, so a write past the file-size limit fails with an error instead
 * of ending the process.
 */
#include "savestate/ProcessSetup.h"

#include <csignal>

namespace quillmoor::savestate {

void prepareProcess()
{
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace quillmoor::savestate
