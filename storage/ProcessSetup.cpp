/*
 * Ignores SIGXFSZ where the platform defines it, so an oversized write returns an error.
 */
#include "storage/ProcessSetup.h"

#include <csignal>

namespace quillmoor::storage {

void prepareProcess()
{
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace quillmoor::storage
