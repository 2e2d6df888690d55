#include "cli/BackupLookup.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace quillmoor::cli {

namespace {

constexpr std::string_view kTimePattern = "dddd-dd-dd dd-dd-dd";
constexpr std::string_view kExtension = ".bak";

// The time in a backup's name, or empty when the name is not one of this file's backups.
std::string backupTime(const std::string& name, const std::string& fileName)
{
    const std::size_t prefix = fileName.size() + 1;
    if (name.size() != prefix + kTimePattern.size() + kExtension.size()) return {};
    if (name.compare(0, fileName.size(), fileName) != 0 || name[fileName.size()] != ' ') return {};
    if (name.compare(prefix + kTimePattern.size(), kExtension.size(), kExtension) != 0) return {};
    const std::string time = name.substr(prefix, kTimePattern.size());
    for (std::size_t i = 0; i < kTimePattern.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(time[i])) != 0;
        if (kTimePattern[i] == 'd' ? !digit : time[i] != kTimePattern[i]) return {};
    }
    return time;
}

}  // namespace

std::filesystem::path backupFolder()
{
    // A relative XDG_DATA_HOME is to be ignored, like an unset one.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    if (dataHome != nullptr && std::filesystem::path(dataHome).is_absolute()) {
        base = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home != nullptr ? home : "") / ".local" / "share";
    }
    return base / "quillmoor" / "backups";
}

std::optional<std::filesystem::path> nthNewestBackup(const std::filesystem::path& file, int n)
{
    if (n < 1) return std::nullopt;
    const std::string fileName = file.filename().string();
    std::vector<std::pair<std::string, std::filesystem::path>> backups;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(backupFolder(), error), end; !error && entry != end;
         entry.increment(error)) {
        if (!entry->is_regular_file(error)) continue;
        const std::string time = backupTime(entry->path().filename().string(), fileName);
        if (!time.empty()) backups.emplace_back(time, entry->path());
    }
    if (static_cast<std::size_t>(n) > backups.size()) return std::nullopt;
    // The names' times run from the year down to the second: their text order is their time order.
    std::sort(backups.begin(), backups.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    return backups[static_cast<std::size_t>(n - 1)].second;
}

}  // namespace quillmoor::cli
