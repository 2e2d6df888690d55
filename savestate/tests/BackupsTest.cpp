/*
 * Exercises the backup functions against real files: where the backup folder lies, what a backup
 * and its record contain, how old ones are dropped, and when a restore is refused. The fixture
 * builds a scratch folder, points the data home into it and writes one save state, so the fixture
 * tests create, list and restore without reaching the user's own backups. Tests take a backup,
 * change the file on disk, then compare bytes, names and counts. The folder test instead sets the
 * environment variables itself and looks only at the resulting path.
 */
#include "savestate/Backups.h"
#include "savestate/FileIdentity.h"
#include "tests/support/DataHome.h"
#include "tests/support/SaveStateFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace quillmoor::savestate {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;

std::string textOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Backups : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, and both home and file call folder
    // in their initialisers, so folder has to stay first.
    testing::TemporaryFolder folder;
    testing::ScopedDataHome home{folder.file("data")};
    fs::path file = folder.write("game.zs1", testing::randomSaveState(3, 4000));
};

TEST(BackupFolder, FollowsXdgDataHomeOrTheHomeFolder)
{
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* expected;
    };
    // An absolute XDG_DATA_HOME is used as it stands. Unset, empty and relative values all fall
    // back to .local/share under HOME.
    const std::vector<Case> cases{
        {"/srv/data", "/srv/data/quillmoor/backups"},
        {nullptr, "/home/player/.local/share/quillmoor/backups"},
        {"", "/home/player/.local/share/quillmoor/backups"},
        {"relative/data", "/home/player/.local/share/quillmoor/backups"},  // not a usable folder
    };
    // getenv() gives null for an unset variable, and a std::string must not be built from null,
    // hence the test before the conversion.
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    testing::ScopedDataHome restoreAfterwards("/unused");
    ::setenv("HOME", "/home/player", 1);
    for (const auto& c : cases) {
        if (c.xdg) {
            ::setenv("XDG_DATA_HOME", c.xdg, 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
        EXPECT_EQ(backupFolder(), fs::path(c.expected)) << (c.xdg ? c.xdg : "unset");
    }
    ::setenv("HOME", oldHome.c_str(), 1);
}

TEST_F(Backups, ACopyOfTheWholeFileNamedByTimeWithItsOriginal)
{
    const Bytes before = testing::readFile(file);
    const auto result = createBackup(file);
    ASSERT_TRUE(result.made()) << result.error;
    EXPECT_EQ(result.backup.parent_path(), folder.file("data") / "quillmoor" / "backups");
    // The name is the original's file name, a space, the date, a space and the time. The time is
    // joined with hyphens here, while listBackups() reports it with colons.
    EXPECT_TRUE(std::regex_match(result.backup.filename().string(),
                                 std::regex(R"(game\.zs1 \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.bak)")))
        << result.backup;
    EXPECT_TRUE(testing::readFile(result.backup) == before);
    // The record lies beside the backup under the same name plus ".origin" and holds the
    // original's path and a newline. A restore without force relies on it to tell whose backup
    // this is.
    EXPECT_EQ(textOf(result.backup.string() + ".origin"), file.string() + "\n");

    const auto listed = listBackups(file);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].path, result.backup);
    EXPECT_EQ(listed[0].size, before.size());
    EXPECT_TRUE(std::regex_match(listed[0].time, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
    // Nothing is left behind in the folder but the backup and its record.
    EXPECT_EQ(std::distance(fs::directory_iterator(result.backup.parent_path()), fs::directory_iterator()), 2);
}

TEST_F(Backups, NeverOverwritesAndKeepsTheNewestTwentyOfEachOriginal)
{
    const auto other = folder.write("other.zs2", {1, 2, 3});
    // Made before the 21 below, so it is the oldest backup in the folder. A limit counted over the
    // whole folder instead of per original would drop this one first.
    ASSERT_TRUE(createBackup(other).made());
    std::vector<fs::path> made;
    // One more than the twenty that are kept, so exactly one has to go.
    for (int i = 0; i < 21; ++i) {
        // Each backup holds what the file held then: the first byte counts them.
        Bytes bytes = testing::readFile(file);
        bytes[0] = static_cast<std::uint8_t>(i);
        testing::writeFile(file, bytes);
        const auto result = createBackup(file);
        ASSERT_TRUE(result.made()) << result.error;
        // A name carries the time only to the second, and passes of this loop can fall within the
        // same second. createBackup() must still find a name of its own for each.
        EXPECT_EQ(std::find(made.begin(), made.end(), result.backup), made.end()) << "overwrote " << result.backup;
        made.push_back(result.backup);
    }
    const auto listed = listBackups(file);
    ASSERT_EQ(listed.size(), kBackupsKept);
    for (std::size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i].path, made[made.size() - 1 - i]) << "newest first";
        // The first bytes run from 0 to 20 in the order made. Newest first, listed[0] holds 20 and
        // listed[19] holds 1; the backup holding 0 is the one that was dropped.
        EXPECT_EQ(testing::readFile(listed[i].path)[0], 20 - i);
    }
    // The oldest went, with its record; the other file's backup stayed.
    EXPECT_FALSE(fs::exists(made.front()));
    EXPECT_FALSE(fs::exists(made.front().string() + ".origin"));
    EXPECT_EQ(listBackups(other).size(), 1u);
}

TEST_F(Backups, AFolderThatCannotBeMadeGivesTheSystemsReason)
{
    // A plain file stands where a parent folder is needed, so making the backup folder under it
    // fails with the system's "Not a directory".
    testing::writeFile(folder.file("plain-file"), {0});
    testing::ScopedDataHome blocked(folder.file("plain-file") / "data");
    const auto result = createBackup(file);
    EXPECT_FALSE(result.made());
    EXPECT_EQ(result.error, "Not a directory");

    // The data home is still blocked here. Getting the missing file's reason and not the folder's
    // shows that the original is looked at before the backup folder is made.
    const auto missing = createBackup(folder.file("missing.zs1"));
    EXPECT_EQ(missing.error, "No such file or directory");
}

TEST_F(Backups, RestorePutsTheBytesBackAfterBackingUpTheCurrentFile)
{
    const Bytes first = testing::readFile(file);
    const auto backup = createBackup(file);
    Bytes edited = first;
    // Flipping all eight bits changes the byte whatever random value it held, so the edited bytes
    // surely differ from the first ones.
    edited[100] ^= 0xFF;
    testing::writeFile(file, edited);
    // Taken after the edit and just before the restore, so the comparison below covers the restore
    // alone. A restore that swapped in a new file by renaming would change the inode and fail it.
    const auto before = identityOf(file);

    const auto result = restoreBackup(file, backup.backup, false);
    ASSERT_EQ(result.outcome, RestoreOutcome::Restored) << result.detail;
    EXPECT_TRUE(testing::readFile(file) == first);
    EXPECT_TRUE(testing::readFile(result.backupOfCurrent) == edited);
    // In place: the same file, so a program that has it open sees the restore.
    EXPECT_EQ(identityOf(file), before);
    // One is the backup made at the start; the other is the copy of the edited file that the
    // restore took before writing.
    EXPECT_EQ(listBackups(file).size(), 2u);
}

TEST_F(Backups, RestoreRefusesAnotherOriginalOrSizeUnlessForced)
{
    const auto other = folder.write("other.zs1", testing::randomSaveState(4, 4000));
    const auto ofOther = createBackup(other).backup;
    const auto ofFile = createBackup(file).backup;
    // The file grows from 4000 to 4001 bytes after its own backup was made, so that backup now
    // differs in size alone. The other file's backup has the wrong size as well, yet is refused as
    // OtherOriginal: the record is checked before the size.
    Bytes longer = testing::readFile(file);
    longer.push_back(9);
    testing::writeFile(file, longer);
    // Holds the same bytes as the current file, so its size matches and the absent record is the
    // sole ground for refusing it.
    const auto noRecord = folder.write("loose.bak", longer);

    struct Case {
        const char* name;
        fs::path backup;
        RestoreOutcome refused;
    };
    const std::vector<Case> cases{
        {"a backup of another file", ofOther, RestoreOutcome::OtherOriginal},
        {"a backup of another size", ofFile, RestoreOutcome::OtherSize},
        {"a file that records no original", noRecord, RestoreOutcome::OtherOriginal},
        {"no such backup", folder.file("nothing.bak"), RestoreOutcome::NoSuchBackup},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted afresh for each case, because the forced restores of earlier cases add backups
        // of their own. A refused restore must add none.
        const std::size_t backupsBefore = listBackups(file).size();
        EXPECT_EQ(restoreBackup(file, c.backup, false).outcome, c.refused);
        EXPECT_TRUE(testing::readFile(file) == longer) << "written although refused";
        EXPECT_EQ(listBackups(file).size(), backupsBefore);
        // Force overrides a wrong or absent record and a wrong size, but it cannot restore from a
        // backup that does not exist.
        if (c.refused != RestoreOutcome::NoSuchBackup) {
            EXPECT_EQ(restoreBackup(file, c.backup, true).outcome, RestoreOutcome::Restored);
            EXPECT_TRUE(testing::readFile(file) == testing::readFile(c.backup));
            // The forced restore left the file with the backup's bytes and size; the next case
            // expects the longer file again.
            testing::writeFile(file, longer);
        }
    }
}

}  // namespace
}  // namespace quillmoor::savestate
