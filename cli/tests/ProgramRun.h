#pragma once

// Runs quillmoor-state's command line, capturing what it prints: in this
// process (runCommand), or the built program as a user runs it (runProgram).

#include <string>
#include <vector>

namespace quillmoor::testing {

struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

ProgramResult runCommand(const std::vector<std::string>& arguments, const std::string& input = {});
ProgramResult runProgram(const std::vector<std::string>& arguments, const std::string& input = {});

}  // namespace quillmoor::testing
