#pragma once

#include "shell/EditorMenus.h"

#include <QString>

namespace quillmoor::shell {

// The two programs and their help texts sit side by side in one folder under
// these fixed names; each program finds the other's files there.
QString programName(EditorProgram program);       // "Quillmoor Save State Editor - Main"
QString programFileName(EditorProgram program);   // the name plus the platform's executable suffix
QString helpTextFileName(EditorProgram program);  // the name plus ".txt"
EditorProgram otherProgram(EditorProgram program);

}  // namespace quillmoor::shell
