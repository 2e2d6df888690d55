#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace quillmoor::testing {

// A home and a data folder of the process's own, made empty in the temporary
// folder and removed with it. Saves keep backups and journals in the data
// folder and the windows remember their places under the home: with a folder
// per process (and emptied before each test) nothing one test or an earlier
// run left there reaches another test, tests running in parallel never share
// one, and no test writes into the home of whoever runs it.
//
// Made before any thread starts (first in main), so that changing the
// environment races with no reader of it.
class PrivateHome {
public:
    PrivateHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillmoor-home-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a home folder for the tests");
        path_ = pattern;
        makeFolders();
        ::setenv("HOME", path_.c_str(), 1);
        ::setenv("XDG_DATA_HOME", dataFolder().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (path_ / ".config").c_str(), 1);
    }
    ~PrivateHome()
    {
        std::error_code ignored;
        allowRemoval();
        std::filesystem::remove_all(path_, ignored);
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path dataFolder() const { return path_ / ".local" / "share"; }

    // Removes everything in it: the next test starts as the first did.
    void empty()
    {
        std::error_code ignored;
        allowRemoval();
        for (const auto& entry : std::filesystem::directory_iterator(path_, ignored)) {
            std::filesystem::remove_all(entry.path(), ignored);
        }
        makeFolders();
    }

private:
    void makeFolders() const
    {
        std::filesystem::create_directories(dataFolder());
        std::filesystem::create_directories(path_ / ".config");
    }
    // A test may leave a folder without write permission behind.
    void allowRemoval() const
    {
        std::error_code ignored;
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
            }
        }
    }

    std::filesystem::path path_;
};

// Empties the home before every test of the run.
void emptyBeforeEachTest(PrivateHome& home);

}  // namespace quillmoor::testing
