#pragma once

#include "shell/EditorMenus.h"
#include "toolkit/Toolkit.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>

namespace quillmoor::shell {

// Told of the window just before it is first shown: for the start-up
// benchmark, which watches a start from inside the process.
using StartWatcher = std::function<void(QMainWindow&)>;

// The whole start of either editor, up to its event loop: process set-up,
// --help and --version, the application, the start file, the desktop's view
// of the program, the window, and the start file's open once the window is up.
int runEditor(int argc, char** argv, EditorProgram program,
              const std::function<std::unique_ptr<QMainWindow>()>& makeWindow,
              const std::function<void(QMainWindow&, const QString&)>& openStartFile, const StartWatcher& watcher = {});

// The same for a window type made from the system toolkit that opens files
// through fileCommands(), as both editors' windows do.
template <typename Window>
int runEditor(int argc, char** argv, EditorProgram program, const StartWatcher& watcher = {})
{
    return runEditor(
        argc, argv, program, [] { return std::make_unique<Window>(toolkit::systemToolkit()); },
        [](QMainWindow& window, const QString& file) {
            static_cast<Window&>(window).fileCommands().openStartFile(file);
        },
        watcher);
}

}  // namespace quillmoor::shell
