#pragma once

// The subcommands. Each returns the exit status or throws a CommandError.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillmoor::cli {

struct ShowOptions {
    std::filesystem::path file;
    std::optional<int> tab;    // one character only, by its tab "Character N"
    std::optional<int> index;  // one character only, by its index
};
int runShow(const ShowOptions& options);

struct ExportOptions {
    std::filesystem::path file;
    std::optional<std::filesystem::path> output;  // stdout when not given
};
int runExport(const ExportOptions& options);

struct ImportOptions {
    std::filesystem::path file;
    std::string document;  // a path, or "-" for stdin
    bool dryRun = false;
};
int runImport(const ImportOptions& options);

struct SetOptions {
    std::filesystem::path file;
    std::vector<int> tabs;  // characters by tab, "Character N"; several get the same values
    std::optional<int> index;
    bool party = false;
    std::vector<int> slots;  // several get the same values
    std::vector<std::string> assignments;  // FIELD=VALUE
    bool dryRun = false;
};
int runSet(const SetOptions& options);

int runItems(const std::optional<std::string>& text);

int runCheck(const std::filesystem::path& file);

}  // namespace quillmoor::cli
