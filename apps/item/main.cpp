// The item editor: shows its window and runs until the window is closed.
#include "items/window/frmItem.h"
#include "toolkit/Toolkit.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(quillmoor::items::frmItem::programName());
    quillmoor::items::frmItem window(quillmoor::toolkit::systemToolkit());
    window.show();
    return QApplication::exec();
}
