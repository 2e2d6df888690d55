#pragma once

#include "shell/EditorMenus.h"

namespace quillmoor::shell {

// The start of either editor, before its QApplication is made: the set-up
// every program shares, and the application's name, the program's own.
void prepareEditorProcess(EditorProgram program);

}  // namespace quillmoor::shell
