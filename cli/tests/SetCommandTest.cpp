/*
 * Runs the set command, mostly inside the test process, on save states built by the party fixture,
 * and compares the resulting bytes, the exit code and the printed text with what is expected. A
 * table of cases covers how values are encoded, clamped and addressed; the tests after it cover
 * listings, dry runs, refusals, backups and the repair of an interrupted save. Expectations lean
 * on values the fixture holds, such as level 12 and stamina 1200 for Character 1, so a change to
 * the fixture can break them. Tests that count backups or write journals on disk first point the
 * data folder into their own temporary folder.
 */
#include "catalogue/ItemCatalogue.h"
#include "cli/tests/PartyFixture.h"
#include "cli/tests/ProgramRun.h"
#include "safekeeping/Backups.h"
#include "safekeeping/Journal.h"
#include "safekeeping/MemoryFileStore.h"
#include "storage/FileIdentity.h"
#include "tests/support/DataHome.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillmoor::testing {
namespace {

struct SetCase {
    std::string what;
    std::vector<std::string> arguments;  // after "set FILE"
    // File offset to new value, for the bytes that end up different. A byte written with the value
    // it already had is left out: quantity 25 for slot 1 lists the quantity byte alone, as the
    // item byte stays the same.
    std::map<std::uint32_t, std::uint8_t> written;
    std::string noteContains;  // on stderr, when the rules adjusted a value
};

// Numbers are stored low byte first: stamina 1000 is 0x03E8, so E8 then 03. Character blocks lie
// 0x100 apart, and --index counts them as they lie in the file while --character counts the
// editor's tabs: tab 1 is index 4, so its level is at 0x7C4E + 0x400 = 0x804E.
std::vector<SetCase> setCases()
{
    std::map<std::uint32_t, std::uint8_t> allTechniquesOfIndex3;
    // Each character has 32 technique bytes, one after another, and tab 8 is index 3: index 7 ends
    // at 0x90F3, and four blocks of 0x20 before that is 0x9073, the end of this range.
    for (std::uint32_t offset = 0x9054; offset <= 0x9073; ++offset) allTechniquesOfIndex3[offset] = 0x01;

    // Every character: Level 255 and HP 500 (F4 01); each of their bytes differs in the fixture.
    std::map<std::uint32_t, std::uint8_t> everyCharacter;
    // Goes by index in the file; the order of the tabs does not matter here, as all eight
    // characters get the same values.
    for (std::uint32_t c = 0; c < 8; ++c) {
        everyCharacter[0x7C4E + 0x100 * c] = 255;
        everyCharacter[0x7C42 + 0x100 * c] = 0xF4;
        everyCharacter[0x7C43 + 0x100 * c] = 0x01;
    }
    // Slots 1-20 at quantity 20: slot 1 keeps item 300 (bank flag), slot 9's
    // unrecognised bytes give way to item 0.
    std::map<std::uint32_t, std::uint8_t> slots1To20;
    // A slot is split over two tables 0x200 apart: slot n has its item's code byte at 0x8BF3 + n
    // and its quantity byte at 0x8DF3 + n. Slot 512 thus has its code byte at 0x8DF3, right before
    // the quantity of slot 1.
    for (std::uint32_t n = 1; n <= 20; ++n) slots1To20[0x8DF3 + n] = 20;
    // 0x94 is quantity 20 (0x14) with the bank flag 0x80, which adds 256 to the code byte: 0x2C +
    // 256 = item 300. Writing a plain 20 here would turn the item into number 44.
    slots1To20[0x8DF4] = 0x94;
    // The code byte of slot 9, 0x8BF3 + 9. Its quantity byte was already set to 20 by the loop.
    slots1To20[0x8BFC] = 0x00;
    // Item 301 (code byte 0x2D, bank flag in the quantity byte) in slots 3, 7, 9 and 10.
    std::map<std::uint32_t, std::uint8_t> slotList;
    // The case names these slots as "9-10,7,3", so it also shows that a list may mix ranges with
    // single slots in no particular order.
    for (std::uint32_t n : {3, 7, 9, 10}) {
        slotList[0x8BF3 + n] = 0x2D;
        // The flag with quantity 0: only the item is named in this case, and these slots keep the
        // quantity of 0.
        slotList[0x8DF3 + n] = 0x80;
    }
    // Naming a field writes it even where the file shows the same value for a byte it would not
    // store so: stamina 1200 is shown as 1000, an odd status as Normal, and both are rewritten. A
    // value the file truly holds changes nothing, as hp=-1 shows. Name characters are stored as
    // their ASCII code minus 32: Z is 90 - 32 = 58. In 0xFD, bits 7 to 2 are kept, bit 1 is
    // cleared and bit 0 set. Field names are matched without regard to case, and spaces, hyphens
    // and underscores may vary.
    return {
        {"level of tab 1 is index 4", {"--character", "1", "level=50"}, {{0x804E, 50}}, ""},
        {"a level above 255 is clamped", {"--character", "1", "Level=300"}, {{0x804E, 255}}, "255"},
        {"stamina clamped to 1000", {"--character", "1", "stamina=4000"}, {{0x80CE, 0xE8}, {0x80CF, 0x03}}, "1000"},
        {"stamina shown clamped is written when named",
         {"--character", "1", "stamina=1000"},
         {{0x80CE, 0xE8}, {0x80CF, 0x03}},
         ""},
        {"odd offset after level", {"--index", "0", "strength=513"}, {{0x7C4F, 0x01}, {0x7C50, 0x02}}, ""},
        {"experience four bytes",
         {"--index", "6", "experience=99999999"},
         {{0x829E, 0xFF}, {0x829F, 0xE0}, {0x82A0, 0xF5}, {0x82A1, 0x05}},
         ""},
        {"name fills the rest with 0",
         {"--character", "1", "name=Zed"},
         {{0x80A2, 58}, {0x80A3, 69}, {0x80A4, 68}, {0x80A5, 0}},
         ""},
        {"name of eight marks",
         {"--index", "7", "name=!\"#%?09z"},
         {{0x83A2, 1}, {0x83A3, 2}, {0x83A4, 3}, {0x83A5, 5}, {0x83A6, 31}, {0x83A7, 16}, {0x83A8, 25}, {0x83A9, 90}},
         ""},
        {"a name with a gap is rewritten when named", {"--index", "0", "name=AB"}, {{0x7CA3, 34}, {0x7CA4, 0}}, ""},
        {"status named Normal replaces an odd byte", {"--character", "1", "status=normal"}, {{0x8016, 0x00}}, ""},
        {"status poison", {"--index", "5", "Status=Poison"}, {{0x8116, 0x08}}, ""},
        {"body item 300 of index 2", {"--index", "2", "body=300"}, {{0x7E92, 0x2C}, {0x7E93, 0x01}}, ""},
        {"weapon of index 7", {"--index", "7", "weapon=511"}, {{0x8390, 0xFF}, {0x8391, 0x01}}, ""},
        {"first talent cleared", {"--character", "1", "originality=no"}, {{0x80CA, 0x80}}, ""},
        {"second talent keeps bits 7 to 2",
         {"--character", "1", "Blessing-of-Mana=no", "sixth_sense=yes"},
         {{0x80CB, 0xFD}},
         ""},
        {"technique 32 of index 7 is the last byte", {"--index", "7", "tech32=yes"}, {{0x90F3, 0x01}}, ""},
        {"technique stored 0x81 is rewritten when named", {"--character", "1", "tech 6=yes"}, {{0x9079, 0x01}}, ""},
        {"check all", {"--character", "8", "techniques=all"}, allTechniquesOfIndex3, ""},
        {"party values",
         {"--party", "fol=1234567", "encounters=65535"},
         {{0x0E86, 0x87}, {0x0E87, 0xD6}, {0x0E88, 0x12}, {0x0EEE, 0xFF}, {0x0EEF, 0xFF}},
         ""},
        {"encounters clamped", {"--party", "encounters=99999"}, {{0x0EEE, 0xFF}, {0x0EEF, 0xFF}}, "65535"},
        {"last slot, second section", {"--slot", "512", "item=511", "qty=20"}, {{0x8DF3, 0xFF}, {0x8FF3, 0x94}}, ""},
        {"quantity clamped to 20", {"--slot", "1", "qty=25"}, {{0x8DF4, 0x94}}, "20"},
        {"item by its label",
         {"--slot", "2", "item=" + catalogue::itemLabel(300)},
         {{0x8BF5, 0x2C}, {0x8DF5, 0x80}},
         ""},
        {"slot not recognised gets item 0",
         {"--slot", "9", "qty=3"},
         {{0x8BFC, 0x00}, {0x8DFC, 0x03}},
         "item is now 0"},
        {"a value the file holds changes nothing, even one the field could not take",
         {"--index", "0", "hp=-1"},
         {},
         ""},
        {"every character", {"--character", "all", "level=max", "hp=500"}, everyCharacter, ""},
        {"a slot range", {"--slot", "1-20", "qty=max"}, slots1To20, "Slot 9 quantity: the slot held bytes"},
        {"a slot list with a range", {"--slot", "9-10,7,3", "item=301"}, slotList, ""},
        {"max of a field without a clamp is as many nines as its digits",
         {"--index", "6", "experience=max"},
         {{0x829E, 0xFF}, {0x829F, 0xE0}, {0x82A0, 0xF5}, {0x82A1, 0x05}},
         ""},
        {"max of the party values",
         {"--party", "fol=max", "encounters=MAX"},
         {{0x0E86, 0x7F}, {0x0E87, 0x96}, {0x0E88, 0x98}, {0x0EEE, 0xFF}, {0x0EEF, 0xFF}},
         ""},
    };
}

TEST(SetCommand, WritesExactlyTheIntendedBytes)
{
    for (const auto& c : setCases()) {
        SCOPED_TRACE(c.what);
        // A new folder and a new copy of the fixture for each case, so no case sees another's
        // changes.
        TemporaryFolder folder;
        const Bytes before = partySaveState();
        const auto path = folder.write("game.zst", before);
        std::vector<std::string> arguments{"set", path.string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());

        const auto result = runCommand(arguments);

        EXPECT_EQ(result.exitCode, 0) << result.err;
        // Takes the whole file into account: a stray byte elsewhere fails the case just as a
        // missing one does.
        expectChangedBytes(before, readFile(path), c.written);
        // Only an expected note is looked for; a case with an empty text does not fail when
        // something is printed on standard error.
        if (!c.noteContains.empty()) {
            EXPECT_NE(result.err.find(c.noteContains), std::string::npos) << result.err;
        }
    }
}

TEST(SetCommand, ListsEachChangeWithItsOldAndNewValue)
{
    TemporaryFolder folder;
    const auto path = folder.write("game.zst", partySaveState());

    const auto result = runCommand({"set", path.string(), "--character", "1", "level=50", "stamina=900"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("2 changes written"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Character 1 (index 4)  Level    12 -> 50"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Stamina  1200 -> 900"), std::string::npos) << result.out;
}

TEST(SetCommand, ValueTheFileHoldsDoesNotTouchTheFile)
{
    TemporaryFolder folder;
    // Keeps this test's backups apart, so that the count at the end is exact.
    ScopedDataHome home{folder.file("data")};
    const auto path = folder.write("game.zst", partySaveState());
    // Sets the file up so that wasWritten can tell a later write from none. It is needed again
    // before the second command, or the first one's write would still show.
    ageFile(path);

    const auto result = runCommand({"set", path.string(), "--character", "1", "level=12", "status=Normal"});

    // Status: "Normal" is what the odd byte shows, but naming it writes it.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(wasWritten(path));
    ageFile(path);
    // The first command replaced the odd status byte with the true Normal, so the same words now
    // find both values in place and leave the file alone.
    EXPECT_EQ(runCommand({"set", path.string(), "--character", "1", "level=12", "status=Normal"}).out,
              path.string() + ": no changes\n");
    EXPECT_FALSE(wasWritten(path));
    // Only the first command, which wrote, made a backup.
    EXPECT_EQ(safekeeping::listBackups(path).size(), 1u);
}

TEST(SetCommand, AnyCommandPutsBackAnInterruptedSaveAndCheckReportsIt)
{
    TemporaryFolder folder;
    ScopedDataHome home{folder.file("data")};
    const Bytes before = partySaveState();
    const auto path = folder.write("game.zst", before);
    // A save killed after writing Fol and slot 1's item byte, not its quantity byte.
    safekeeping::Journal journal{path, *storage::identityOf(path), {}, {}};
    Bytes torn = before;
    for (const auto& [offset, width] :
         std::vector<std::pair<std::uint32_t, int>>{{0x0E86, 4}, {0x8BF4, 1}, {0x8DF4, 1}}) {
        // Keeps the bytes from before the save, which are what a repair writes back.
        journal.fields.push_back({offset, Bytes(before.begin() + offset, before.begin() + offset + width), {}});
        // Flipping all bits makes the byte differ whatever the fixture holds. The quantity byte at
        // 0x8DF4 stays as it was, for the part of the save that was never reached.
        if (offset != 0x8DF4) torn[offset] ^= 0xFF;
    }
    writeFile(path, torn);
    std::string error;
    ASSERT_TRUE(safekeeping::writeJournal(journal, safekeeping::diskStore(), error)) << error;

    const auto result = runCommand({"check", path.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "quillmoor-state: The last save of " + path.string() +
                              " was interrupted; the values it was writing were put back from the backup.\n");
    // Three fields though only two were torn: the count covers each field in the journal, reached
    // by the save or not.
    EXPECT_NE(result.out.find("the last save was interrupted (its journal was pending); 3 fields were put back"),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(readFile(path) == before);
    EXPECT_FALSE(safekeeping::journalPending(path));
    // Once put back, nothing more to report.
    EXPECT_EQ(runCommand({"check", path.string()}).err, "");
}

TEST(SetCommand, RunsOnSaveStatesInMemoryWithTheirBackupsAndJournalsThere)
{
    TemporaryFolder folder;
    ScopedDataHome home{folder.file("data")};
    // Here "game.zst" is a name inside the store, and no file of that name is made on disk. The
    // data folder is set only to prove that it stays unused.
    safekeeping::MemoryFileStore store;
    const Bytes before = partySaveState();
    store.put("game.zst", before);

    const auto result = runCommand({"set", "game.zst", "--character", "1", "level=50"}, {}, &store);

    EXPECT_EQ(result.exitCode, 0) << result.err;
    expectChangedBytes(before, store.bytes("game.zst"), {{0x804E, 50}});
    ASSERT_EQ(store.backups("game.zst").size(), 1u);
    EXPECT_TRUE(store.backups("game.zst")[0] == before);
    EXPECT_FALSE(safekeeping::journalPending("game.zst", store));
    // No backup, journal or lock of the command reached the disk.
    EXPECT_FALSE(std::filesystem::exists(folder.file("data")));

    // A save cut short in the store is put back by the next command there.
    const std::string backup = result.out.substr(result.out.rfind(": ") + 2, std::string::npos);
    // The store holds level 50 from the set above, and the journal gives 12 as the old byte at
    // 0x804E. Putting it back therefore yields the fixture again, byte for byte.
    safekeeping::Journal journal{
        "game.zst", *store.identityOf("game.zst"), backup.substr(0, backup.size() - 1), {{0x804E, {12}, {}}}};
    std::string error;
    ASSERT_TRUE(safekeeping::writeJournal(journal, store, error)) << error;
    // A command that only shows values is enough to trigger the repair.
    const auto next = runCommand({"show", "game.zst"}, {}, &store);
    EXPECT_EQ(next.err,
              "quillmoor-state: The last save of game.zst was interrupted; the values it was writing were "
              "put back from the backup.\n");
    EXPECT_TRUE(store.bytes("game.zst") == before);
    EXPECT_FALSE(safekeeping::journalPending("game.zst", store));
}

TEST(SetCommand, AFieldThatEndsTheFileIsWrittenAndOneByteShorterRefused)
{
    // Technique 32 of index 7 is the last byte either editor reaches.
    const std::uint32_t last = 0x90F3;
    for (const bool holdsIt : {true, false}) {
        SCOPED_TRACE(holdsIt ? "the file ends with the field" : "the file ends one byte before");
        TemporaryFolder folder;
        Bytes before = partySaveState();
        // A size of last + 1 makes 0x90F3 the final valid offset; a size of last leaves the field
        // just outside the file.
        before.resize(holdsIt ? last + 1 : last);
        const auto path = folder.write("game.zst", before);
        const auto result = runCommand({"set", path.string(), "--no-backup", "--index", "7", "tech32=yes"});
        const Bytes after = readFile(path);
        // Must stop the test when it fails, as after[last] would otherwise be read from a file
        // that may be too short.
        ASSERT_EQ(after.size(), before.size()) << "the file grew or shrank";
        if (holdsIt) {
            EXPECT_EQ(result.exitCode, 0) << result.err;
            EXPECT_EQ(after[last], 0x01);
        } else {
            EXPECT_NE(result.exitCode, 0);
            EXPECT_NE(result.err.find("lie past its end"), std::string::npos) << result.err;
            EXPECT_TRUE(after == before);
        }
    }
}

TEST(SetCommand, DryRunListsTheChangesAndWritesNothing)
{
    TemporaryFolder folder;
    const Bytes before = partySaveState();
    const auto path = folder.write("game.zst", before);
    ageFile(path);

    const auto result = runCommand({"set", path.string(), "--slot", "1", "item=0", "qty=0", "--dry-run"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Item and quantity share the slot's two bytes and are reported as one change, although both
    // were named.
    EXPECT_NE(result.out.find("1 change (dry run, nothing written)"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Slot 1  item, quantity  300 (" + catalogue::itemLabel(300) + "), quantity 5 -> 0 (" +
                              catalogue::itemLabel(0) + "), quantity 0"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(readFile(path), before);
    EXPECT_FALSE(wasWritten(path));
}

TEST(SetCommand, BulkEditWithOneRefusedValueWritesNothingAndSaysSoOnce)
{
    TemporaryFolder folder;
    const Bytes before = partySaveState();
    const auto path = folder.write("game.zst", before);
    ageFile(path);

    // The level is valid, but "Bartholomew" has 11 characters and a name takes 8. One refused
    // value holds back the whole edit, and the message names Characters 1-8 once and not eight
    // times.
    const auto result = runCommand({"set", path.string(), "--character", "all", "level=50", "name=Bartholomew"});

    EXPECT_EQ(result.exitCode, 4);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "quillmoor-state: " + path.string() +
                              ": Characters 1-8 Name: \"Bartholomew\" is too long: a name has at most 8 characters\n"
                              "quillmoor-state: nothing written to " +
                              path.string() + "\n");
    EXPECT_EQ(readFile(path), before);
    EXPECT_FALSE(wasWritten(path));
}

TEST(SetCommand, BulkDryRunListsEachChangeTargetByTarget)
{
    TemporaryFolder folder;
    const Bytes before = partySaveState();
    const auto path = folder.write("game.zst", before);
    ageFile(path);

    const auto result =
        runCommand({"set", path.string(), "--character", "1-2", "level=max", "stamina=2000", "--dry-run"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The changes are grouped by character and then follow the order of the fields. The file holds
    // stamina 1200 for Character 1, so the clamped 1000 still counts as a change.
    EXPECT_EQ(result.out, path.string() +
                              ": 4 changes (dry run, nothing written):\n"
                              "  Character 1 (index 4)  Level    12 -> 255\n"
                              "  Character 1 (index 4)  Stamina  1200 -> 1000\n"
                              "  Character 2 (index 5)  Level    0 -> 255\n"
                              "  Character 2 (index 5)  Stamina  0 -> 1000\n");
    // Clamping is a note on standard error, given once for the whole range, and the exit code
    // stays 0.
    EXPECT_NE(result.err.find("Characters 1-2 Stamina: 2000 is above the field's maximum, 1000"), std::string::npos)
        << result.err;
    EXPECT_EQ(readFile(path), before);
    EXPECT_FALSE(wasWritten(path));
}

TEST(SetCommand, ManyChangesToSeveralTargetsAreOneSummaryLineUnlessVerbose)
{
    TemporaryFolder folder;
    const Bytes before = realisticSaveState();
    const auto path = folder.write("game.zst", before);

    // 32 techniques of 8 characters; the dry run says the same in its words.
    const auto dry = runCommand({"set", path.string(), "--character", "all", "techniques=all", "--dry-run"});
    EXPECT_EQ(dry.out, path.string() +
                           ": 256 changes to 8 characters (Tech 1, Tech 2, Tech 3 and 29 more fields) (dry run, "
                           "nothing written); --verbose lists each\n");
    const auto written = runCommand({"set", "--no-backup", path.string(), "--character", "all", "techniques=all"});
    EXPECT_EQ(written.exitCode, 0) << written.err;
    EXPECT_EQ(written.out, path.string() +
                               ": 256 changes written to 8 characters (Tech 1, Tech 2, Tech 3 and 29 more fields); "
                               "--verbose lists each\n");
    // A technique takes one byte, so 8 x 32 = 256 changes must show as 256 differing bytes.
    EXPECT_EQ(differingOffsets(before, readFile(path)).size(), 256u) << "the summary writes every change";

    // 21 is the smallest number of changes that is summed up; the list below has 20 slots, which
    // are still printed one by one.
    const auto slots = runCommand({"set", "--no-backup", path.string(), "--slot", "1-21", "qty=3"});
    EXPECT_EQ(slots.out, path.string() + ": 21 changes written to 21 slots (item, quantity); --verbose lists each\n");

    // --verbose, one target, or no more than 20 changes: every change a line.
    struct Listed {
        std::vector<std::string> arguments;
        // One heading line plus one line for each change.
        std::size_t lines;
    };
    // The cases share one file and build on each other: clearing all techniques gives 256 changes
    // only because they were set above, and lets Character 1 gain 32 again after it. The slots go
    // from quantity 3 to 4, so all 20 change.
    for (const Listed& c :
         {Listed{{"--character", "all", "techniques=none", "--verbose"}, 1 + 256},
          Listed{{"--character", "1", "techniques=all"}, 1 + 32}, Listed{{"--slot", "1-20", "qty=4"}, 1 + 20}}) {
        std::vector<std::string> arguments{"set", "--no-backup", path.string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto result = runCommand(arguments);
        EXPECT_EQ(static_cast<std::size_t>(std::count(result.out.begin(), result.out.end(), '\n')), c.lines)
            << result.out;
    }
}

}  // namespace
}  // namespace quillmoor::testing
