// The main editor: shows its window and runs until the window closes.
#include "mainwindow/MainWindow.h"
#include "shell/ProgramStart.h"
#include "shell/desktop/DesktopIdentity.h"
#include "toolkit/Toolkit.h"

#include <QApplication>

int main(int argc, char** argv)
{
    quillmoor::shell::prepareEditorProcess(quillmoor::shell::EditorProgram::Main);
    QApplication application(argc, argv);
    quillmoor::shell::identifyToDesktop(quillmoor::shell::EditorProgram::Main);
    quillmoor::mainwindow::MainWindow window(quillmoor::toolkit::systemToolkit());
    window.show();
    return QApplication::exec();
}
