#pragma once

#include "toolkit/Toolkit.h"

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
    QAction* editorsOther = nullptr;       // Editors > Item, or Editors > Main
    QAction* helpHelp = nullptr;
    QAction* helpSearchForItem = nullptr;  // item editor only
    QAction* helpAbout = nullptr;
};

// Builds the program's whole menu bar on its main window. File > Save starts
// unavailable. Every shortcut acts wherever the focus is in the window, text
// fields included.
EditorMenus installEditorMenus(QMainWindow& window, EditorProgram program, toolkit::Toolkit& toolkit);

}  // namespace quillmoor::shell
