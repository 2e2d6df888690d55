#pragma once

// The subcommands. Each returns the exit status or throws a CommandError.

#include "savestate/DiskStore.h"

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace quillmoor::cli {

// Where a command reads standard input and writes its output and its
// messages: the process's own streams, or string streams in a test.
struct Streams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    // Where the save states live: the disk, or another store (fuzzing runs
    // whole commands in memory, without a system call). Never null.
    savestate::FileStore* files = &savestate::diskStore();
};

struct ShowOptions {
    std::filesystem::path file;
    std::optional<int> tab;    // one character only, by its tab "Character N"
    std::optional<int> index;  // one character only, by its index
};
int runShow(const ShowOptions& options, const Streams& streams);

struct ExportOptions {
    std::filesystem::path file;
    std::optional<std::filesystem::path> output;  // stdout when not given
};
int runExport(const ExportOptions& options, const Streams& streams);

struct ImportOptions {
    std::filesystem::path file;
    std::string document;  // a path, or "-" for stdin
    bool dryRun = false;
    bool noBackup = false;
};
int runImport(const ImportOptions& options, const Streams& streams);

// Every value the editors own (or the party's or the inventory's half) from
// one save state into another, of any emulator, as an import of the first
// one's export would write it.
struct CopyOptions {
    std::filesystem::path from;
    std::filesystem::path to;
    bool party = false;      // the party values and the eight characters
    bool inventory = false;  // the 512 slots; neither flag: both halves
    bool dryRun = false;
    bool noBackup = false;
};
int runCopy(const CopyOptions& options, const Streams& streams);

struct SetOptions {
    std::filesystem::path file;
    std::vector<int> tabs;  // characters by tab, "Character N"; several get the same values
    std::optional<int> index;
    bool party = false;
    std::vector<int> slots;                // several get the same values
    std::vector<std::string> assignments;  // FIELD=VALUE
    bool dryRun = false;
    bool noBackup = false;
};
int runSet(const SetOptions& options, const Streams& streams);

int runItems(const std::optional<std::string>& text, const Streams& streams);

int runCheck(const std::filesystem::path& file, const Streams& streams);

// The backups of a file, newest first; and putting one back.
int runBackups(const std::filesystem::path& file, std::ostream& out, std::ostream& err);

struct RestoreOptions {
    std::filesystem::path file;
    std::optional<std::filesystem::path> backup;  // the newest when not given
    bool force = false;
};
int runRestore(const RestoreOptions& options, std::ostream& out, std::ostream& err);

}  // namespace quillmoor::cli
