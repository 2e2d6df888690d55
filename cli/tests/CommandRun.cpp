/*
 * Runs the program's command line inside the test process, with string streams in place of the
 * console, and hands back the exit code with what was written to either output.
 */
#include "cli/CommandLine.h"
#include "cli/tests/ProgramRun.h"

#include <sstream>

namespace quillmoor::testing {

ProgramResult runCommand(const std::vector<std::string>& arguments, const std::string& input, storage::FileStore* files)
{
    std::vector<std::string> words{"quillmoor-state"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    // The argument array ends in a null pointer that the count leaves out, as main's does.
    argv.push_back(nullptr);

    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    ProgramResult result;
    result.exitCode = cli::runCommandLine(static_cast<int>(words.size()), argv.data(), {in, out, err, files});
    result.out = out.str();
    result.err = err.str();
    return result;
}

}  // namespace quillmoor::testing
