#pragma once

namespace quillmoor::storage {

// What every program sets up first, before it touches a file: a write that
// the system refuses for the file's size fails as a step (asked about or
// reported like any other failed write) instead of ending the program with a
// change half written.
void prepareProcess();

}  // namespace quillmoor::storage
