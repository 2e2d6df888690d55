#pragma once

// A subcommand of quillmoor-state is one unit: a class in a file of its own
// that declares its arguments and options and runs once they are parsed, and
// an entry in the table of commands (CommandTable.cpp) that names it.

#include "safekeeping/DiskStore.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>

namespace CLI {
class App;
}

namespace quillmoor::storage {
class GameMemory;
}  // namespace quillmoor::storage

namespace quillmoor::cli {

// Reaches the running game at a place ("retroarch:127.0.0.1:55355"); nullptr,
// with the reason in `error`, when it cannot.
using GameConnector = std::function<std::unique_ptr<storage::GameMemory>(const std::string& place, std::string& error)>;

// Where a command reads standard input and writes its output and its
// messages: the process's own streams, or string streams in a test.
struct Streams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    // Where the save states live: the disk, or another store (fuzzing runs
    // whole commands in memory, without a system call). Never null.
    storage::FileStore* files = &safekeeping::diskStore();
    // How "retroarch:" and "retroarch:HOST:PORT" reach a running game. Null:
    // over RetroArch's command port when the save states are on the disk;
    // with another store (fuzzing) such a name is a file's like any other.
    const GameConnector* games = nullptr;
};

class Command {
public:
    virtual ~Command() = default;
    // Its arguments and options, bound to the command's own members, and the
    // footer of its help.
    virtual void addOptions(CLI::App& app) = 0;
    // Runs it once the command line is parsed: the exit status, or a thrown
    // CommandError or state::StateError.
    virtual int run(const Streams& streams) = 0;
};

struct CommandEntry {
    const char* name;
    const char* description;  // the line the help lists it with
    std::unique_ptr<Command> (*make)();
};

template <typename T>
std::unique_ptr<Command> makeCommand()
{
    return std::make_unique<T>();
}

// Every command, in the order the help lists them. Only the one that runs is
// made: building every command's options was most of the time a short
// command took.
std::span<const CommandEntry* const> commandTable();

}  // namespace quillmoor::cli
