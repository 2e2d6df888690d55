// Starts each probe program in turn (a, b, c, a, b, c, ...) on the offscreen
// platform and reports the median time from process start to first paint
// and the median peak resident memory, with the ratios to the first probe.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct Sample {
    double milliseconds = 0;
    double mebibytes = 0;
};

long long monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

bool runOnce(const std::string& program, Sample& sample)
{
    int output[2];
    if (::pipe(output) != 0) return false;
    const long long start = monotonicNanoseconds();
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0) ::dup2(quiet, STDERR_FILENO);
        ::close(output[0]);
        ::close(output[1]);
        const std::string startVariable = "QUILLMOOR_BENCH_START_NS=" + std::to_string(start);
        ::putenv(const_cast<char*>(startVariable.c_str()));
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    ::close(output[1]);
    std::string text;
    char buffer[64];
    ssize_t got;
    while ((got = ::read(output[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
    ::close(output[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) return false;
    sample.milliseconds = std::atof(text.c_str()) / 1000.0;
    sample.mebibytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RUNS PROGRAM [PROGRAM ...]\n", argv[0]);
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    std::vector<std::string> programs(argv + 2, argv + argc);
    std::vector<std::vector<Sample>> samples(programs.size());

    for (const auto& program : programs) {  // warm the file cache once
        Sample ignored;
        if (!runOnce(program, ignored)) {
            std::fprintf(stderr, "cannot run %s\n", program.c_str());
            return 1;
        }
    }
    for (int run = 0; run < runs; ++run) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            Sample sample;
            if (!runOnce(programs[p], sample)) {
                std::fprintf(stderr, "run %d of %s failed\n", run, programs[p].c_str());
                return 1;
            }
            samples[p].push_back(sample);
        }
    }

    std::vector<double> time(programs.size()), memory(programs.size());
    for (std::size_t p = 0; p < programs.size(); ++p) {
        std::vector<double> ms, mib;
        for (const auto& s : samples[p]) {
            ms.push_back(s.milliseconds);
            mib.push_back(s.mebibytes);
        }
        time[p] = median(ms);
        memory[p] = median(mib);
    }
    std::printf("%d runs each, interleaved, offscreen\n", runs);
    std::printf("%-32s %12s %10s %12s %10s\n", "program", "first paint", "ratio", "peak RSS", "ratio");
    for (std::size_t p = 0; p < programs.size(); ++p) {
        const std::string name = programs[p].substr(programs[p].find_last_of('/') + 1);
        std::printf("%-32s %9.1f ms %9.2fx %8.1f MiB %9.2fx\n", name.c_str(), time[p], time[p] / time[0], memory[p],
                    memory[p] / memory[0]);
    }
    return 0;
}
