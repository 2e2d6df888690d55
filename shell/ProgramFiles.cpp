#include "shell/ProgramFiles.h"

#include "shell/BuildSettings.h"

namespace quillmoor::shell {

QString programName(EditorProgram program)
{
    return program == EditorProgram::Main ? QStringLiteral("Quillmoor Save State Editor - Main")
                                          : QStringLiteral("Quillmoor Save State Editor - Item");
}

QString programFileName(EditorProgram program)
{
    return programName(program) + QString::fromUtf8(build::executableSuffix);
}

QString helpTextFileName(EditorProgram program) { return programName(program) + QStringLiteral(".txt"); }

EditorProgram otherProgram(EditorProgram program)
{
    return program == EditorProgram::Main ? EditorProgram::Item : EditorProgram::Main;
}

}  // namespace quillmoor::shell
