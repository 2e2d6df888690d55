// Runs `quillmoor-state show` on a player's save state and `cat` of the same
// file in turn, each as a whole process with its output thrown away, and
// reports the median CPU time (user and system) and wall time of each and
// the median of the ratios of each round's pair: a command that only looks
// at a file should cost little more than reading it.
#include "bench/Median.h"
#include "bench/PlayerSaveState.h"
#include "tests/support/SaveStateFixture.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace quillmoor;

struct Sample {
    double cpuMs = 0;
    double wallMs = 0;
};

double milliseconds(const timeval& time) { return static_cast<double>(time.tv_sec) * 1e3 + time.tv_usec / 1e3; }

double nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

bool runOnce(const std::vector<std::string>& command, Sample& sample)
{
    std::vector<char*> arguments;
    for (const auto& word : command) arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);
    const double start = nowMs();
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
        }
        ::execvp(arguments[0], arguments.data());
        std::_Exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    sample.wallMs = nowMs() - start;
    sample.cpuMs = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RUNS QUILLMOOR_STATE\n", argv[0]);
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    const testing::TemporaryFolder folder;
    const std::filesystem::path fixture = folder.file("party.zst");
    bench::writePlayerSaveState(fixture);

    const std::vector<std::string> show = {argv[2], "show", fixture.string()};
    const std::vector<std::string> cat = {"cat", fixture.string()};
    Sample ignored;
    if (!runOnce(show, ignored) || !runOnce(cat, ignored)) {  // also warms the file cache
        std::fprintf(stderr, "cannot run the commands\n");
        return 1;
    }
    std::vector<double> showCpu, catCpu, showWall, catWall, cpuRatio, wallRatio;
    for (int run = 0; run < runs; ++run) {
        Sample a, b;
        if (!runOnce(show, a) || !runOnce(cat, b)) {
            std::fprintf(stderr, "run %d failed\n", run);
            return 1;
        }
        showCpu.push_back(a.cpuMs);
        catCpu.push_back(b.cpuMs);
        showWall.push_back(a.wallMs);
        catWall.push_back(b.wallMs);
        // A round whose cat took too little to measure says nothing.
        if (b.cpuMs > 0) cpuRatio.push_back(a.cpuMs / b.cpuMs);
        wallRatio.push_back(a.wallMs / b.wallMs);
    }
    std::printf("%d runs each, interleaved; a %zu-byte save state\n", runs,
                static_cast<std::size_t>(std::filesystem::file_size(fixture)));
    std::printf("%-28s %10s %10s\n", "command", "CPU", "wall");
    std::printf("%-28s %7.2f ms %7.2f ms\n", "quillmoor-state show FILE", bench::median(showCpu),
                bench::median(showWall));
    std::printf("%-28s %7.2f ms %7.2f ms\n", "cat FILE", bench::median(catCpu), bench::median(catWall));
    std::printf("%-28s %9.2fx %9.2fx\n", "show / cat (median of pairs)", bench::median(cpuRatio),
                bench::median(wallRatio));
    return 0;
}
