// The main editor's window, as the program starts it.
#include "bench/StartupProbe.h"
#include "mainwindow/MainWindow.h"
#include "shell/desktop/DesktopIdentity.h"
#include "toolkit/Toolkit.h"

int main(int argc, char** argv)
{
    return quillmoor::bench::runStartupProbe(argc, argv, [] {
        quillmoor::shell::identifyToDesktop(quillmoor::shell::EditorProgram::Main);
        return std::make_unique<quillmoor::mainwindow::MainWindow>(quillmoor::toolkit::systemToolkit());
    });
}
