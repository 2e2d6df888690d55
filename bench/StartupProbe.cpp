#include "bench/StartupProbe.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace quillmoor::bench {

namespace {

long long monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

class FirstPaint final : public QObject {
public:
    explicit FirstPaint(long long startNanoseconds) : start_(startNanoseconds) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const long long elapsed = monotonicNanoseconds() - start_;
            std::printf("%lld\n", elapsed / 1000);
            std::fflush(stdout);
            std::_Exit(0);  // the teardown is not part of the start
        }
        return QObject::eventFilter(watched, event);
    }

private:
    long long start_;
};

}  // namespace

int runStartupProbe(int argc, char** argv, const std::function<std::unique_ptr<QWidget>()>& makeWindow)
{
    const char* start = std::getenv("QUILLMOOR_BENCH_START_NS");
    const long long startNanoseconds = start != nullptr ? std::atoll(start) : monotonicNanoseconds();
    QApplication application(argc, argv);
    auto window = makeWindow();
    FirstPaint probe(startNanoseconds);
    window->installEventFilter(&probe);
    window->show();
    return QApplication::exec();
}

}  // namespace quillmoor::bench
