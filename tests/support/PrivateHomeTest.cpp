#include "safekeeping/Backups.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace quillmoor::testing {
namespace {

namespace fs = std::filesystem;

bool isWithin(const fs::path& inner, const fs::path& outer)
{
    const auto relative = fs::weakly_canonical(inner).lexically_relative(fs::weakly_canonical(outer));
    return !relative.empty() && *relative.begin() != "..";
}

// Both instances start from an empty folder and leave a backup behind: run in
// one process (the test program started by hand), the second finds the
// folder empty only if it was emptied between them.
class PrivateHomeTest : public ::testing::TestWithParam<int> {};

TEST_P(PrivateHomeTest, EachTestFindsAnEmptyDataFolderOfItsOwnWhereTheBackupsGo)
{
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(isWithin(home, fs::temp_directory_path())) << home;
    const fs::path backups = safekeeping::backupFolder();
    EXPECT_TRUE(isWithin(backups, home)) << backups;

    const fs::path data = backups.parent_path().parent_path();
    ASSERT_TRUE(fs::is_directory(data)) << data;
    EXPECT_TRUE(fs::is_empty(data)) << "left by an earlier test: " << fs::directory_iterator(data)->path();

    fs::create_directories(backups);
    std::ofstream(backups / "left behind.bak") << "a backup";
    EXPECT_TRUE(fs::exists(backups / "left behind.bak"));
}

INSTANTIATE_TEST_SUITE_P(TwoInARow, PrivateHomeTest, ::testing::Values(1, 2));

}  // namespace
}  // namespace quillmoor::testing
