#pragma once

#include "shell/EditorMenus.h"

#include <QIcon>
#include <QString>

namespace quillmoor {

// The programs' own icon, a quill over a save card, drawn from pictures of 16
// to 128 pixels; it offers a window the sizes 16 to 64. Each picture is read
// from the program's resources only when first drawn.
QIcon applicationIcon();

}  // namespace quillmoor

namespace quillmoor::shell {

// The desktop entry that starts the program, without ".desktop":
// "quillmoor-main-editor" or "quillmoor-item-editor".
QString desktopEntryName(EditorProgram program);

// Names the running program to the desktop before its first window exists:
// the application name (the class of its windows, which the desktop entry's
// StartupWMClass names), the desktop entry (a Wayland window's application id)
// and the icon of every window. The class stays the same whether the program
// was started by its own file name or by a command that links to it.
void identifyToDesktop(EditorProgram program);

}  // namespace quillmoor::shell
