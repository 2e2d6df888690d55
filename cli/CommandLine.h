#pragma once

namespace quillmoor::cli {

// Parses the command line, runs the subcommand, reports errors on stderr and
// returns the exit status.
int runCommandLine(int argc, char** argv);

}  // namespace quillmoor::cli
