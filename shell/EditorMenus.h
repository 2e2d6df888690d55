#pragma once

#include "toolkit/Toolkit.h"

#include <QString>

#include <functional>

class QAction;
class QMainWindow;

namespace quillmoor::shell {

enum class EditorProgram { Main, Item };

// The menu entries a window wires to its own commands. The shell's own
// commands (Exit, Help, Editors, About) are wired by installEditorMenus.
struct EditorMenus {
    QAction* fileOpen = nullptr;
    QAction* fileSave = nullptr;
    QAction* fileExit = nullptr;
    QAction* editorsOther = nullptr;  // Editors > Item, or Editors > Main
    QAction* helpHelp = nullptr;
    QAction* helpSearchForItem = nullptr;  // item editor only
    QAction* helpAbout = nullptr;
};

// Where the shell's commands find the program files and how the program
// ends. The programs use the defaults; tests point them elsewhere.
struct ShellEnvironment {
    // The folder that holds both programs and both help texts; empty: the
    // folder of the running program.
    QString programFolder;
    // Ends the program at once; empty: leave the event loop without closing
    // or asking any window.
    std::function<void()> endProgram;
};

// Builds the program's whole menu bar on its main window and wires the
// shell's commands. File > Save starts unavailable. Every shortcut acts
// wherever the focus is in the window, text fields included. Closing the
// window ends the program, whatever other windows are open.
EditorMenus installEditorMenus(QMainWindow& window, EditorProgram program, toolkit::Toolkit& toolkit);
EditorMenus installEditorMenus(QMainWindow& window, EditorProgram program, toolkit::Toolkit& toolkit,
                               ShellEnvironment environment);

}  // namespace quillmoor::shell
