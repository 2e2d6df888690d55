// Starts the bare window and each editor, plain and with a save state on its
// command line, in turn (a, b, c, b+file, c+file, a, b, ...) on the offscreen
// platform, and reports for each start the median time to the first paint,
// to the values shown (with a file), the CPU time of the whole start (user
// and system, all threads, until the process has been idle for a while) and
// the peak resident memory, each with its ratio to the bare window's.
#include "bench/Median.h"
#include "bench/PlayerSaveState.h"
#include "bench/ProcessRun.h"
#include "tests/support/SaveStateFixture.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace quillmoor;
using bench::loadAverage;

struct Start {
    std::string program;
    std::string file;  // empty: none
};

struct Sample {
    double paintMs = -1;
    double shownMs = -1;
    double cpuMs = 0;
    double mebibytes = 0;
};

long long monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double milliseconds(const timeval& time) { return static_cast<double>(time.tv_sec) * 1e3 + time.tv_usec / 1e3; }

bool runOnce(const Start& start, Sample& sample)
{
    int output[2];
    if (::pipe(output) != 0) return false;
    const long long startTime = monotonicNanoseconds();
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0) ::dup2(quiet, STDERR_FILENO);
        ::close(output[0]);
        ::close(output[1]);
        const std::string startVariable = "QUILLMOOR_BENCH_START_NS=" + std::to_string(startTime);
        ::putenv(const_cast<char*>(startVariable.c_str()));
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (start.file.empty()) {
            ::execl(start.program.c_str(), start.program.c_str(), static_cast<char*>(nullptr));
        } else {
            ::execl(start.program.c_str(), start.program.c_str(), start.file.c_str(), static_cast<char*>(nullptr));
        }
        std::_Exit(127);
    }
    ::close(output[1]);
    std::string text;
    char buffer[256];
    ssize_t got;
    while ((got = ::read(output[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
    ::close(output[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    std::istringstream lines(text);
    std::string what;
    double microseconds = 0;
    while (lines >> what >> microseconds) {
        if (what == "paint") sample.paintMs = microseconds / 1000.0;
        if (what == "shown") sample.shownMs = microseconds / 1000.0;
    }
    sample.cpuMs = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
    sample.mebibytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return sample.paintMs >= 0 && (start.file.empty() || sample.shownMs >= 0);
}

std::string nameOf(const Start& start)
{
    std::string name = start.program.substr(start.program.find_last_of('/') + 1);
    return start.file.empty() ? name : name + " + file";
}

void printMeasure(double milliseconds, double ratio) { std::printf(" %6.1f ms %5.2fx", milliseconds, ratio); }

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RUNS BARE_PROBE [EDITOR_PROBE ...]\n", argv[0]);
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    const testing::TemporaryFolder folder;
    const std::filesystem::path fixture = folder.file("party.zst");
    bench::writePlayerSaveState(fixture);

    std::vector<Start> starts;
    for (int a = 2; a < argc; ++a) starts.push_back({argv[a], {}});
    for (int a = 3; a < argc; ++a) starts.push_back({argv[a], fixture.string()});
    std::vector<std::vector<Sample>> samples(starts.size());

    const std::string loadBefore = loadAverage();
    for (const auto& start : starts) {  // warm the file cache once
        Sample ignored;
        if (!runOnce(start, ignored)) {
            std::fprintf(stderr, "cannot run %s\n", nameOf(start).c_str());
            return 1;
        }
    }
    for (int run = 0; run < runs; ++run) {
        for (std::size_t s = 0; s < starts.size(); ++s) {
            Sample sample;
            if (!runOnce(starts[s], sample)) {
                std::fprintf(stderr, "run %d of %s failed\n", run, nameOf(starts[s]).c_str());
                return 1;
            }
            samples[s].push_back(sample);
        }
    }

    std::printf("%d runs each, interleaved, offscreen; load average %s before, %s after\n", runs, loadBefore.c_str(),
                loadAverage().c_str());
    std::printf("%-26s %16s %16s %16s %18s\n", "start", "first paint", "values shown", "whole-start CPU", "peak RSS");
    // A time is the median of the runs; its ratio is the median of the ratios
    // to the bare window's run of the same round, which the load of the
    // moment touched alike, so a busy spell moves the ratio less.
    const std::vector<Sample>& bare = samples[0];
    for (std::size_t s = 0; s < starts.size(); ++s) {
        std::vector<double> paint, shown, cpu, rss, paintRatio, shownRatio, cpuRatio, rssRatio;
        for (std::size_t run = 0; run < samples[s].size(); ++run) {
            const Sample& sample = samples[s][run];
            paint.push_back(sample.paintMs);
            shown.push_back(sample.shownMs);
            cpu.push_back(sample.cpuMs);
            rss.push_back(sample.mebibytes);
            paintRatio.push_back(sample.paintMs / bare[run].paintMs);
            shownRatio.push_back(sample.shownMs / bare[run].paintMs);
            cpuRatio.push_back(sample.cpuMs / bare[run].cpuMs);
            rssRatio.push_back(sample.mebibytes / bare[run].mebibytes);
        }
        std::printf("%-26s", nameOf(starts[s]).c_str());
        printMeasure(bench::median(paint), bench::median(paintRatio));
        if (starts[s].file.empty()) {
            std::printf(" %16s", "-");
        } else {
            printMeasure(bench::median(shown), bench::median(shownRatio));
        }
        printMeasure(bench::median(cpu), bench::median(cpuRatio));
        std::printf(" %7.1f MiB %5.2fx\n", bench::median(rss), bench::median(rssRatio));
    }
    return 0;
}
