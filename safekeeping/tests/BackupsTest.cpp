/*
 * Runs the backup functions against real files in a temporary folder and checks what they leave on
 * disk. Backups sit in one folder as a `.bak` copy with a `.origin` record beside it, whose first
 * line is the original's path. Several tests write such pairs by hand, to stand for older or
 * cut-off backups. A typical test writes a save state, calls createBackup, changes the file, then
 * lists or restores and compares bytes, outcomes and file identity. The restore tests also make a
 * chosen write fail and check whether a journal is left and whether recovery undoes the damage.
 */
#include "formats/tests/EmulatorFiles.h"
#include "safekeeping/Backups.h"
#include "safekeeping/Journal.h"
#include "storage/FileIdentity.h"
#include "tests/support/DataHome.h"
#include "tests/support/SaveStateFixture.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>

namespace quillmoor::safekeeping {

using storage::identityOf;

namespace {

namespace fs = std::filesystem;
using testing::Bytes;

// Reads in binary, so line ends come through as they are on disk. A file that cannot be opened
// gives an empty string rather than an error.
std::string textOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The order of the members matters: `home` and `file` are both built from `folder`, so it must be
// declared first, and it is then destroyed last.
class Backups : public ::testing::Test {
protected:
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
    // An empty or relative XDG_DATA_HOME counts as unset, so the last three cases share one
    // expected folder under HOME.
    const std::vector<Case> cases{
        {"/srv/data", "/srv/data/quillmoor/backups"},
        {nullptr, "/home/player/.local/share/quillmoor/backups"},
        {"", "/home/player/.local/share/quillmoor/backups"},
        {"relative/data", "/home/player/.local/share/quillmoor/backups"},  // not a usable folder
    };
    // A std::string cannot be built from the null pointer that getenv gives for an unset variable,
    // hence the test first.
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    // The path given here plays no part in the checks, because each case sets or unsets the
    // variable before it asks for the folder.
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
    // The time in the file's name has hyphens between hours, minutes and seconds, while the time
    // listBackups shows has colons there.
    EXPECT_TRUE(std::regex_match(result.backup.filename().string(),
                                 std::regex(R"(game\.zs1 \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.bak)")))
        << result.backup;
    EXPECT_TRUE(testing::readFile(result.backup) == before);
    // The path first (what older versions wrote alone), then when and which.
    const std::string record = textOf(result.backup.string() + ".origin");
    // The extra character is the line break that ends the path, so a record with anything straight
    // after the path fails here.
    EXPECT_EQ(record.substr(0, file.string().size() + 1), file.string() + "\n");
    // The sequence is 1 because this is the first backup made in a new data folder.
    EXPECT_TRUE(std::regex_match(record.substr(file.string().size() + 1),
                                 std::regex(R"(created \d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\nsequence 1\n)")))
        << record;

    const auto listed = listBackups(file);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].path, result.backup);
    // The size is that of the copy, which equals the original's because the whole file is copied.
    EXPECT_EQ(listed[0].size, before.size());
    EXPECT_TRUE(std::regex_match(listed[0].time, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
    // Nothing is left behind in the folder but the backup and its record.
    EXPECT_EQ(std::distance(fs::directory_iterator(result.backup.parent_path()), fs::directory_iterator()), 2);
}

// With 23 backups, made[0] to made[22], the newest twenty are made[22] down to made[3] and the
// first is made[0]. The list therefore has 21 entries, and made[1] and made[2] are the two that
// were pruned.
TEST_F(Backups, NeverOverwritesAndKeepsTheFirstAndTheNewestTwentyOfEachOriginal)
{
    const auto other = folder.write("other.zs2", {1, 2, 3});
    ASSERT_TRUE(createBackup(other).made());
    std::vector<fs::path> made;
    for (int i = 0; i < 23; ++i) {
        // Each backup holds what the file held then: the first byte counts them.
        Bytes bytes = testing::readFile(file);
        bytes[0] = static_cast<std::uint8_t>(i);
        testing::writeFile(file, bytes);
        const auto result = createBackup(file);
        ASSERT_TRUE(result.made()) << result.error;
        // The loop makes many backups within one second, so the time alone cannot keep their names
        // apart. `made` also holds the paths already pruned, so taking up the name of a deleted
        // backup fails too.
        EXPECT_EQ(std::find(made.begin(), made.end(), result.backup), made.end()) << "overwrote " << result.backup;
        made.push_back(result.backup);
    }
    const auto listed = listBackups(file);
    ASSERT_EQ(listed.size(), kBackupsKept + 1);
    for (std::size_t i = 0; i < kBackupsKept; ++i) {
        EXPECT_EQ(listed[i].path, made[made.size() - 1 - i]) << "newest first";
        // The byte is the loop count at the time of the copy: listed[0] holds 22 and listed[19]
        // holds 3. This shows that the order follows the contents and not just the paths.
        EXPECT_EQ(testing::readFile(listed[i].path)[0], 22 - i);
    }
    // The first stays; the two after it went, with their records; the other
    // file's backup stayed.
    EXPECT_EQ(listed.back().path, made.front());
    for (std::size_t i = 1; i <= 2; ++i) {
        EXPECT_FALSE(fs::exists(made[i]));
        EXPECT_FALSE(fs::exists(made[i].string() + ".origin"));
    }
    EXPECT_EQ(listBackups(other).size(), 1u);
}

TEST_F(Backups, AFolderThatCannotBeMadeGivesTheSystemsReason)
{
    testing::writeFile(folder.file("plain-file"), {0});
    // The data folder would have to lie beneath a regular file, so making it fails whatever rights
    // the user running the test has.
    testing::ScopedDataHome blocked(folder.file("plain-file") / "data");
    const auto result = createBackup(file);
    EXPECT_FALSE(result.made());
    EXPECT_EQ(result.error, "Not a directory");

    // The data folder is still blocked here, yet the error is about the missing file. The source
    // must thus be looked at before the backup folder is made, or the reason would be "Not a
    // directory" again.
    const auto missing = createBackup(folder.file("missing.zs1"));
    EXPECT_EQ(missing.error, "No such file or directory");
}

TEST_F(Backups, RestorePutsTheBytesBackAfterBackingUpTheCurrentFile)
{
    const Bytes first = testing::readFile(file);
    const auto backup = createBackup(file);
    Bytes edited = first;
    // Flipping the bits of one byte keeps the size the same, so the unforced restore below is not
    // refused for its size.
    edited[100] ^= 0xFF;
    testing::writeFile(file, edited);
    // Taken after the edit, so that the comparison below covers the restore alone.
    const auto before = identityOf(file);

    const auto result = restoreBackup(file, backup.backup, false);
    ASSERT_EQ(result.outcome, RestoreOutcome::Restored) << result.detail;
    EXPECT_TRUE(testing::readFile(file) == first);
    EXPECT_TRUE(testing::readFile(result.backupOfCurrent) == edited);
    // In place: the same file, so a program that has it open sees the restore.
    EXPECT_EQ(identityOf(file), before);
    // One backup was made by the test and one by the restore itself, of the edited bytes.
    EXPECT_EQ(listBackups(file).size(), 2u);
}

TEST_F(Backups, ARestoreCutAtAnyWriteIsUndoneByTheNextCommand)
{
    // Several parts long, so the restore takes several writes.
    const Bytes restored = testing::randomSaveState(5, 200000);
    const Bytes current = testing::randomSaveState(6, 200000);
    testing::writeFile(file, restored);
    // This is the file's first backup, which pruning keeps. It therefore stays in place however
    // many backups the restores in the loop below add.
    const auto backup = createBackup(file).backup;
    // The first restore runs without a fault, only to learn how many operations one takes. The
    // loop then repeats the restore once for each of them, with that one failing.
    storage::CountOperations count;
    testing::writeFile(file, current);
    ASSERT_EQ(restoreBackup(file, backup, false, &count).outcome, RestoreOutcome::Restored);
    EXPECT_FALSE(journalPending(file));
    ASSERT_GE(count.operationsSeen(), 3);

    for (int cut = 0; cut < count.operationsSeen(); ++cut) {
        SCOPED_TRACE("cut at write " + std::to_string(cut));
        // Each round starts from the same contents, so a cut is judged without traces of the round
        // before.
        testing::writeFile(file, current);
        storage::FailNthOperation fault(cut);
        const auto result = restoreBackup(file, backup, false, &fault);
        ASSERT_EQ(result.outcome, RestoreOutcome::WriteFailed);
        EXPECT_TRUE(result.journalLeft);
        // A cut at operation 0 may come before any byte of the file has changed. From the second
        // operation on the file must differ, otherwise the recovery below would prove nothing.
        if (cut > 0) {
            EXPECT_FALSE(testing::readFile(file) == current) << "the cut left nothing to undo";
        }

        // Recovery goes back to the bytes from before the restore, not forward to the backup's.
        const auto recovery = recoverInterruptedSave(file);
        EXPECT_EQ(recovery.result, Recovery::Result::PutBack) << recovery.error;
        EXPECT_TRUE(testing::readFile(file) == current);
        EXPECT_FALSE(journalPending(file));
    }
}

TEST_F(Backups, ACompressedStateIsRestoredWholeOrNotAtAll)
{
    namespace emu = formats::testing;
    const Bytes restored = emu::rzipFile(emu::rastateFile(emu::snes9xStream(emu::sampleWram(1))));
    const Bytes current = emu::rzipFile(emu::rastateFile(emu::snes9xStream(emu::sampleWram(2))));
    const fs::path state = folder.write("game.state", restored);
    const auto backup = createBackup(state).backup;
    testing::writeFile(state, current);
    const auto before = identityOf(state);

    // Cut at its write: the file is the one it was, whole.
    storage::FailNthOperation fault(0);
    const auto cut = restoreBackup(state, backup, false, &fault);
    ASSERT_EQ(cut.outcome, RestoreOutcome::WriteFailed);
    // A restore that takes effect by a rename needs no journal, since the path names either the
    // old file or the new one, each of them whole.
    EXPECT_FALSE(cut.journalLeft);
    EXPECT_TRUE(testing::readFile(state) == current);

    const auto result = restoreBackup(state, backup, false);
    ASSERT_EQ(result.outcome, RestoreOutcome::Restored) << result.detail;
    EXPECT_TRUE(testing::readFile(state) == restored);
    EXPECT_NE(identityOf(state), before) << "written anew, not in place";
    EXPECT_FALSE(journalPending(state));
}

TEST_F(Backups, RestoreRefusesAnotherOriginalOrSizeUnlessForced)
{
    const auto other = folder.write("other.zs1", testing::randomSaveState(4, 4000));
    const auto ofOther = createBackup(other).backup;
    const auto ofFile = createBackup(file).backup;
    // The file grows to 4001 bytes while both backups stay at 4000. The other file's backup is
    // thus wrong in origin and in size, and the expected outcome shows that the origin is judged
    // first.
    Bytes longer = testing::readFile(file);
    longer.push_back(9);
    testing::writeFile(file, longer);
    // Holds the very bytes of the file now, so only the lack of a record can be the reason to
    // refuse it.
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
        // Counted anew for each case, because the forced restores add backups of their own.
        const std::size_t backupsBefore = listBackups(file).size();
        EXPECT_EQ(restoreBackup(file, c.backup, false).outcome, c.refused);
        EXPECT_TRUE(testing::readFile(file) == longer) << "written although refused";
        EXPECT_EQ(listBackups(file).size(), backupsBefore);
        // Forcing overrides a wrong origin or size, but there is nothing to restore from a backup
        // that does not exist.
        if (c.refused != RestoreOutcome::NoSuchBackup) {
            EXPECT_EQ(restoreBackup(file, c.backup, true).outcome, RestoreOutcome::Restored);
            EXPECT_TRUE(testing::readFile(file) == testing::readFile(c.backup));
            // Puts back the 4001 bytes, since the forced restore left the file with the backup's
            // contents and size.
            testing::writeFile(file, longer);
        }
    }
}

// Names up to the file system's limit: the backup's name is shortened (at a
// character's start), its record keeps the whole path, and a second backup
// within the second still finds a free name.
TEST_F(Backups, LongFileNamesAreShortenedInTheBackupsName)
{
    // The time takes 20 bytes with its leading space, ".bak" 4 and ".origin" 7, so a name of 224
    // bytes comes to exactly 255 and leaves no room for anything that tells two backups apart. The
    // second name is at the limit by itself. The third is one byte and 127 characters of two
    // bytes, again 255; its wide characters start at odd offsets, so a plain cut at 224 would
    // split one.
    const std::vector<std::string> names{std::string(224, 'a'), std::string(255, 'b'), std::string(1, 'c') + [] {
                                             std::string wide;
                                             for (int i = 0; i < 127; ++i) wide += "\xC3\xA9";  // é
                                             return wide;
                                         }()};
    for (const auto& name : names) {
        SCOPED_TRACE(name.size());
        const auto longFile = folder.write(name, {1, 2, 3});
        for (int i = 0; i < 3; ++i) {
            const auto result = createBackup(longFile);
            ASSERT_TRUE(result.made()) << result.error;
            const std::string backupName = result.backup.filename().string();
            // The record's name is the longer of the pair, so it is the one that has to fit within
            // the limit.
            EXPECT_LE(backupName.size() + std::string(".origin").size(), 255u);
            EXPECT_EQ(backupName.substr(0, 10), name.substr(0, 10));
            // Never a torn character: the name part ends where the original's characters do.
            const std::string part = backupName.substr(0, backupName.find(" 20"));
            // The names under test hold no space, so " 20" can only be the start of the time, and
            // what stands before it must be an unchanged beginning of the original name.
            EXPECT_EQ(name.substr(0, part.size()), part);
            // A UTF-8 continuation byte has 10 as its top two bits. If the first byte left out is
            // one, such as 0xA9 (0xA9 & 0xC0 is 0x80), the cut fell inside a character; a lead
            // byte such as 0xC3 gives 0xC0 and passes.
            EXPECT_TRUE(part.size() == name.size() || (static_cast<unsigned char>(name[part.size()]) & 0xC0) != 0x80);
            // The origin has to come from the record, since a shortened name no longer tells which
            // file it was.
            EXPECT_EQ(originOfBackup(result.backup), longFile);
        }
        EXPECT_EQ(listBackups(longFile).size(), 3u);
    }
}

// However many other files have backups in the folder, a write opens only
// this file's: a folder that fills up does not slow every save. A backup
// an older build made (its record the path alone) is among them.
TEST_F(Backups, AWriteOpensOnlyItsOwnBackupsAndFindsOlderOnes)
{
    for (int i = 0; i < 40; ++i) {
        const auto other = folder.write("other-" + std::to_string(i) + ".zs1", {1, 2, 3});
        ASSERT_TRUE(createBackup(other).made());
    }
    const fs::path backups = backupFolder();
    const fs::path older = backups / "game.zs1 2020-01-02 03-04-05.bak";
    testing::writeFile(older, testing::readFile(file));
    const std::string record = file.string() + "\n";
    testing::writeFile(fs::path(older.string() + ".origin"), Bytes(record.begin(), record.end()));

    // Without IN_NONBLOCK the read loop below would wait for ever once the queued events were used
    // up; with it, read gives -1 and the loop ends.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch starts only after the other files' backups and the older one are in place, so the
    // events belong to the one createBackup call below.
    ASSERT_GE(::inotify_add_watch(watch, backups.c_str(), IN_OPEN | IN_ACCESS), 0);
    const auto result = createBackup(file);
    ASSERT_TRUE(result.made()) << result.error;
    std::vector<std::string> opened;
    // The events are read in place through a cast pointer, so the buffer needs the alignment of
    // inotify_event.
    alignas(inotify_event) char events[64 * 1024];
    for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;) {
        for (char* at = events; at < events + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // An event about the watched folder itself, such as its being opened for listing,
            // carries no name and is left out.
            if (event->len > 0) opened.emplace_back(event->name);
            // Events vary in length: `len` counts the name with its padding, so the next event
            // starts that far past the fixed part.
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    EXPECT_FALSE(opened.empty()) << "the older backup's record was not read";
    // The new backup is written under a passing name before it takes its own.
    for (const auto& name : opened)
        EXPECT_TRUE(name.starts_with("game.zs1 ") || name.starts_with(".incomplete-")) << "opened " << name;

    const auto listed = listBackups(file);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].path, result.backup);
    EXPECT_EQ(listed[1].path, older);
}

// The record is read line by line: a name holding a line break, or the
// escape character itself, still names exactly its own file, so its backups
// are listed, restored and pruned like any other's.
TEST_F(Backups, NamesWithControlCharactersKeepTheirBackups)
{
    const std::vector<std::string> names{"line\nbreak.zs1", "ends with a newline.zs1\n", "cr\rand %0A.zs1",
                                         "tab\tand%.zs1"};
    // A file named as the escaped form must not share their backups.
    const auto lookalike = folder.write("line%0Abreak.zs1", testing::randomSaveState(5, 4000));
    ASSERT_TRUE(createBackup(lookalike).made());
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const auto odd = folder.write(name, testing::randomSaveState(5, 4000));
        std::vector<fs::path> made;
        // Makes 22 backups, one more than the first and the newest twenty, so exactly one,
        // made[1], is pruned.
        for (int i = 0; i < static_cast<int>(kBackupsKept) + 2; ++i) {
            Bytes bytes = testing::readFile(odd);
            bytes[0] = static_cast<std::uint8_t>(i);
            testing::writeFile(odd, bytes);
            const auto result = createBackup(odd);
            ASSERT_TRUE(result.made()) << result.error;
            EXPECT_EQ(originOfBackup(result.backup), odd);
            made.push_back(result.backup);
        }
        const auto listed = listBackups(odd);
        ASSERT_EQ(listed.size(), kBackupsKept + 1) << "pruned to the first and the newest";
        EXPECT_EQ(listed.front().path, made.back());
        EXPECT_EQ(listed.back().path, made.front());
        EXPECT_FALSE(fs::exists(made[1]));
        EXPECT_TRUE(listUnrecordedBackups(odd).empty());

        // listed[1] is the newest backup but one. Its first byte is 20 while the file holds 21, so
        // the restore has a real change to make. The backup that the restore adds may prune an old
        // one, but not this one, which is still read below.
        const auto restored = restoreBackup(odd, listed[1].path, false);
        ASSERT_EQ(restored.outcome, RestoreOutcome::Restored) << restored.detail;
        EXPECT_TRUE(testing::readFile(odd) == testing::readFile(listed[1].path));
        EXPECT_EQ(listBackups(lookalike).size(), 1u);
        fs::remove(odd);
    }
}

TEST_F(Backups, NoBackupWithoutAHomeFolder)
{
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const auto oldFolder = fs::current_path();
    // Relative paths would resolve against the temporary folder from here on, which is where the
    // last two checks look for stray files.
    fs::current_path(folder.path());
    // The cast gives both entries one type; a plain nullptr beside a string literal would leave
    // the list's type undeducible.
    for (const char* home : {static_cast<const char*>(nullptr), "relative/home"}) {
        ::unsetenv("XDG_DATA_HOME");
        home ? ::setenv("HOME", home, 1) : ::unsetenv("HOME");
        EXPECT_EQ(backupFolder(), fs::path());
        const auto result = createBackup(file);
        EXPECT_FALSE(result.made());
        // The message has to name the variable, so that the user can tell what to set.
        EXPECT_NE(result.error.find("HOME"), std::string::npos) << result.error;
        EXPECT_TRUE(listBackups(file).empty());
    }
    ::setenv("HOME", oldHome.c_str(), 1);
    fs::current_path(oldFolder);
    EXPECT_FALSE(fs::exists(folder.file(".local"))) << "a backup went under the current folder";
    EXPECT_FALSE(fs::exists(folder.file("relative")));
}

TEST_F(Backups, AFileThroughALinkAndByItsPathHasOneSetOfBackups)
{
    fs::create_directory(folder.file("links"));
    // The link differs from the file in both folder and name, so the two can share one set of
    // backups only if the link is resolved first.
    const auto link = folder.file("links") / "saved-game";
    fs::create_symlink(file, link);
    ASSERT_TRUE(createBackup(link).made());
    ASSERT_TRUE(createBackup(file).made());
    EXPECT_EQ(listBackups(link).size(), 2u);
    EXPECT_EQ(listBackups(file).size(), 2u);
    EXPECT_EQ(originOfBackup(listBackups(link).front().path), file);
}

// A save cut off leaves a temporary copy, or a copy without its record:
// the first goes once it is an hour old, the second is listed and restorable.
TEST_F(Backups, LeftoversOfACutOffBackup)
{
    const fs::path data = folder.file("data") / "quillmoor" / "backups";
    fs::create_directories(data);
    const auto stale = data / ".incomplete-abc123";
    const auto fresh = data / ".incomplete-def456";
    testing::writeFile(stale, {1});
    testing::writeFile(fresh, {2});
    // The two ages lie a minute either side of the one-hour limit.
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::minutes(61));
    fs::last_write_time(fresh, fs::file_time_type::clock::now() - std::chrono::minutes(59));
    const Bytes before = testing::readFile(file);
    const auto unrecorded = data / "game.zs1 2026-01-01 10-00-00.bak";
    testing::writeFile(unrecorded, before);
    // Holds the same bytes as the unrecorded copy above, so only its name shows that it belongs to
    // another file.
    testing::writeFile(data / "other.zs1 2026-01-01 10-00-00.bak", before);

    // Clearing out stale temporary copies is part of making a backup; no separate call is needed.
    ASSERT_TRUE(createBackup(file).made());
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh)) << "perhaps still being written";

    // Copies without a record stay out of the ordinary list, which holds just the backup made
    // above; they have a list of their own.
    EXPECT_EQ(listBackups(file).size(), 1u);
    const auto listed = listUnrecordedBackups(file);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].path, unrecorded);
    EXPECT_EQ(listed[0].size, before.size());

    Bytes edited = before;
    edited[5] ^= 0xFF;
    testing::writeFile(file, edited);
    // Not forced: with no record to go by, a name made of this file's name and a time is enough to
    // accept the copy.
    EXPECT_EQ(restoreBackup(file, unrecorded, false).outcome, RestoreOutcome::Restored);
    EXPECT_TRUE(testing::readFile(file) == before);
    EXPECT_EQ(restoreBackup(file, data / "other.zs1 2026-01-01 10-00-00.bak", false).outcome,
              RestoreOutcome::OtherOriginal);
}

// Nothing but a regular file is read or written: a FIFO in any role is an
// error at once, never a wait for a writer that will not come.
TEST_F(Backups, FifosInEveryRoleAreRefusedAtOnce)
{
    const auto made = createBackup(file);
    ASSERT_TRUE(made.made()) << made.error;
    const fs::path data = made.backup.parent_path();
    // ASSERT_EQ leaves only the lambda when it fails, and needs it to return nothing, as this one
    // does.
    const auto pipe = [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; };

    // A FIFO named like a backup, with a record of this file; a backup whose record is a FIFO.
    const auto fifoBackup = data / "game.zs1 2026-01-01 10-00-00.bak";
    pipe(fifoBackup);
    const std::string record = file.string() + "\n";
    // The record is a proper one for this file, so only the backup's being a FIFO can keep it out
    // of the list.
    testing::writeFile(fifoBackup.string() + ".origin", Bytes(record.begin(), record.end()));
    const auto fifoRecordOf = data / "game.zs1 2026-01-02 10-00-00.bak";
    testing::writeFile(fifoRecordOf, testing::readFile(file));
    pipe(fifoRecordOf.string() + ".origin");

    EXPECT_EQ(listBackups(file).size(), 1u);
    EXPECT_TRUE(createBackup(file).made());
    EXPECT_EQ(listBackups(file).size(), 2u);

    // Forced, so that neither origin nor size can be the reason for refusing; what is left is the
    // kind of file.
    const auto fromFifo = restoreBackup(file, fifoBackup, true);
    EXPECT_EQ(fromFifo.outcome, RestoreOutcome::NoSuchBackup);
    EXPECT_EQ(fromFifo.detail, "not a regular file");

    const auto fifoFile = folder.file("fifo.zs1");
    pipe(fifoFile);
    EXPECT_EQ(createBackup(fifoFile).error, "not a regular file");
    // Here the backup is good and the target is the FIFO, so the outcome is a failed write and not
    // a missing backup.
    const auto intoFifo = restoreBackup(fifoFile, made.backup, true);
    EXPECT_EQ(intoFifo.outcome, RestoreOutcome::WriteFailed);
    EXPECT_EQ(intoFifo.detail, "not a regular file");
}

TEST_F(Backups, RestoreCreatesAMissingFileOnlyWhenForced)
{
    const auto deleted = folder.file("deleted.zs1");
    const auto dangling = folder.file("dangling.zs1");
    const auto gone = folder.file("gone.zs1");
    fs::create_symlink(gone, dangling);
    // Each pair gives the path handed to the functions and the path where the bytes really lie.
    // For the link these differ, and writing `real` first makes the link resolve while the backup
    // is made.
    for (const auto& [target, real] : {std::pair{deleted, deleted}, std::pair{dangling, gone}}) {
        SCOPED_TRACE(target);
        testing::writeFile(real, testing::readFile(file));
        const auto made = createBackup(target);
        ASSERT_TRUE(made.made()) << made.error;
        fs::remove(real);
        EXPECT_EQ(restoreBackup(target, made.backup, false).outcome, RestoreOutcome::Missing);
        // fs::exists follows links, so this holds for the dangling link too, although the link
        // itself is still there.
        EXPECT_FALSE(fs::exists(target));
        EXPECT_EQ(restoreBackup(target, made.backup, true).outcome, RestoreOutcome::Restored);
        EXPECT_TRUE(testing::readFile(target) == testing::readFile(file));
    }
    EXPECT_TRUE(fs::is_symlink(dangling)) << "written through, as the shell would";
}

}  // namespace
}  // namespace quillmoor::safekeeping
