// The main editor's start, as the program runs it, with an optional file to open.
#include "bench/StartupProbe.h"
#include "mainwindow/MainWindow.h"
#include "shell/desktop/EditorStart.h"

int main(int argc, char** argv)
{
    quillmoor::bench::StartupProbe probe;
    return quillmoor::shell::runEditor<quillmoor::mainwindow::MainWindow>(
        argc, argv, quillmoor::shell::EditorProgram::Main, probe.watcher());
}
