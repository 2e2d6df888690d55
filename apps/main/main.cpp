// The main editor: shows its window and runs until the window closes.
#include "mainwindow/MainWindow.h"
#include "shell/desktop/EditorStart.h"

int main(int argc, char** argv)
{
    return quillmoor::shell::runEditor<quillmoor::mainwindow::MainWindow>(argc, argv,
                                                                          quillmoor::shell::EditorProgram::Main);
}
