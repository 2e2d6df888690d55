// The item editor's start, as the program runs it, with an optional file to open.
#include "bench/StartupProbe.h"
#include "items/window/ItemWindow.h"
#include "shell/desktop/EditorStart.h"

int main(int argc, char** argv)
{
    quillmoor::bench::StartupProbe probe;
    return quillmoor::shell::runEditor<quillmoor::items::ItemWindow>(argc, argv, quillmoor::shell::EditorProgram::Item,
                                                                     probe.watcher());
}
