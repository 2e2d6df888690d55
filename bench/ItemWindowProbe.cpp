// The item editor's window, as the program starts it.
#include "bench/StartupProbe.h"
#include "items/window/ItemWindow.h"
#include "shell/desktop/DesktopIdentity.h"
#include "toolkit/Toolkit.h"

int main(int argc, char** argv)
{
    return quillmoor::bench::runStartupProbe(argc, argv, [] {
        quillmoor::shell::identifyToDesktop(quillmoor::shell::EditorProgram::Item);
        return std::make_unique<quillmoor::items::ItemWindow>(quillmoor::toolkit::systemToolkit());
    });
}
