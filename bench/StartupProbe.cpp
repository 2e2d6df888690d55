/*
 * Times a window's start by watching the application's events and printing elapsed microseconds.
 * An application-wide event filter picks out the window's paints; the first one prints its time
 * and starts a timer, and the first after a title change prints the second. The timer compares the
 * process's CPU time from tick to tick and ends the process once it has gone quiet.
 */
#include "bench/StartupProbe.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace quillmoor::bench {

namespace {

long long nanoseconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

constexpr int kTickMilliseconds = 50;
// A tick of an idle process costs a few microseconds of CPU.
constexpr long long kQuietNanoseconds = 1000000;
// One busy tick sets the count back to 0, so the quiet ticks must follow each other.
constexpr int kQuietTicksToEnd = 2;

}  // namespace

StartupProbe::StartupProbe()
{
    const char* start = std::getenv("QUILLMOOR_BENCH_START_NS");
    start_ = start != nullptr ? std::atoll(start) : nanoseconds(CLOCK_MONOTONIC);
    idleTicks_.setInterval(kTickMilliseconds);
    QObject::connect(&idleTicks_, &QTimer::timeout, this, [this] { checkIdle(); });
}

void StartupProbe::watch(QWidget& window)
{
    window_ = &window;
    // Paints of the window's children count too: after an open only the
    // controls whose values changed are painted.
    QCoreApplication::instance()->installEventFilter(this);
}

shell::StartWatcher StartupProbe::watcher()
{
    return [this](QMainWindow& window) { watch(window); };
}

bool StartupProbe::eventFilter(QObject* watched, QEvent* event)
{
    // Noted before the paint test below, which returns early for this event.
    if (watched == window_ && event->type() == QEvent::WindowTitleChange) captionSet_ = true;
    // Filters on the application also see objects that are not widgets; this check makes the cast
    // below valid.
    if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    if (static_cast<QWidget*>(watched)->window() != window_) return false;
    const long long elapsed = (nanoseconds(CLOCK_MONOTONIC) - start_) / 1000;
    if (!painted_) {
        painted_ = true;
        std::printf("paint %lld\n", elapsed);
        // The baseline for the first tick, so the CPU time spent before the first paint is not
        // taken for activity.
        lastCpu_ = nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
        idleTicks_.start();
    }
    if (captionSet_ && !shown_) {
        shown_ = true;
        std::printf("shown %lld\n", elapsed);
    }
    // False lets the event go on to its receiver; the probe only looks.
    return false;
}

void StartupProbe::checkIdle()
{
    const long long cpu = nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
    quietTicks_ = cpu - lastCpu_ < kQuietNanoseconds ? quietTicks_ + 1 : 0;
    lastCpu_ = cpu;
    if (quietTicks_ < kQuietTicksToEnd) return;
    // _Exit does not flush stdio, so lines still buffered for a pipe would be lost without this.
    std::fflush(stdout);
    std::_Exit(0);
}

int runStartupProbe(int argc, char** argv, const std::function<std::unique_ptr<QWidget>()>& makeWindow)
{
    StartupProbe probe;
    QApplication application(argc, argv);
    auto window = makeWindow();
    probe.watch(*window);
    window->show();
    return QApplication::exec();
}

}  // namespace quillmoor::bench
