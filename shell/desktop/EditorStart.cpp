#include "shell/desktop/EditorStart.h"

#include "shell/ProgramStart.h"
#include "shell/desktop/DesktopIdentity.h"

#include <QApplication>
#include <QThreadPool>
#include <QTimer>

namespace quillmoor::shell {

int runEditor(int argc, char** argv, EditorProgram program,
              const std::function<std::unique_ptr<QMainWindow>()>& makeWindow,
              const std::function<void(QMainWindow&, const QString&)>& openStartFile, const StartWatcher& watcher)
{
    prepareEditorProcess(program);
    answerInformationOptions(argc, argv);
    QApplication application(argc, argv);
    // Qt's painting splits a large fill (a group box's face) among the threads
    // of the global pool, one a processor. For windows of this size one helper
    // thread does the fill as well; starting more costs a start more CPU and
    // memory than the split saves.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    const QString startFile = editorStartFile(QApplication::arguments());
    identifyToDesktop(program);
    const std::unique_ptr<QMainWindow> window = makeWindow();
    if (watcher) watcher(*window);
    window->show();
    if (!startFile.isEmpty()) {
        // Once the window is up, the same open as File > Open's.
        QTimer::singleShot(0, window.get(),
                           [&window, &startFile, &openStartFile] { openStartFile(*window, startFile); });
    }
    return QApplication::exec();
}

}  // namespace quillmoor::shell
