#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace quillmoor::testing {

// The descriptors of this process that refer to a file or folder at or under
// one of `places`, each as "fd -> target". A file deleted or renamed over
// while open still names its old place. Only these count, not how many
// descriptors the process holds: Qt's threads and the libraries open and
// close their own at any moment.
inline std::vector<std::string> descriptorsInto(const std::vector<std::filesystem::path>& places)
{
    std::vector<std::string> roots;
    for (const auto& place : places) {
        std::error_code ignored;
        if (!place.empty()) roots.push_back(std::filesystem::weakly_canonical(place, ignored).string());
    }
    const auto within = [](std::string_view target, std::string_view root) {
        return target.starts_with(root) && (target.size() == root.size() || target[root.size()] == '/');
    };
    std::vector<std::string> found;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::error_code gone;  // closed since the listing
        const std::string target = std::filesystem::read_symlink(it->path(), gone).string();
        if (gone) continue;
        constexpr std::string_view kDeleted = " (deleted)";
        std::string_view name = target;
        if (name.ends_with(kDeleted)) name.remove_suffix(kDeleted.size());
        for (const auto& root : roots) {
            if (!root.empty() && within(name, root)) {
                found.push_back(it->path().filename().string() + " -> " + target);
                break;
            }
        }
    }
    return found;
}

}  // namespace quillmoor::testing
