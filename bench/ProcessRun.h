#pragma once

// Runs a command as a whole process, its output thrown away, and measures the
// CPU time it cost (user and system, from wait4): how the benchmarks time a
// command as the player's shell would run it; and the machine's load, given
// with each table.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace quillmoor::bench {

using Command = std::vector<std::string>;

inline double milliseconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
}

// The CPU time of one run, or a negative figure when it could not run or
// ended otherwise than a finished command does (a crash, exit 126 or 127).
inline double runOnce(const Command& command)
{
    std::vector<char*> arguments;
    for (const auto& word : command) arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        const int quiet = ::open("/dev/null", O_RDWR);
        if (quiet >= 0) {
            ::dup2(quiet, STDIN_FILENO);
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
        }
        ::execvp(arguments[0], arguments.data());
        std::_Exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    // diff says "they differ" by its exit status; 2 and up are failures.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) return -1;
    return milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
}

// The instructions one run executes, counted by callgrind (the machine's
// load does not move them); 0 when valgrind cannot count them.
inline double instructions(const Command& command)
{
    std::string line = "valgrind --tool=callgrind --callgrind-out-file=/dev/null";
    for (const auto& word : command) line += " '" + word + "'";
    line += " 2>&1 >/dev/null </dev/null";
    FILE* output = ::popen(line.c_str(), "r");
    if (output == nullptr) return 0;
    char text[512];
    double count = 0;
    while (std::fgets(text, sizeof text, output) != nullptr) {
        const char* collected = std::strstr(text, "Collected : ");
        if (collected != nullptr) count = std::strtod(collected + 12, nullptr);
    }
    ::pclose(output);
    return count;
}

// The load average over 1, 5 and 15 minutes, as /proc/loadavg gives it.
inline std::string loadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

}  // namespace quillmoor::bench
