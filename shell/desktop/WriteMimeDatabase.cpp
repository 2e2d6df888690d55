// Writes the desktop's file-type database of the save states the editors
// open, made from the formats' table, to the file named on the command line.
#include "formats/SaveStateFormats.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.xml\n", argv[0]);
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << quillmoor::formats::mimeDatabase();
    out.close();
    return out ? 0 : 1;
}
