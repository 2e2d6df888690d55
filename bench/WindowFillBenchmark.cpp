// Opening a realistic save state into each window and saving it back, with
// message boxes answered by the scripted toolkit so only the work is timed.
#include "items/window/ItemWindow.h"
#include "mainwindow/MainWindow.h"
#include "tests/support/SaveStateFixture.h"
#include "toolkit/testing/ScriptedToolkit.h"

#include <benchmark/benchmark.h>
#include <QApplication>

namespace {

using namespace quillmoor;

// The members are initialised in this order: the folder must exist before `path` writes the file
// into it.
struct StateFile {
    testing::TemporaryFolder folder;
    std::filesystem::path path = folder.write("bench.zst", testing::randomSaveState(7));
};

// Setting up the file, toolkit and window stays outside the loop, so only the opening is timed.
// The same window opens the same file on every pass, so later passes refill controls that already
// hold its values.
template <typename Window>
void openIntoWindow(benchmark::State& state)
{
    StateFile file;
    toolkit::ScriptedToolkit toolkit;
    Window window(toolkit.toolkit());
    window.show();
    for (auto _ : state) {
        benchmark::DoNotOptimize(window.workflow().openSaveState(file.path));
    }
}

template <typename Window>
void saveFromWindow(benchmark::State& state)
{
    StateFile file;
    toolkit::ScriptedToolkit toolkit;
    Window window(toolkit.toolkit());
    window.show();
    // Opened once, untimed: saving needs a loaded state.
    window.workflow().openSaveState(file.path);
    for (auto _ : state) {
        // The answer is given anew on each pass, ahead of the save that may ask for it.
        toolkit.answer({toolkit::Answer::Yes});
        benchmark::DoNotOptimize(window.workflow().saveChanges());
    }
}

void MainWindowOpen(benchmark::State& state) { openIntoWindow<mainwindow::MainWindow>(state); }
void MainWindowSave(benchmark::State& state) { saveFromWindow<mainwindow::MainWindow>(state); }
void ItemWindowOpen(benchmark::State& state) { openIntoWindow<items::ItemWindow>(state); }
void ItemWindowSave(benchmark::State& state) { saveFromWindow<items::ItemWindow>(state); }

BENCHMARK(MainWindowOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(MainWindowSave)->Unit(benchmark::kMillisecond);
BENCHMARK(ItemWindowOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(ItemWindowSave)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform when constructed; a platform set by
    // the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // After QApplication, which takes Qt's own options out of argv first.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
