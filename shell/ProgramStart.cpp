#include "shell/ProgramStart.h"

#include "savestate/ProcessSetup.h"
#include "shell/ProgramFiles.h"

#include <QCoreApplication>

namespace quillmoor::shell {

void prepareEditorProcess(EditorProgram program)
{
    savestate::prepareProcess();
    QCoreApplication::setApplicationName(programName(program));
}

}  // namespace quillmoor::shell
