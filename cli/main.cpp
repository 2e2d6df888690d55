#include "cli/CommandLine.h"
#include "savestate/ProcessSetup.h"

#include <iostream>

int main(int argc, char** argv)
{
    quillmoor::savestate::prepareProcess();
    return quillmoor::cli::runCommandLine(argc, argv, {std::cin, std::cout, std::cerr});
}
