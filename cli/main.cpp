#include "cli/CommandLine.h"
#include "savestate/ProcessSetup.h"

int main(int argc, char** argv)
{
    quillmoor::prepareProcess();
    return quillmoor::cli::runCommandLine(argc, argv);
}
