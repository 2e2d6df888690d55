// The item editor: shows its window and runs until the window is closed.
#include "items/window/ItemWindow.h"
#include "shell/desktop/EditorStart.h"

int main(int argc, char** argv)
{
    return quillmoor::shell::runEditor<quillmoor::items::ItemWindow>(argc, argv, quillmoor::shell::EditorProgram::Item);
}
