#include "cli/CommandLine.h"

int main(int argc, char** argv) { return quillmoor::cli::runCommandLine(argc, argv); }
