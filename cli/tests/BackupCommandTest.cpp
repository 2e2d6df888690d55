/*
 * Runs the save-state program on files in a temporary folder and checks the backups it makes,
 * lists and puts back. The fixture points the program's data home into that folder, so a test can
 * look into the backup folder itself as well as read the program's output. Most tests first make
 * backups with set, each holding the file as it stood before that write, then call backups or
 * restore and compare bytes with copies read along the way. The order of commands matters, since
 * it decides which backup is the newest, and a restore adds a backup too.
 */
#include "cli/tests/PartyFixture.h"
#include "cli/tests/ProgramRun.h"
#include "tests/support/DataHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>

namespace quillmoor::testing {
namespace {

namespace fs = std::filesystem;

// The order of the members matters, as they are initialised in the order of declaration: home
// needs folder, and path needs both folder and original. Moving home above folder would use a
// folder not yet constructed.
class BackupCommands : public ::testing::Test {
protected:
    TemporaryFolder folder;
    ScopedDataHome home{folder.file("data")};
    Bytes original = partySaveState();
    fs::path path = folder.write("game.zst", original);
    fs::path backups = folder.file("data") / "quillmoor" / "backups";
};

// The file goes from original to Fol 1 by set, to Fol 2 by import, then to 3 and 4 under
// --no-backup. Only the first two writes leave copies, so the import's backup equals afterSet and
// the set's equals original.
TEST_F(BackupCommands, EveryWritingCommandKeepsACopyUnlessToldNot)
{
    const auto set = runCommand({"set", path.string(), "--party", "fol=1"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    const Bytes afterSet = readFile(path);
    const auto imported = runCommand({"import", path.string(), "-"},
                                     R"({"format": "quillmoor-state", "formatVersion": 1, "party": {"Fol": 2}})");
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    ASSERT_EQ(runCommand({"set", path.string(), "--no-backup", "--party", "fol=3"}).exitCode, 0);
    ASSERT_EQ(runCommand({"import", path.string(), "--no-backup", "-"},
                         R"({"format": "quillmoor-state", "formatVersion": 1, "party": {"Fol": 4}})")
                  .exitCode,
              0);

    const auto listed = runCommand({"backups", path.string()});
    EXPECT_EQ(listed.exitCode, 0);
    // Two backups, the import's (holding the set's result) first.
    const std::regex line(
        R"(  (\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)  266879 bytes  (.*game\.zst [-0-9 ]+( \(2\))?\.bak)\n)");
    // The second capture is the backup's path, the first its time. The pattern allows " (2)"
    // before .bak, so a numbered name still counts as a backup line.
    std::vector<fs::path> shown;
    for (std::sregex_iterator it(listed.out.begin(), listed.out.end(), line), end; it != end; ++it) {
        shown.emplace_back((*it)[2].str());
    }
    ASSERT_EQ(shown.size(), 2u) << listed.out;
    EXPECT_NE(listed.out.find(path.string() + ": 2 backups, newest first"), std::string::npos) << listed.out;
    EXPECT_TRUE(readFile(shown[0]) == afterSet);
    EXPECT_TRUE(readFile(shown[1]) == original);
    EXPECT_NE(set.out.find("backup of the file as it was: " + shown[1].string()), std::string::npos) << set.out;
}

// The file passes through original, first (Fol 1) and second (Fol 2), leaving backups of original
// and first. The plain restore puts first back and saves second; the restore by name then puts
// original back.
TEST_F(BackupCommands, RestoreRoundTrip)
{
    ASSERT_EQ(runCommand({"set", path.string(), "--party", "fol=1"}).exitCode, 0);
    const Bytes first = readFile(path);
    ASSERT_EQ(runCommand({"set", path.string(), "--party", "fol=2"}).exitCode, 0);
    const Bytes second = readFile(path);

    // Without BACKUP: the newest, which holds the file before the last set.
    const auto newest = runCommand({"restore", path.string()});
    ASSERT_EQ(newest.exitCode, 0) << newest.err;
    EXPECT_TRUE(readFile(path) == first);
    EXPECT_NE(newest.out.find("backup of the file as it was: "), std::string::npos) << newest.out;

    // By its name in the backup folder: the oldest, the file as it started.
    std::string name;
    // The oldest backup is picked by its contents, not its name. Matching the end ".bak" passes
    // over the ".bak.origin" records kept beside the copies.
    for (const auto& entry : fs::directory_iterator(backups)) {
        const std::string file = entry.path().filename().string();
        if (file.ends_with(".bak") && readFile(entry.path()) == original) name = file;
    }
    ASSERT_FALSE(name.empty());
    ASSERT_EQ(runCommand({"restore", path.string(), name}).exitCode, 0);
    EXPECT_TRUE(readFile(path) == original);
    // Each restore kept what it replaced: the second set's result is there.
    bool kept = false;
    for (const auto& entry : fs::directory_iterator(backups)) {
        if (entry.path().extension() == ".bak" && readFile(entry.path()) == second) kept = true;
    }
    EXPECT_TRUE(kept);
}

TEST_F(BackupCommands, RestoreRefusesABackupOfAnotherFileUnlessForced)
{
    const auto other = folder.write("other.zst", partySaveState());
    ASSERT_EQ(runCommand({"set", other.string(), "--party", "fol=77"}).exitCode, 0);
    const auto list = runCommand({"backups", other.string()});
    std::smatch match;
    // The dot does not match a line break, so the capture stays within one line of the list. match
    // points into list.out, which must outlive it; the path is copied out below.
    ASSERT_TRUE(std::regex_search(list.out, match, std::regex(R"(bytes  (.*\.bak)\n)"))) << list.out;
    const std::string backup = match[1].str();
    // Comes after the setup and just before the refused restore, so that wasWritten reports on
    // that command alone.
    ageFile(path);

    const auto refused = runCommand({"restore", path.string(), backup});
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_NE(refused.err.find("is a backup of " + other.string() + ", not of " + path.string()), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("--force"), std::string::npos);
    EXPECT_FALSE(wasWritten(path));

    const auto forced = runCommand({"restore", "--force", path.string(), backup});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_TRUE(readFile(path) == readFile(backup));

    // --force lifts the refusals about origin and missing files, but with no backup to take it
    // still ends with 3.
    const auto none = runCommand({"restore", "--force", folder.file("never-saved.zst").string()});
    EXPECT_EQ(none.exitCode, 3);
    EXPECT_NE(none.err.find("no backups"), std::string::npos) << none.err;
}

// A file that is gone still has its backups, found by the path they record;
// putting one back where nothing is makes a new file, which takes --force.
TEST_F(BackupCommands, BackupsOfAMissingFile)
{
    ASSERT_EQ(runCommand({"set", path.string(), "--party", "fol=1"}).exitCode, 0);
    fs::remove(path);

    const auto listed = runCommand({"backups", path.string()});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    // rfind with position 0 tests only the start of the text, so this requires the output to begin
    // with the message.
    EXPECT_EQ(listed.out.rfind(path.string() + ": the file is missing; 1 backup, newest first (recreate the file "
                                               "from one with: quillmoor-state restore FILE [BACKUP] --force):\n",
                               0),
              0u)
        << listed.out;
    EXPECT_NE(listed.out.find("266879 bytes"), std::string::npos) << listed.out;

    const auto refused = runCommand({"restore", path.string()});
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_EQ(refused.err, "quillmoor-state: " + path.string() +
                               ": no such file; nothing written (--force recreates it from the backup)\n");
    EXPECT_FALSE(fs::exists(path));

    // The single backup was made by the set before the file was removed, so it holds original.
    const auto forced = runCommand({"restore", "--force", path.string()});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_TRUE(readFile(path) == original);

    // A missing file with no backups is an error with nothing on standard output, unlike the
    // missing file above, whose list ends with 0.
    const auto never = folder.file("never-saved.zst");
    const auto nothing = runCommand({"backups", never.string()});
    EXPECT_EQ(nothing.exitCode, 3);
    EXPECT_EQ(nothing.out, "");
    EXPECT_NE(nothing.err.find(never.string() + ": no such file, and no backups of it in "), std::string::npos)
        << nothing.err;
}

// The list says which backups are kept, and shows the copies a cut-off save
// left without their record, which restore then takes by name; a FIFO named
// like a backup is passed over, never waited on.
TEST_F(BackupCommands, TheListSaysWhatIsKeptAndShowsUnrecordedCopies)
{
    ASSERT_EQ(runCommand({"set", path.string(), "--party", "fol=1"}).exitCode, 0);
    const std::string unrecorded = "game.zst 2026-01-01 10-00-00.bak";
    writeFile(backups / unrecorded, original);
    // Opening a FIFO to read blocks until a writer comes, so a program that tried to read this one
    // would hang the test. The record written for it below names this very file, so the FIFO is
    // left out for its type and not for want of a record; the list still counts 1 backup.
    ASSERT_EQ(::mkfifo((backups / "game.zst 2026-01-02 10-00-00.bak").c_str(), 0600), 0);
    const std::string record = path.string() + "\n";
    writeFile(backups / "game.zst 2026-01-02 10-00-00.bak.origin", Bytes(record.begin(), record.end()));

    const auto listed = runCommand({"backups", path.string()});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find(": 1 backup, newest first (restore one with: quillmoor-state restore FILE [BACKUP]):\n"
                              "(kept: the first backup, the newest of each of the last 30 days and the newest 20)\n"),
              std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("Named after it but recording no file (restore one by its name: quillmoor-state "
                              "restore FILE BACKUP):\n  2026-01-01 10:00:00  266879 bytes  " +
                              (backups / unrecorded).string() + "\n"),
              std::string::npos)
        << listed.out;

    // This save runs with the FIFO and the unrecorded copy in the folder, and must leave the copy
    // for the restore. That restore needs no --force, unlike one from a backup that records
    // another file.
    ASSERT_EQ(runCommand({"set", path.string(), "--party", "fol=2"}).exitCode, 0);
    const auto restored = runCommand({"restore", path.string(), unrecorded});
    EXPECT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_TRUE(readFile(path) == original);
}

TEST_F(BackupCommands, AControlCharacterOfANameNeverReachesTheTerminal)
{
    // name holds the raw bytes used for the file and the arguments; shown is what the output must
    // print, with each control byte as \x and two upper-case digits.
    struct Case {
        const char* name;
        const char* shown;
    };
    const std::vector<Case> cases{
        {"odd\x1b[2Jname.zst", "odd\\x1B[2Jname.zst"},
        {"line\nbreak.zst", "line\\x0Abreak.zst"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const fs::path odd = folder.write(c.name, original);
        const auto set = runCommand({"set", odd.string(), "--party", "fol=1"});
        ASSERT_EQ(set.exitCode, 0) << set.err;
        const auto listed = runCommand({"backups", odd.string()});
        EXPECT_EQ(listed.exitCode, 0) << listed.err;
        const auto restored = runCommand({"restore", odd.string()});
        EXPECT_EQ(restored.exitCode, 0) << restored.err;
        EXPECT_TRUE(readFile(odd) == original);
        // The escape byte may appear nowhere in the output. A line feed ends ordinary lines, so
        // the second case relies on the searches for the whole raw name further down.
        for (const auto* said : {&set.out, &listed.out, &restored.out}) {
            EXPECT_EQ(said->find('\x1b'), std::string::npos) << *said;
        }
        EXPECT_NE(listed.out.find(std::string(c.shown) + ": 1 backup"), std::string::npos) << listed.out;
        EXPECT_EQ(set.out.find(c.name), std::string::npos) << set.out;
        EXPECT_EQ(restored.out.find(c.name), std::string::npos) << restored.out;
        EXPECT_NE(restored.out.find(std::string(c.shown) + ": restored from "), std::string::npos) << restored.out;
        // The restore backed up what it replaced: two backups now, both listed.
        EXPECT_NE(runCommand({"backups", odd.string()}).out.find(std::string(c.shown) + ": 2 backups"),
                  std::string::npos);
    }
}

TEST_F(BackupCommands, ABackupThatCannotBeMadeStopsTheWrite)
{
    // A path below a regular file cannot be created, which gives the "Not a directory" in the
    // message. This fails whatever the user's rights, as a permission bit would not for root.
    writeFile(folder.file("plain-file"), {0});
    ScopedDataHome blocked(folder.file("plain-file") / "data");
    ageFile(path);

    const auto result = runCommand({"set", path.string(), "--party", "fol=5"});
    EXPECT_EQ(result.exitCode, 5);
    EXPECT_EQ(result.err, "quillmoor-state: a backup copy of " + path.string() +
                              " could not be made (Not a directory); nothing written (--no-backup writes without "
                              "one)\n");
    EXPECT_FALSE(wasWritten(path));
    // The data home is still blocked here, so success shows that --no-backup does not need the
    // backup folder.
    EXPECT_EQ(runCommand({"set", path.string(), "--no-backup", "--party", "fol=5"}).exitCode, 0);
    EXPECT_TRUE(wasWritten(path));
}

}  // namespace
}  // namespace quillmoor::testing
