#pragma once

#include <chrono>

namespace quillmoor::storage {

enum class LockResult { Locked, Busy, Failed };

// The advisory lock every writer of a save state holds while it writes, so
// that two saves never interleave their writes. It belongs to the open handle
// and ends when the handle is closed. A writer that finds the file locked
// tries again until `wait` has passed, then gives up with Busy.
inline constexpr std::chrono::milliseconds kLockWait{5000};

LockResult lockForWriting(int handle, std::chrono::milliseconds wait = kLockWait);
void unlock(int handle);

}  // namespace quillmoor::storage
