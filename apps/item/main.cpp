// The item editor: shows its window and runs until the window is closed.
#include "items/window/ItemWindow.h"
#include "shell/ProgramStart.h"
#include "shell/desktop/DesktopIdentity.h"
#include "toolkit/Toolkit.h"

#include <QApplication>

int main(int argc, char** argv)
{
    quillmoor::shell::prepareEditorProcess(quillmoor::shell::EditorProgram::Item);
    QApplication application(argc, argv);
    quillmoor::shell::identifyToDesktop(quillmoor::shell::EditorProgram::Item);
    quillmoor::items::ItemWindow window(quillmoor::toolkit::systemToolkit());
    window.show();
    return QApplication::exec();
}
