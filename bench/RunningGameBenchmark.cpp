// `quillmoor-state show retroarch:` and a one-field `set` against a RetroArch
// on this machine (Debian's, started headless with the bsnes-mercury core on
// an idle ROM, its work memory holding a player's party), each run as a whole
// process; the median wall time of each, with the game playing and paused.
#include "bench/Median.h"
#include "bench/PlayerSaveState.h"
#include "retroarch/testing/RetroArchProcess.h"
#include "storage/WorkMemory.h"
#include "tests/support/SaveStateFixture.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace quillmoor;

// The monotonic clock is not moved when the system's date is set, so the difference of two
// readings is true elapsed time; 2 s and 500000000 ns come out as 2500.0.
double nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The wall time of one run, or a negative figure when it failed.
double runOnce(const std::vector<std::string>& command)
{
    std::vector<char*> arguments;
    // The pointers lead into the strings of `command`, which must outlive the exec; execv wants
    // them non-const but does not write to the words.
    for (const auto& word : command) arguments.push_back(const_cast<char*>(word.c_str()));
    // execv finds the end of the list by this null pointer.
    arguments.push_back(nullptr);
    // Read before the fork, so making the process, loading the program and waiting for its end all
    // count.
    const double start = nowMs();
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        // Only standard output is thrown away; a failing command's message on standard error still
        // reaches the terminal.
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0) ::dup2(quiet, STDOUT_FILENO);
        ::execv(arguments[0], arguments.data());
        // Reached only when execv failed. _Exit skips the exit handlers and output buffers copied
        // from the parent, and 127 makes the parent count the run as failed.
        std::_Exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const double took = nowMs() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took : -1;
}

// Hands the run's number to `command`, so that the words can differ from run to run. The first
// failed run ends the measurement with false and no figures.
bool measure(const char* what, int runs, const std::function<std::vector<std::string>(int)>& command)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double took = runOnce(command(i));
        if (took < 0) {
            std::fprintf(stderr, "%s failed\n", what);
            return false;
        }
        times.push_back(took);
    }
    // min_element and max_element are dereferenced, so there must be at least one time; main sees
    // to it by raising the number of runs to 1.
    std::printf("  %-40s median %6.1f ms  (min %.1f, max %.1f, %d runs)\n", what, bench::median(times),
                *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()), runs);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RUNS QUILLMOOR_STATE\n", argv[0]);
        return 2;
    }
    if (!retroarch::testing::canStartRetroArch()) {
        std::fprintf(stderr, "RetroArch or its bsnes-mercury core is not installed\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    const std::string program = argv[2];
    const testing::TemporaryFolder folder;
    // The backups go to a folder of the run's own.
    ::setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
    bench::writePlayerSaveState(folder.file("party.zst"));
    const auto party = testing::readFile(folder.file("party.zst"));

    retroarch::testing::RetroArchProcess game(folder.file("retroarch"));
    // The party's work memory is cut out of the save state at its offset and written to the start
    // of the game's.
    game.client().write(0, party.data() + storage::kZsnesWorkMemoryOffset, storage::kWorkMemorySize);
    const std::string place = game.place();

    // Playing has to come first, because the pause command is a toggle and is sent once.
    for (const bool paused : {false, true}) {
        if (paused) {
            std::string error;
            auto channel = retroarch::openUdpChannel(game.endpoint(), error);
            channel->send("PAUSE_TOGGLE", error);
            while (game.client().status().state != retroarch::Status::State::Paused) {
            }
        }
        std::printf("%s:\n", paused ? "Paused" : "Playing");
        const bool ok =
            measure("show retroarch:", runs,
                    [&](int) {
                        return std::vector<std::string>{program, "show", place};
                    }) &&
            measure("set --character 1 level=N", runs,
                    [&](int i) {
                        // The level alternates 10, 11, 10, so each run changes the value the one
                        // before it left; the next measurement uses 20 and 21 for the same reason.
                        return std::vector<std::string>{program,       "set", place,
                                                        "--character", "1",   "level=" + std::to_string(10 + i % 2)};
                    }) &&
            measure("set --character 1 level=N --no-backup", runs, [&](int i) {
                return std::vector<std::string>{
                    program, "set", place, "--character", "1", "level=" + std::to_string(20 + i % 2), "--no-backup"};
            });
        if (!ok) return 1;
    }
    return 0;
}
