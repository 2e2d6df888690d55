#include "cli/CommandLine.h"
#include "savestate/ProcessSetup.h"

#include <csignal>
#include <iostream>

int main(int argc, char** argv)
{
    quillmoor::savestate::prepareProcess();
#ifdef SIGPIPE
    // A reader that went away (a closed pipe) is a failed write of the output,
    // reported with its exit status, not a silent end of the program.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    return quillmoor::cli::runCommandLine(argc, argv, {std::cin, std::cout, std::cerr});
}
