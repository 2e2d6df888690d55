// Writes the benchmarks' player save state (a .zst) to the path given, so
// that the page's benchmark opens the same realistic file the command line's
// benchmarks read.
#include "bench/PlayerSaveState.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.zst\n", argv[0]);
        return 2;
    }
    quillmoor::bench::writePlayerSaveState(argv[1]);
    return 0;
}
