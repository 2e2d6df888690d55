/*
 * Checks the comparison of two save states by running it on files in temporary folders and looking
 * at the exit code, the text and the JSON document. A table drives the main test: each row changes
 * a copy of the party fixture, and one loop checks both output forms against that row. The other
 * tests cover the order of the listed values, files that cannot be compared, and finding the nth
 * newest backup. Those on backups create a BackupFolder first, because it redirects the
 * environment that the lookup reads.
 */
#include "catalogue/ItemCatalogue.h"
#include "cli/CommandError.h"
#include "cli/DiffCommand.h"
#include "cli/tests/PartyFixture.h"
#include "state/BackupLookup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <functional>
#include <sstream>

namespace quillmoor::testing {
namespace {

using nlohmann::json;

struct DiffRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Calls the command directly, without the command-line front, so a StateError or CommandError it
// throws reaches the test and can be caught there by type.
DiffRun runDiff(const cli::DiffOptions& options)
{
    std::ostringstream out;
    std::ostringstream err;
    DiffRun run;
    run.exitCode = cli::runDiff(options, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// Replaces every occurrence of `word`, which must not be empty: an empty word is found at every
// position, so the loop would never end.
std::string replaced(std::string text, const std::string& word, const std::string& by)
{
    // The search resumes behind the text just put in, so a replacement that contains the word
    // itself is not replaced again.
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size())) {
        text.replace(at, word.size(), by);
    }
    return text;
}

// Every key that `expected` names holds the same in `actual`; objects are
// compared key by key, anything else as a whole.
void expectHolds(const json& actual, const json& expected, const std::string& where)
{
    if (!expected.is_object()) {
        EXPECT_EQ(actual, expected) << where;
        return;
    }
    // A failed ASSERT leaves only this level of the recursion; the calling level goes on with its
    // remaining keys. An empty expected object passes for any object, and rows use that for values
    // they do not spell out.
    ASSERT_TRUE(actual.is_object()) << where << ": " << actual.dump();
    for (const auto& [key, value] : expected.items()) {
        // Has to stop here when the key is missing: `actual` is const, and reading an absent key
        // of a const JSON object is undefined.
        ASSERT_TRUE(actual.contains(key)) << where << "." << key << " missing in " << actual.dump();
        expectHolds(actual[key], value, where + "." + key);
    }
}

// One row of the table. The exit code also gives the document's "differs": 0 for equal files, 1 as
// soon as any byte differs, even when no listed value does.
struct DiffCase {
    std::string what;
    std::function<void(Bytes&)> change;  // turns the fixture, A, into B
    int exitCode;
    std::string text;          // the whole text output; {A} and {B} stand for the paths
    std::vector<json> values;  // the JSON document's values, each as far as given
    std::uint64_t otherBytes;
    // Text that the error output must contain; when this is empty, the text run must write no
    // errors at all.
    std::string errHolds;
};

// The item labels are taken from the catalogue, so the expected lines follow it when a label
// changes; the codes and the column spacing are fixed here and must match exactly.
std::vector<DiffCase> diffCases()
{
    const std::string weapon293 = "293 (" + catalogue::itemLabel(293) + ")";
    const std::string weapon294 = "294 (" + catalogue::itemLabel(294) + ")";
    const std::string slot300 = "300 (" + catalogue::itemLabel(300) + ")";
    const std::string slot301 = "301 (" + catalogue::itemLabel(301) + ")";
    const json character1 = {{"section", "character"}, {"tab", "Character 1"}, {"index", 4}};
    // Adds the three keys that each of this character's values carries. Taking the entry by value
    // leaves the caller's object alone, and insert keeps a key that the entry already has.
    auto inCharacter1 = [&](json entry) {
        entry.insert(character1.begin(), character1.end());
        return entry;
    };
    return {
        {"identical files", [](Bytes&) {}, 0, "{A} -> {B}: no values differ\n", {}, 0, ""},
        {"one field",
         [](Bytes& b) { putU8(b, 0x804E, 50); },
         1,
         "{A} -> {B}: 1 value differs\n"
         "  Character 1 (index 4)  Level  12 -> 50\n",
         {inCharacter1({{"field", "Level"}, {"a", 12}, {"b", 50}})},
         0,
         ""},
        {"a name",
         [](Bytes& b) {
             // The letters' codes here are 32 below ASCII: 'Z' is 90 - 32 = 58, 'e' is 101 - 32 =
             // 69. The 0 overwrites the fourth letter of "ALEX" and ends the name, otherwise the
             // old X would still show.
             putU8(b, 0x80A2, 58);  // Z
             putU8(b, 0x80A3, 69);  // e
             putU8(b, 0x80A4, 68);  // d
             putU8(b, 0x80A5, 0);
         },
         1,
         "{A} -> {B}: 1 value differs\n"
         "  Character 1 (index 4)  Name  \"ALEX\" -> \"Zed\"\n",
         {inCharacter1({{"field", "Name"}, {"a", "ALEX"}, {"b", "Zed"}})},
         0,
         ""},
        {"an item and a quantity",
         [](Bytes& b) {
             // Only the low byte changes: 293 is 0x125 and 294 is 0x126.
             putU8(b, 0x8090, 0x26);  // weapon 294
             putU8(b, 0x8BF4, 0x2D);  // slot 1: item 301, quantity 20
             // Bit 7 of the quantity byte is the item code's 256, and the lower bits are the
             // quantity: 0x94 is 0x80 + 20, and with 0x2D (45) the item is 256 + 45 = 301. The
             // short-file row below relies on this too: cut at 0x8C00, slot 1 keeps its item byte
             // but loses this one, so 300 reads as 300 - 256 = 44 with quantity 0.
             putU8(b, 0x8DF4, 0x94);
         },
         1,
         "{A} -> {B}: 3 values differ\n"
         "  Character 1 (index 4)  Weapon    " +
             weapon293 + " -> " + weapon294 + "\n" + "  Slot 1                 item      " + slot300 + " -> " +
             slot301 + "\n" + "  Slot 1                 quantity  5 -> 20\n",
         {inCharacter1({{"field", "Weapon"}, {"a", {{"code", 293}}}, {"b", {{"code", 294}}}}),
          {{"section", "inventory"}, {"slot", 1}, {"field", "item"}, {"a", {{"code", 300}}}, {"b", {{"code", 301}}}},
          {{"section", "inventory"}, {"slot", 1}, {"field", "quantity"}, {"a", 5}, {"b", 20}}},
         0,
         ""},
        {"a clamped value shows what is stored",
         [](Bytes& b) { putU16(b, 0x80CE, 1000); },
         1,
         "{A} -> {B}: 1 value differs\n"
         "  Character 1 (index 4)  Stamina  1000 [clamped: stored 1200] -> 1000\n",
         {inCharacter1({{"field", "Stamina"},
                        {"a", 1000},
                        {"b", 1000},
                        {"raw", {{"a", {{"offset", "0x80CE"}, {"bytes", "B0 04"}}}}}})},
         0,
         ""},
        {"a status byte shown as Normal",
         [](Bytes& b) { putU8(b, 0x8016, 0x00); },
         1,
         "{A} -> {B}: 1 value differs\n"
         "  Character 1 (index 4)  Status  Normal [stored bytes 03] -> Normal\n",
         {inCharacter1({{"field", "Status"}, {"a", "Normal"}, {"b", "Normal"}, {"raw", {{"a", {{"bytes", "03"}}}}}})},
         0,
         ""},
        {"bytes outside every field only",
         [](Bytes& b) {
             // Nothing is listed for these four bytes, yet the exit code is 1, because they are
             // counted as other bytes.
             putU8(b, 0x0100, 1);
             putU8(b, 0x7C17, 1);  // right after index 0's status byte
             // This byte and the one before slot 1 touch a field's edge, so a field range one byte
             // too wide would list a value here and lower the count.
             putU8(b, 0x8BF3, 1);  // right before slot 1's item byte
             putU8(b, 0x20000, 7);
         },
         1,
         "{A} -> {B}: no values differ\n"
         "4 other bytes differ\n",
         {},
         4,
         ""},
        {"a short file shows 0 past its end",
         [](Bytes& b) { b.resize(0x8C00); },
         1,
         "{A} -> {B}: 9 values differ\n"
         "  Character 1 (index 4)  Tech 1          yes -> no [past the file's end]\n"
         "  Character 1 (index 4)  Tech 2          yes -> no [past the file's end]\n"
         "  Character 1 (index 4)  Tech 3          yes -> no [past the file's end]\n"
         "  Character 1 (index 4)  Tech 4          yes -> no [past the file's end]\n"
         "  Character 1 (index 4)  Tech 5          yes -> no [past the file's end]\n"
         "  Character 1 (index 4)  Tech 6          yes [stored bytes 81] -> no [past the file's end]\n"
         "  Slot 1                 item            " +
             slot300 + " -> 44 (" + catalogue::itemLabel(44) + ")\n" +
             "  Slot 1                 quantity        5 -> 0 [past the file's end]\n"
             "  Slot 9                 item, quantity  not recognised [bytes 05 32] -> 5 (" +
             catalogue::itemLabel(5) +
             "), quantity 0 [past the file's end]\n"
             "No other byte differs in the first 35840 bytes; {A} is 266879 bytes long, {B} 35840\n",
         {inCharacter1({{"field", "Tech 1"}, {"a", true}, {"b", false}}),
          json::object(),
          json::object(),
          json::object(),
          json::object(),
          inCharacter1({{"field", "Tech 6"}, {"a", true}, {"b", false}, {"raw", {{"a", {{"bytes", "81"}}}}}}),
          {{"slot", 1}, {"field", "item"}, {"b", {{"code", 44}}}},
          {{"slot", 1}, {"field", "quantity"}, {"a", 5}, {"b", 0}},
          {{"slot", 9}, {"a", nullptr}, {"raw", {{"a", {{"bytes", "05 32"}}}}}}},
         0,
         ""},
        {"another version only warns",
         [](Bytes& b) { putU8(b, 25, '5'); },
         1,
         "{A} -> {B}: no values differ\n"
         "1 other byte differs\n",
         {},
         1,
         "warning: {B}: not the save-state version"},
    };
}

// Runs each row twice on the same pair of files, once for text and once for JSON. The exit code
// must agree between the two, and neither run may touch the files.
TEST(Diff, ListsExactlyTheValuesThatDifferInTextAndJson)
{
    for (const auto& c : diffCases()) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        const Bytes a = partySaveState();
        Bytes b = a;
        c.change(b);
        const auto pathA = folder.write("a.zst", a);
        const auto pathB = folder.write("b.zst", b);
        // Belongs with wasWritten at the end of the loop: it has to come after the files are
        // written and before the runs.
        ageFile(pathA);
        ageFile(pathB);
        // The folder's path is known only at run time, so the rows hold {A} and {B} and the real
        // paths are filled in here.
        auto paths = [&](const std::string& text) {
            return replaced(replaced(text, "{A}", pathA.string()), "{B}", pathB.string());
        };

        // The options are the first file, the second file or none, the number of a backup or none,
        // and whether to print JSON.
        const auto text = runDiff({pathA, pathB, std::nullopt, false});
        const auto document = runDiff({pathA, pathB, std::nullopt, true});

        EXPECT_EQ(text.exitCode, c.exitCode);
        EXPECT_EQ(text.out, paths(c.text));
        EXPECT_EQ(document.exitCode, c.exitCode);
        const json parsed = json::parse(document.out);
        EXPECT_EQ(parsed["format"], "quillmoor-state-diff");
        EXPECT_EQ(parsed["a"]["file"], pathA.string());
        EXPECT_EQ(parsed["b"]["length"], b.size());
        EXPECT_EQ(parsed["differs"], c.exitCode == 1);
        EXPECT_EQ(parsed["otherBytes"], c.otherBytes);
        // The counts must agree before the loop pairs the values by position; this also catches
        // values listed beyond those the row expects.
        ASSERT_EQ(parsed["values"].size(), c.values.size()) << document.out;
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            expectHolds(parsed["values"][i], c.values[i], "values[" + std::to_string(i) + "]");
        }
        if (c.errHolds.empty()) {
            EXPECT_EQ(text.err, "");
        } else {
            EXPECT_NE(text.err.find(paths(c.errHolds)), std::string::npos) << text.err;
        }
        // Looking only: neither file is written.
        EXPECT_EQ(readFile(pathA), a);
        EXPECT_EQ(readFile(pathB), b);
        EXPECT_FALSE(wasWritten(pathA));
        EXPECT_FALSE(wasWritten(pathB));
    }
}

// File order and tab order disagree here: index 0 comes first in the file but is tab 5, while
// index 4 is tab 1 and index 7 is tab 4. The expected order of characters is therefore 4, 7, 0,
// which a listing by offset would fail.
TEST(Diff, ListsCharactersInTabOrderAfterThePartyAndBeforeTheInventory)
{
    TemporaryFolder folder;
    const Bytes a = partySaveState();
    Bytes b = a;
    putU8(b, 0x8BF5, 7);     // slot 2
    putU8(b, 0x7C4E, 9);     // index 0: tab 5
    putU8(b, 0x834E, 9);     // index 7: tab 4
    putU16(b, 0x0EEE, 301);  // Encounters
    // The fixture stores FE here. Going to 02 clears bits 7-2 and keeps the low two bits, so the
    // same talents show on both sides and only the note on the stored byte tells them apart.
    putU8(b, 0x80CB, 0x02);  // index 4: bits 7-2 of the second talent byte only
    const auto text = runDiff({folder.write("a.zst", a), folder.write("b.zst", b), std::nullopt, false});

    std::vector<std::string> order;
    std::istringstream lines(text.out);
    // The heading is kept whole as order[0]; the other lines are cut before " -> ", leaving the
    // place, the field and A's value. Six entries are thus the heading and five values.
    std::getline(lines, order.emplace_back());
    for (std::string line; std::getline(lines, line);) order.push_back(line.substr(0, line.find(" -> ")));
    ASSERT_EQ(order.size(), 6U) << text.out;
    EXPECT_EQ(order[1], "  Party                  Encounters  300");
    EXPECT_EQ(order[2],
              "  Character 1 (index 4)  Talents     Originality, Love of Animals, Blessing of Mana [second "
              "talent byte stored FE, bits 7-2 kept]");
    EXPECT_EQ(order[3], "  Character 4 (index 7)  Level       0");
    EXPECT_EQ(order[4], "  Character 5 (index 0)  Level       0");
    EXPECT_EQ(order[5].substr(0, 8), "  Slot 2");
}

// Tries each unusable path on either side of the comparison: a missing file, an empty one, plain
// text and a folder. The message must name the bad path, not the good one beside it.
TEST(Diff, FilesThatCannotBeComparedAreBadFilesAndNeverCreated)
{
    TemporaryFolder folder;
    const auto game = folder.write("game.zst", partySaveState());
    const auto empty = folder.write("empty.zst", {});
    const auto text = folder.write("notes.txt", Bytes{'h', 'i'});
    for (const auto& other : {folder.file("missing.zst"), empty, text, folder.path()}) {
        SCOPED_TRACE(other.string());
        for (bool second : {false, true}) {
            try {
                runDiff(second ? cli::DiffOptions{game, other, std::nullopt, false}
                               : cli::DiffOptions{other, game, std::nullopt, false});
                // Reached only when nothing was thrown; an exception of another type is not caught
                // below and fails the test by itself.
                ADD_FAILURE() << "compared";
            } catch (const state::StateError& error) {
                EXPECT_EQ(error.failure(), state::Failure::BadFile);
                EXPECT_NE(std::string(error.what()).find(other.string()), std::string::npos) << error.what();
            }
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder.file("missing.zst")));
}

// The backups folder for the length of one test.
class BackupFolder {
public:
    // Points XDG_DATA_HOME at a temporary folder and creates the backups folder in it. HOME is
    // saved as well, because a test changes it. The environment belongs to the whole process, so
    // two of these must not overlap on different threads.
    BackupFolder()
    {
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            // Copied into a string at once, since a later setenv may invalidate the pointer from
            // getenv. An unset variable is kept apart from one set to nothing.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
        std::filesystem::create_directories(path());
    }
    // Runs before the members are destroyed, so the environment stops pointing at the temporary
    // folder before data_ goes.
    ~BackupFolder()
    {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }
    BackupFolder(const BackupFolder&) = delete;
    BackupFolder& operator=(const BackupFolder&) = delete;

    std::filesystem::path path() const { return data_.path() / "quillmoor" / "backups"; }
    const TemporaryFolder& data() const { return data_; }

private:
    TemporaryFolder data_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Each backup records the full path of the save state it was taken of.
void recordOrigin(const std::filesystem::path& backup, const std::string& original)
{
    // The stream is a temporary that closes at the end of the statement, so the record is complete
    // on disk before any lookup reads it.
    std::ofstream(backup.string() + ".origin") << original << "\n";
}

// The oldest of the three valid backups is written last, so ordering by modification time would
// fail. The names that must not count all carry later times than the valid ones; accepting any of
// them would push it to the first place.
TEST(Backups, TheNthNewestOfAFileByTheTimeInItsName)
{
    BackupFolder backups;
    const Bytes state = partySaveState();
    for (const std::string name :
         {"game.zst 2026-12-14 09-59-59.bak", "game.zst 2026-12-14 10-00-00.bak", "game.zst 2025-12-31 23-00-00.bak",
          "other.zst 2026-12-15 00-00-00.bak", "game.zst 2026-12-16 00-00-00.txt",
          "game.zst.old 2026-12-16 00-00-00.bak", "game.zst 2026-12-16.bak", "game.zst 2026-12-16 0a-00-00.bak",
          "my game.zst 2026-12-16 00-00-00.bak"}) {
        writeFile(backups.path() / name, state);
        // Only the backup folder's own backups carry the record of their original.
        if (name == "game.zst 2026-12-14 09-59-59.bak" || name == "game.zst 2026-12-14 10-00-00.bak" ||
            name == "game.zst 2025-12-31 23-00-00.bak" || name == "other.zst 2026-12-15 00-00-00.bak") {
            recordOrigin(backups.path() / name,
                         name.starts_with("other") ? "/anywhere/saves/other.zst" : "/anywhere/saves/game.zst");
        }
    }
    // The same name in another folder is another save state.
    writeFile(backups.path() / "game.zst 2026-12-18 00-00-00.bak", state);
    recordOrigin(backups.path() / "game.zst 2026-12-18 00-00-00.bak", "/elsewhere/game.zst");
    // A folder is no backup, even with a fitting name and a time newer than every valid backup of
    // this file.
    std::filesystem::create_directory(backups.path() / "game.zst 2026-12-17 00-00-00.bak");
    // The test never creates this file: the lookup works from the path and the records alone.
    const std::filesystem::path game = "/anywhere/saves/game.zst";

    EXPECT_EQ(state::nthNewestBackup(game, 1), backups.path() / "game.zst 2026-12-14 10-00-00.bak");
    EXPECT_EQ(state::nthNewestBackup(game, 2), backups.path() / "game.zst 2026-12-14 09-59-59.bak");
    EXPECT_EQ(state::nthNewestBackup(game, 3), backups.path() / "game.zst 2025-12-31 23-00-00.bak");
    EXPECT_EQ(state::nthNewestBackup(game, 4), std::nullopt);
    // Counting starts at 1, so 0 finds nothing, just like a number beyond the last backup.
    EXPECT_EQ(state::nthNewestBackup(game, 0), std::nullopt);
    EXPECT_EQ(state::nthNewestBackup("/anywhere/new.zst", 1), std::nullopt);
}

// HOME is set first to show that an absolute data home wins over it; only a relative or unset one
// falls back to .local/share under HOME.
TEST(Backups, TheFolderIsUnderHomeWhenTheDataHomeIsUnsetOrRelative)
{
    BackupFolder backups;
    ::setenv("HOME", "/home/player", 1);
    EXPECT_EQ(state::backupFolder(), backups.path());
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ(state::backupFolder(), std::filesystem::path("/home/player/.local/share/quillmoor/backups"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(state::backupFolder(), std::filesystem::path("/home/player/.local/share/quillmoor/backups"));
}

// The level tells the three states apart: 40 in the older backup, 12 in the newer, 50 in the file
// now. With a backup number in place of a second file, the backup is A and the file is B.
TEST(Backups, DiffComparesTheBackupWithTheFileAsItIsNow)
{
    BackupFolder backups;
    const Bytes before = partySaveState();
    Bytes now = before;
    putU8(now, 0x804E, 50);
    Bytes older = before;
    putU8(older, 0x804E, 40);
    TemporaryFolder folder;
    const auto game = folder.write("game.zst", now);
    writeFile(backups.path() / "game.zst 2026-12-14 10-00-00.bak", before);
    writeFile(backups.path() / "game.zst 2026-12-13 10-00-00.bak", older);
    recordOrigin(backups.path() / "game.zst 2026-12-14 10-00-00.bak", game.string());
    recordOrigin(backups.path() / "game.zst 2026-12-13 10-00-00.bak", game.string());

    const auto newest = runDiff({game, std::nullopt, 1, false});
    const auto second = runDiff({game, std::nullopt, 2, true});

    EXPECT_EQ(newest.exitCode, 1);
    EXPECT_EQ(newest.out, (backups.path() / "game.zst 2026-12-14 10-00-00.bak").string() + " -> " + game.string() +
                              ": 1 value differs\n  Character 1 (index 4)  Level  12 -> 50\n");
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(json::parse(second.out)["values"][0]["a"], 40);
    try {
        runDiff({game, std::nullopt, 3, false});
        ADD_FAILURE() << "found a third backup";
    } catch (const cli::CommandError& error) {
        // A number with no backup behind it is an error that names the folder searched, not an
        // empty comparison.
        EXPECT_EQ(error.code(), cli::kBadFile);
        EXPECT_NE(std::string(error.what()).find(backups.path().string()), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace quillmoor::testing
