#pragma once

// Runs quillmoor-state's command line, capturing what it prints: in this
// process (runCommand), or the built program as a user runs it (runProgram).

#include "safekeeping/DiskStore.h"

#include <string>
#include <vector>

namespace quillmoor::testing {

struct ProgramResult {
    int exitCode = -1;  // -1 when a signal ended it
    int signal = 0;     // the signal that ended it, if one did
    std::string out;
    std::string err;
};

// `files` is where the save states live: the disk unless another store is given.
ProgramResult runCommand(const std::vector<std::string>& arguments, const std::string& input = {},
                         storage::FileStore* files = &safekeeping::diskStore());
ProgramResult runProgram(const std::vector<std::string>& arguments, const std::string& input = {});
// The program with its standard output on this handle (/dev/full, a pipe
// nobody reads); `out` of the result stays empty.
ProgramResult runProgramWritingTo(int outHandle, const std::vector<std::string>& arguments,
                                  const std::string& input = {});

}  // namespace quillmoor::testing
