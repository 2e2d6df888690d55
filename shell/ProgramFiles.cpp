/*
 * Builds the names of both editors' program files and help texts from one base name for each
 * program, so the two files of a program differ only in what is appended.
 */
#include "shell/ProgramFiles.h"

#include "opensave/ProgramNames.h"
#include "shell/BuildSettings.h"

namespace quillmoor::shell {

QString programName(EditorProgram program)
{
    const std::string_view name =
        program == EditorProgram::Main ? opensave::kMainProgramName : opensave::kItemProgramName;
    // A string_view need not end in a zero byte, so the length is passed along with the pointer.
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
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
