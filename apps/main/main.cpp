// The main editor: shows its window and runs until the window closes.
#include "mainwindow/MainWindow.h"
#include "toolkit/Toolkit.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    quillmoor::mainwindow::MainWindow window(quillmoor::toolkit::systemToolkit());
    window.show();
    return application.exec();
}
