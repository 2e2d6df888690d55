#pragma once

#include "toolkit/Toolkit.h"

#include <QString>

#include <functional>

class QAction;
class QMainWindow;
class QMenu;

namespace quillmoor::shell {

enum class EditorProgram { Main, Item };

// The menu entries a window wires to its own commands. The shell's own
// commands (Exit, Help, Editors, About) are wired by installEditorMenus.
struct EditorMenus {
    QAction* fileOpen = nullptr;
    QMenu* fileOpenRecent = nullptr;  // filled by the window's file commands
    QAction* fileOpenRunningGame = nullptr;
    QAction* fileBackups = nullptr;  // unavailable until a file is open
    QAction* fileReload = nullptr;   // unavailable until a file is open
    QAction* fileSave = nullptr;
    QAction* fileSaveAs = nullptr;  // unavailable until a file is open
    QAction* fileExit = nullptr;
    QAction* editUndo = nullptr;  // both unavailable until there is a step to take
    QAction* editRedo = nullptr;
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
    // Asked before Exit or closing the window ends the program; false keeps
    // it running. Empty: always ends.
    std::function<bool()> mayEnd;
    // The file the window has open, passed on to the other program by
    // Editors; empty function or text: none.
    std::function<QString()> currentFile;
    // Keeps what the window remembers (its place) once the program is about
    // to end by Exit or closing. Empty: nothing.
    std::function<void()> remember;
};

// Builds the program's whole menu bar on its main window and wires the
// shell's commands. File > Save, File > Reload, Edit > Undo and Edit > Redo
// start unavailable; the window's own commands make them available. Every shortcut acts
// wherever the focus is in the window, text fields included. Closing the
// window ends the program, whatever other windows are open, once the
// environment's mayEnd agrees.
EditorMenus installEditorMenus(QMainWindow& window, EditorProgram program, toolkit::Toolkit& toolkit);
EditorMenus installEditorMenus(QMainWindow& window, EditorProgram program, toolkit::Toolkit& toolkit,
                               ShellEnvironment environment);

}  // namespace quillmoor::shell
