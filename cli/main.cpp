#include "cli/CommandLine.h"

#include <csignal>
#include <iostream>

int main(int argc, char** argv)
{
#ifdef SIGXFSZ
    // A write refused for the file's size must fail and be reported, not end
    // the program with a change half written.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    return quillmoor::cli::runCommandLine(argc, argv, {std::cin, std::cout, std::cerr});
}
