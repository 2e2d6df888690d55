// Runs the command-line tool's commands on a player's save state, each as a
// whole process with its output thrown away, against the plainest process
// that does the same file work: `cat` for a file read as it is, the
// benchmark's own zlib floor (inflate_floor) for a compressed one. Every
// pair runs in turn in each round, so a change in the machine's load hits
// both alike; the table gives the median CPU time (user and system) of each
// side and the median of each round's ratio, with the ratio it should stay
// under. The files: the player's ZSNES state (.zst), the same work memory in
// a standalone Snes9x state (gzip .000) and in a RetroArch state (rzip
// around RASTATE, with RetroArch's other blocks), and an unrelated ZSNES
// state to compare with.
#include "bench/Median.h"
#include "bench/PlayerSaveState.h"
#include "bench/ProcessRun.h"
#include "formats/tests/EmulatorFiles.h"
#include "tests/support/SaveStateFixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace quillmoor;
namespace files = quillmoor::formats::testing;
using bench::Command;
using bench::instructions;
using bench::runOnce;

struct Pair {
    std::string name;
    // The command and its floor for round `round` (a set alternates values,
    // so that every run writes).
    std::function<Command(int round)> command;
    std::function<Command(int round)> floor;
    std::string floorName;
    double target;
    std::vector<double> commandCpu, floorCpu, ratio;
    double commandInstructions = 0, floorInstructions = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s RUNS QUILLMOOR_STATE INFLATE_FLOOR [FOLDER]\n", argv[0]);
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    const std::string tool = argv[2];
    const std::string floor = argv[3];
    const testing::TemporaryFolder folder;
    const auto path = [&](const char* name) { return folder.file(name).string(); };

    bench::writePlayerSaveState(path("party.zst"));
    const files::Bytes zsnes = testing::readFile(path("party.zst"));
    const files::Bytes gzip = files::gzipFile(bench::snes9xStreamOf(zsnes));
    const files::Bytes retroArch = bench::retroArchStateOf(zsnes);
    testing::writeFile(path("party.000"), gzip);
    testing::writeFile(path("party.state"), retroArch);
    // The files the saves write to, and their floors' own copies.
    testing::writeFile(path("set.000"), gzip);
    testing::writeFile(path("set.state"), retroArch);
    testing::writeFile(path("floor.000"), gzip);
    testing::writeFile(path("floor.state"), retroArch);
    testing::writeFile(path("other.zst"), bench::unrelatedTo(zsnes));

    // A copy of the files to profile the commands on, when asked for.
    if (argc > 4) {
        for (const char* name : {"party.zst", "party.000", "party.state", "other.zst"})
            std::filesystem::copy_file(path(name), std::filesystem::path(argv[4]) / name,
                                       std::filesystem::copy_options::overwrite_existing);
    }

    const auto fixed = [](Command command) { return [command](int) { return command; }; };
    const auto fol = [](int round) { return "Fol=" + std::to_string(1000 + round % 2); };
    std::vector<Pair> pairs;
    const auto add = [&](std::string name, std::function<Command(int)> command, std::function<Command(int)> against,
                         std::string floorName, double target) {
        pairs.push_back(
            {std::move(name), std::move(command), std::move(against), std::move(floorName), target, {}, {}, {}});
    };
    for (const char* kind : {"000", "state"}) {
        const std::string file = path(("party." + std::string(kind)).c_str());
        const std::string floorOf = "inflate ." + std::string(kind);
        add("show ." + std::string(kind), fixed({tool, "show", file}), fixed({floor, file}), floorOf, 1.3);
        add("check ." + std::string(kind), fixed({tool, "check", file}), fixed({floor, file}), floorOf, 1.3);
        add("export ." + std::string(kind), fixed({tool, "export", file}), fixed({floor, file}), floorOf, 1.3);
        add("diff ." + std::string(kind) + " .zst", fixed({tool, "diff", file, path("party.zst")}),
            fixed({floor, file}), floorOf, 1.3);
    }
    add("show .zst", fixed({tool, "show", path("party.zst")}), fixed({"cat", path("party.zst")}), "cat .zst", 1.3);
    add("diff .zst other.zst", fixed({tool, "diff", path("party.zst"), path("other.zst")}),
        fixed({"cat", path("party.zst"), path("other.zst")}), "cat both", 2.0);
    add(
        "set Fol .state",
        [&](int round) { return Command{tool, "set", path("set.state"), "--party", fol(round), "--no-backup"}; },
        fixed({floor, "--rewrite", path("floor.state")}), "inflate+deflate+write", 0.5);
    add(
        "set Fol .000",
        [&](int round) { return Command{tool, "set", path("set.000"), "--party", fol(round), "--no-backup"}; },
        fixed({floor, "--rewrite", path("floor.000")}), "inflate+deflate+write", 1.2);

    // One round first, uncounted: it warms the file cache and shows that
    // every command runs.
    for (auto& pair : pairs) {
        if (runOnce(pair.command(-1)) < 0 || runOnce(pair.floor(-1)) < 0) {
            std::fprintf(stderr, "cannot run %s or its floor\n", pair.name.c_str());
            return 1;
        }
    }
    for (int round = 0; round < runs; ++round) {
        for (auto& pair : pairs) {
            const double a = runOnce(pair.command(round));
            const double b = runOnce(pair.floor(round));
            if (a < 0 || b < 0) {
                std::fprintf(stderr, "round %d of %s failed\n", round, pair.name.c_str());
                return 1;
            }
            pair.commandCpu.push_back(a);
            pair.floorCpu.push_back(b);
            // A round whose floor took too little to measure says nothing.
            if (b > 0) pair.ratio.push_back(a / b);
        }
    }
    // Counted once each, after the timed rounds, when valgrind is there.
    const bool counting = std::system("valgrind --version >/dev/null 2>&1") == 0;
    for (auto& pair : pairs) {
        if (!counting) break;
        pair.commandInstructions = instructions(pair.command(runs));
        pair.floorInstructions = instructions(pair.floor(runs));
    }
    std::printf("%d rounds, each pair in turn; files: .zst %zu bytes, .000 %zu, .state %zu\n", runs, zsnes.size(),
                gzip.size(), retroArch.size());
    std::printf("CPU: user + system, median; ratio: median of each round's; instructions: callgrind, millions\n");
    std::printf("%-20s %9s  %-22s %9s %7s  %7s %7s %7s  %6s\n", "command", "CPU", "floor", "CPU", "ratio", "instr",
                "floor", "ratio", "target");
    for (const auto& pair : pairs) {
        const double counted = pair.floorInstructions > 0 ? pair.commandInstructions / pair.floorInstructions : 0;
        std::printf("%-20s %6.2f ms  %-22s %6.2f ms %6.2fx  %7.1f %7.1f %6.2fx  %5.2fx\n", pair.name.c_str(),
                    bench::median(pair.commandCpu), pair.floorName.c_str(), bench::median(pair.floorCpu),
                    bench::median(pair.ratio), pair.commandInstructions / 1e6, pair.floorInstructions / 1e6, counted,
                    pair.target);
    }
    return 0;
}
