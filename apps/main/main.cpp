// The main editor: shows its window and runs until the window closes.
#include "mainwindow/MainWindow.h"
#include "shell/desktop/DesktopIdentity.h"
#include "toolkit/Toolkit.h"

#include <QApplication>

#include <csignal>

int main(int argc, char** argv)
{
#ifdef SIGXFSZ
    // A write the system refuses for the file's size must fail as a step
    // (with its question), not end the program with a save half written.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    QApplication application(argc, argv);
    quillmoor::shell::identifyToDesktop(quillmoor::shell::EditorProgram::Main);
    quillmoor::mainwindow::MainWindow window(quillmoor::toolkit::systemToolkit());
    window.show();
    return application.exec();
}
