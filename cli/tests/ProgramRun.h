#pragma once

// Runs the built quillmoor-state as a user would, capturing what it prints.

#include <string>
#include <vector>

namespace quillmoor::testing {

struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

ProgramResult runProgram(const std::vector<std::string>& arguments, const std::string& input = {});

}  // namespace quillmoor::testing
