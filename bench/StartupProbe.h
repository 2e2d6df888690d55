#pragma once

#include "shell/desktop/EditorStart.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QWidget;

namespace quillmoor::bench {

// Watches a start from inside the process and reports on standard output, in
// microseconds since QUILLMOOR_BENCH_START_NS (a CLOCK_MONOTONIC time the
// driver took just before starting the process):
//
//   paint N   the window's first paint;
//   shown N   with a start file, the first paint in the window after the
//             open set the caption, which it does once the values are in the
//             controls: the file's values are on the screen.
//
// After the first paint the process runs on (through the open's message,
// which waits for the user) until it has been idle for a while, next to no CPU time in any of
// its threads over two 50 ms ticks, and then ends at once: the driver takes
// the CPU time and peak memory of the whole start from wait4, without the
// tear-down, which is not part of a start.
class StartupProbe final : public QObject {
public:
    StartupProbe();

    // Call once the application exists, before the window is shown.
    void watch(QWidget& window);
    // watch, for the editors' own start sequence.
    shell::StartWatcher watcher();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkIdle();

    long long start_;
    QWidget* window_ = nullptr;
    bool painted_ = false;
    bool captionSet_ = false;
    bool shown_ = false;
    QTimer idleTicks_;
    long long lastCpu_ = 0;
    int quietTicks_ = 0;
};

// A probe of a window made by makeWindow in a plain application: the
// yardstick, without any of the editors' start.
int runStartupProbe(int argc, char** argv, const std::function<std::unique_ptr<QWidget>()>& makeWindow);

}  // namespace quillmoor::bench
