#pragma once

#include "shell/EditorMenus.h"

#include <QString>
#include <QStringList>

namespace quillmoor::shell {

// The start of either editor, before its QApplication is made: the set-up
// every program shares, and the application's name, the program's own.
void prepareEditorProcess(EditorProgram program);

// Before anything is built, even without a display: --help and --version
// print their text and end the process.
void answerInformationOptions(int argc, char** argv);
// The rest of the command line, once the application has taken its own
// options out: the one optional save state to open, as given (empty: none).
// A wrong option or a second file ends the process with a message.
QString editorStartFile(const QStringList& arguments);

}  // namespace quillmoor::shell
