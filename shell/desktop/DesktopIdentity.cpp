#include "shell/desktop/DesktopIdentity.h"

#include "shell/ProgramFiles.h"

#include <QApplication>
#include <QGuiApplication>

// The resource lives in a static library: naming its initialiser here keeps
// the linker from dropping it from the programs.
static void registerIconResource() { Q_INIT_RESOURCE(quillmoor_icon); }

namespace quillmoor {

QIcon applicationIcon()
{
    registerIconResource();
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128}) {
        icon.addFile(QStringLiteral(":/quillmoor/icons/quillmoor-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace quillmoor

namespace quillmoor::shell {

QString desktopEntryName(EditorProgram program)
{
    return program == EditorProgram::Main ? QStringLiteral("quillmoor-main-editor")
                                          : QStringLiteral("quillmoor-item-editor");
}

void identifyToDesktop(EditorProgram program)
{
    QCoreApplication::setApplicationName(programName(program));
    QGuiApplication::setDesktopFileName(desktopEntryName(program));
    QApplication::setWindowIcon(applicationIcon());
}

}  // namespace quillmoor::shell
