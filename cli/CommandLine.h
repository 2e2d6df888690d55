#pragma once

#include "cli/Command.h"

namespace quillmoor::cli {

// Parses the command line, runs the subcommand, reports errors on the error
// stream and returns the exit status.
int runCommandLine(int argc, char** argv, const Streams& streams);

}  // namespace quillmoor::cli
