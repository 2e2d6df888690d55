// How the backups folder weighs on a write. Every write the command line
// makes keeps a backup first and looks up the earlier backups of the same
// file (to number and prune them); a folder holding many other files'
// backups must not make that dearer. Two measures, each command a whole
// process:
// - a one-field `set` (with its backup) with a data folder holding no
//   backups, and with one holding 400 backups of other files, in turn in
//   every round: the ratio should stay about 1;
// - copying one party into 200 save states one after another, each copy
//   adding a backup to the same folder: the copies at the end should cost
//   what the first ones did (a lookup that read every record in the folder
//   made filling it quadratic).
#include "bench/Median.h"
#include "bench/PlayerSaveState.h"
#include "bench/ProcessRun.h"
#include "formats/tests/EmulatorFiles.h"
#include "safekeeping/Backups.h"
#include "tests/support/SaveStateFixture.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace quillmoor;
namespace files = quillmoor::formats::testing;
using bench::Command;
using bench::instructions;
using bench::loadAverage;
using bench::runOnce;

constexpr int kOtherFiles = 400;
constexpr int kCopies = 200;
constexpr int kEnds = 20;  // copies at each end compared

void useDataHome(const std::filesystem::path& home) { ::setenv("XDG_DATA_HOME", home.c_str(), 1); }

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RUNS QUILLMOOR_STATE\n", argv[0]);
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    const std::string tool = argv[2];
    const testing::TemporaryFolder folder;
    const auto path = [&](const std::string& name) { return folder.file(name); };

    bench::writePlayerSaveState(path("party.zst"));
    const files::Bytes zsnes = testing::readFile(path("party.zst"));
    const files::Bytes retroArch = bench::retroArchStateOf(zsnes);
    testing::writeFile(path("party.state"), retroArch);
    const files::Bytes other = bench::unrelatedTo(zsnes);
    const files::Bytes otherState = bench::retroArchStateOf(other);

    // Each home's own copies of the files a set writes, so that both hold
    // the same number of their backups as the rounds go on.
    const auto quiet = path("quiet-home"), crowded = path("crowded-home");
    for (const auto& home : {quiet, crowded}) {
        std::filesystem::create_directories(home);
        testing::writeFile(home / "set.zst", zsnes);
        testing::writeFile(home / "set.state", retroArch);
    }
    useDataHome(crowded);
    for (int i = 0; i < kOtherFiles; ++i) {
        const auto file = path("other-" + std::to_string(i) + ".zst");
        testing::writeFile(file, other);
        if (!safekeeping::createBackup(file).made()) {
            std::fprintf(stderr, "cannot make the other files' backups\n");
            return 1;
        }
    }

    const std::string loadBefore = loadAverage();
    struct Row {
        std::string name;
        std::vector<double> quiet, crowded, ratio;
        double quietInstructions = 0, crowdedInstructions = 0;
    };
    std::vector<Row> rows{{"set Fol .zst", {}, {}, {}}, {"set Fol .state", {}, {}, {}}};
    const char* kinds[] = {"zst", "state"};
    for (int round = -1; round < runs; ++round) {
        const std::string fol = "Fol=" + std::to_string(1000 + (round + 2) % 2);
        for (std::size_t kind = 0; kind < rows.size(); ++kind) {
            // Which home goes first alternates, so that neither always
            // follows the other's writes.
            double cpu[2];
            for (int turn = 0; turn < 2; ++turn) {
                const int side = (turn + round + 1) % 2;
                const auto& home = side == 0 ? quiet : crowded;
                useDataHome(home);
                cpu[side] =
                    runOnce({tool, "set", (home / ("set." + std::string(kinds[kind]))).string(), "--party", fol});
                if (cpu[side] < 0) {
                    std::fprintf(stderr, "round %d of %s failed\n", round, rows[kind].name.c_str());
                    return 1;
                }
            }
            // The first round warms the file cache and is not counted.
            if (round < 0) continue;
            rows[kind].quiet.push_back(cpu[0]);
            rows[kind].crowded.push_back(cpu[1]);
            if (cpu[0] > 0) rows[kind].ratio.push_back(cpu[1] / cpu[0]);
        }
    }

    // Counted once each when valgrind is there: the load does not move them.
    if (std::system("valgrind --version >/dev/null 2>&1") == 0) {
        for (std::size_t kind = 0; kind < rows.size(); ++kind) {
            const auto count = [&](const std::filesystem::path& home) {
                useDataHome(home);
                return instructions(
                    {tool, "set", (home / ("set." + std::string(kinds[kind]))).string(), "--party", "Fol=4321"});
            };
            rows[kind].quietInstructions = count(quiet);
            rows[kind].crowdedInstructions = count(crowded);
        }
    }

    // Copies into 200 states of each kind, the kinds in turn, into a data
    // folder of their own that the copies fill.
    useDataHome(path("copies-home"));
    const bool counting = std::system("valgrind --version >/dev/null 2>&1") == 0;
    // The instructions of a copy into an empty folder and into the full one
    // (a copy of each kind more at either end), which the load does not move.
    double copyInstructions[2][2] = {{0, 0}, {0, 0}};
    const auto countCopy = [&](int kind, int end) {
        if (!counting) return;
        const std::string ending = kind == 0 ? ".zst" : ".state";
        const auto target = path("counted-" + std::to_string(end) + ending);
        testing::writeFile(target, kind == 0 ? other : otherState);
        copyInstructions[kind][end] =
            instructions({tool, "copy", path("party" + ending).string(), target.string(), "--party"});
    };
    countCopy(0, 0);
    countCopy(1, 0);
    std::vector<double> copies[2];
    for (int i = 0; i < kCopies; ++i) {
        for (int kind = 0; kind < 2; ++kind) {
            const std::string ending = kind == 0 ? ".zst" : ".state";
            const auto target = path("copy-" + std::to_string(i) + ending);
            testing::writeFile(target, kind == 0 ? other : otherState);
            const double cpu = runOnce({tool, "copy", path("party" + ending).string(), target.string(), "--party"});
            if (cpu < 0) {
                std::fprintf(stderr, "copy %d into %s failed\n", i, target.c_str());
                return 1;
            }
            copies[kind].push_back(cpu);
        }
    }
    countCopy(0, 1);
    countCopy(1, 1);

    std::printf("%d rounds, each pair in turn; load average %s before, %s after\n", runs, loadBefore.c_str(),
                loadAverage().c_str());
    std::printf("CPU: user + system, median; ratio: median of each round's; instructions: callgrind, millions\n");
    std::printf("%-16s %14s %22s %7s  %6s %6s %6s  %6s\n", "command", "no backups", "400 of other files", "ratio",
                "instr", "instr", "ratio", "target");
    for (const auto& row : rows) {
        const double counted = row.quietInstructions > 0 ? row.crowdedInstructions / row.quietInstructions : 0;
        std::printf("%-16s %11.2f ms %19.2f ms %6.2fx  %6.2f %6.2f %5.2fx  %5.2fx\n", row.name.c_str(),
                    bench::median(row.quiet), bench::median(row.crowded), bench::median(row.ratio),
                    row.quietInstructions / 1e6, row.crowdedInstructions / 1e6, counted, 1.1);
    }
    std::printf("%-16s %14s %22s %7s  %6s %6s %6s  %6s\n", "copy --party", "copies 1-20", "copies 181-200", "ratio",
                "first", "last", "ratio", "target");
    for (int kind = 0; kind < 2; ++kind) {
        const std::vector<double> first(copies[kind].begin(), copies[kind].begin() + kEnds);
        const std::vector<double> last(copies[kind].end() - kEnds, copies[kind].end());
        const double counted =
            copyInstructions[kind][0] > 0 ? copyInstructions[kind][1] / copyInstructions[kind][0] : 0;
        std::printf("%-16s %11.2f ms %19.2f ms %6.2fx  %6.2f %6.2f %5.2fx  %5.2fx\n",
                    kind == 0 ? "into .zst" : "into .state", bench::median(first), bench::median(last),
                    bench::median(last) / bench::median(first), copyInstructions[kind][0] / 1e6,
                    copyInstructions[kind][1] / 1e6, counted, 1.1);
    }
    return 0;
}
