// The yardstick: an empty main window with the editors' menu bar.
#include "bench/StartupProbe.h"
#include "shell/EditorMenus.h"
#include "toolkit/Toolkit.h"

#include <QMainWindow>

int main(int argc, char** argv)
{
    return quillmoor::bench::runStartupProbe(argc, argv, [] {
        auto window = std::make_unique<QMainWindow>();
        quillmoor::shell::installEditorMenus(*window, quillmoor::shell::EditorProgram::Main,
                                             quillmoor::toolkit::systemToolkit());
        window->resize(780, 380);
        return window;
    });
}
