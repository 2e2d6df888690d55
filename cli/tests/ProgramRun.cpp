/*
 * Starts the built program as a child process, waits for it to end and returns how it ended with
 * what it printed. The input and the captured output go through temporary files and not pipes, so
 * neither side can block on a full pipe however much is written. runProgram is runProgramWritingTo
 * with a negative handle, which selects the temporary file for standard output.
 */
#include "cli/tests/ProgramRun.h"

#include <spawn.h>
#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace quillmoor::testing {

namespace {

struct TemporaryStream {
    TemporaryStream() : file(std::tmpfile())
    {
        if (file == nullptr) throw std::runtime_error("cannot make a temporary file");
    }
    ~TemporaryStream() { std::fclose(file); }
    TemporaryStream(const TemporaryStream&) = delete;
    TemporaryStream& operator=(const TemporaryStream&) = delete;

    std::string contents() const
    {
        // The child's descriptor shares this file's offset, which its writes left at the end;
        // without the rewind nothing would be read.
        std::rewind(file);
        std::string text;
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
        return text;
    }

    std::FILE* file;
};

}  // namespace

ProgramResult runProgram(const std::vector<std::string>& arguments, const std::string& input)
{
    return runProgramWritingTo(-1, arguments, input);
}

ProgramResult runProgramWritingTo(int outHandle, const std::vector<std::string>& arguments, const std::string& input)
{
    TemporaryStream in;
    TemporaryStream out;
    TemporaryStream err;
    std::fwrite(input.data(), 1, input.size(), in.file);
    // The child reads through the descriptor and not through this FILE's buffer, so the input must
    // reach the file first and the shared offset must go back to 0.
    std::fflush(in.file);
    std::rewind(in.file);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fileno(in.file), 0);
    posix_spawn_file_actions_adddup2(&actions, outHandle >= 0 ? outHandle : fileno(out.file), 1);
    posix_spawn_file_actions_adddup2(&actions, fileno(err.file), 2);

    // The program keeps backups in the data folder it inherits: the test
    // main's, of this test alone.
    std::vector<std::string> words{QUILLMOOR_STATE_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of words, which must not change from here until the
    // spawn.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, QUILLMOOR_STATE_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " QUILLMOOR_STATE_PROGRAM);

    int status = 0;
    waitpid(pid, &status, 0);
    ProgramResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.out = out.contents();
    result.err = err.contents();
    return result;
}

}  // namespace quillmoor::testing
