/*
 * Takes and drops an exclusive flock on an open handle, polling so that the wait can be bounded.
 */
#include "storage/FileLock.h"

#include <sys/file.h>
#include <cerrno>
#include <thread>

namespace quillmoor::storage {

LockResult lockForWriting(int handle, std::chrono::milliseconds wait)
{
    if (handle < 0) return LockResult::Failed;
    const auto giveUp = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(handle, LOCK_EX | LOCK_NB) == 0) return LockResult::Locked;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return LockResult::Failed;
        // Checked after a try, so a wait of 0 still tries once; 50 ms tries at about 0, 20, 40 and
        // 60.
        if (std::chrono::steady_clock::now() >= giveUp) return LockResult::Busy;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void unlock(int handle)
{
    if (handle >= 0) ::flock(handle, LOCK_UN);
}

}  // namespace quillmoor::storage
