// The main editor: shows its window and runs until the window closes.
#include "mainwindow/MainWindow.h"
#include "shell/ProgramStart.h"
#include "shell/desktop/DesktopIdentity.h"
#include "toolkit/Toolkit.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    quillmoor::shell::prepareEditorProcess(quillmoor::shell::EditorProgram::Main);
    quillmoor::shell::answerInformationOptions(argc, argv);
    QApplication application(argc, argv);
    const QString startFile = quillmoor::shell::editorStartFile(QApplication::arguments());
    quillmoor::shell::identifyToDesktop(quillmoor::shell::EditorProgram::Main);
    quillmoor::mainwindow::MainWindow window(quillmoor::toolkit::systemToolkit());
    window.show();
    if (!startFile.isEmpty()) {
        // Once the window is up, the same open as File > Open's.
        QTimer::singleShot(0, &window, [&window, &startFile] { window.fileCommands().openStartFile(startFile); });
    }
    return QApplication::exec();
}
