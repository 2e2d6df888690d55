/*
 * Runs the command-line tool through runCommand and checks its exit status, standard output and
 * standard error. A test usually writes a fixture into its own TemporaryFolder, passes the path
 * among the command's words, then searches the captured text for whole lines or fragments. The
 * journal tests also write journals directly through safekeeping, with a ScopedDataHome set up
 * before any journal path is worked out. The last test opens SaveStateFile itself, without a
 * command. Wording, column widths and statuses are all compared literally, so a change to the
 * output needs a change here.
 */
#include "catalogue/ItemCatalogue.h"
#include "cli/tests/PartyFixture.h"
#include "cli/tests/ProgramRun.h"
#include "formats/tests/EmulatorFiles.h"
#include "safekeeping/Journal.h"
#include "safekeeping/SaveStateFile.h"
#include "storage/FileIdentity.h"
#include "storage/WorkMemory.h"
#include "tests/support/DataHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <regex>
#include <set>
#include <sstream>

namespace quillmoor::testing {
namespace {

// The line ends are dropped and a final one adds no empty line: "a\nb\n" gives two lines and an
// empty text gives none.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The whole line must match, indentation and trailing notes included, so "  Level:         12" is
// not satisfied by a line ending in 120.
bool hasLine(const std::string& text, const std::string& line)
{
    const auto lines = linesOf(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(Show, ListsTheCharactersInTabOrderAsTheMainEditorShowsThem)
{
    TemporaryFolder folder;
    const auto path = folder.write("game.zst", partySaveState());

    const auto result = runCommand({"show", path.string()});

    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Starting from 0 with a strict comparison also demands that something stands before the first
    // character's heading.
    std::size_t previous = 0;
    for (int tab = 1; tab <= 8; ++tab) {
        // Tabs and stored indexes are rotated against each other by half the party: tab 1 is index
        // 4, tab 4 is index 7, tab 5 wraps to index 0 and tab 8 is index 3.
        const std::string heading =
            "Character " + std::to_string(tab) + " (index " + std::to_string((tab + 3) % 8) + ")";
        const auto at = result.out.find(heading + "\n");
        // A missing heading ends the test here, because npos kept as the previous position would
        // make every later order check fail too.
        ASSERT_NE(at, std::string::npos) << heading;
        EXPECT_GT(at, previous) << heading;
        previous = at;
    }
    // Cuts the output down to the first character's block, which ends at the first blank line, so
    // that a line of another character cannot satisfy the checks below.
    const std::string first = result.out.substr(result.out.find("Character 1 (index 4)"));
    const std::string firstOnly = first.substr(0, first.find("\n\n"));
    // The bracketed notes belong to values whose stored form differs from the one shown: a stored
    // stamina of 1200 appears as 1000, with the 1200 kept in the note.
    for (const std::string line :
         {"  Name:          ALEX", "  Level:         12", "  Stamina:       1000  [clamped: stored 1200]",
          "  Status:        Normal  [stored bytes 03]", "  Techniques:    1-6 (6 of 32)  [Tech 6 stored 81]",
          "  Talents:       Originality, Love of Animals, Blessing of Mana  [second talent byte stored FE, bits 7-2 "
          "kept]"}) {
        EXPECT_TRUE(hasLine(firstOnly, line)) << line << "\n" << firstOnly;
    }
    // The label comes from the catalogue rather than being spelled out, so only the code 293 and
    // the layout are fixed here.
    EXPECT_TRUE(hasLine(firstOnly, "  Weapon:        293 (" + catalogue::itemLabel(293) + ")")) << firstOnly;
    // Party values and the inventory are looked for in the whole output, not in the block cut out
    // for the first character.
    EXPECT_TRUE(hasLine(result.out, "  Fol:           123456"));
    EXPECT_TRUE(hasLine(result.out, "  Encounters:    300"));
    EXPECT_TRUE(hasLine(result.out, "Inventory: 2 of 512 slots in use"));
    EXPECT_TRUE(hasLine(result.out, "     1   300    5  " + catalogue::itemLabel(300)));
    // An unrecognised slot shows dashes for code and quantity and gives both raw bytes instead. A
    // fragment is searched for here, so whatever follows on that line is left open.
    EXPECT_NE(result.out.find("     9     -    -  not recognised: item byte 0x05, quantity byte 0x32"),
              std::string::npos);
}

TEST(Show, OneCharacterByTabOrByIndex)
{
    TemporaryFolder folder;
    const auto path = folder.write("game.zst", partySaveState());

    // Both options must pick the same character: tab 5 is index (5 + 3) % 8 = 0.
    const auto byTab = runCommand({"show", path.string(), "--character", "5"});
    const auto byIndex = runCommand({"show", path.string(), "--index", "0"});

    EXPECT_EQ(byTab.exitCode, 0);
    EXPECT_EQ(byTab.out, byIndex.out);
    EXPECT_NE(byTab.out.find("Character 5 (index 0)"), std::string::npos);
    // The name shown has two letters although a 00 lies between the stored 21 and 22, so the line
    // must carry the stored bytes as well.
    EXPECT_TRUE(hasLine(byTab.out, "  Name:          AB  [stored bytes 21 00 22 00 00 00 00 00]")) << byTab.out;
    EXPECT_TRUE(hasLine(byTab.out, "  HP:            -1"));
    // Asking for one character leaves out the other characters' blocks and the inventory.
    EXPECT_EQ(byTab.out.find("Character 1 "), std::string::npos);
    EXPECT_EQ(byTab.out.find("Inventory"), std::string::npos);
}

// A journal left by a save cut short, of a file written since: a byte it
// journals holds neither what the save found nor what it wrote.
void leaveStaleJournal(const std::filesystem::path& file)
{
    const Bytes bytes = readFile(file);
    constexpr std::uint32_t kAt = 0x100;
    safekeeping::Journal journal;
    journal.file = file;
    // The identity is read from the file as it is now and dereferenced unchecked, so the file must
    // exist before this helper is called.
    journal.identity = *storage::identityOf(file);
    // The two byte values are the current one plus 1 and plus 2. The casts wrap, so a byte of 0xFF
    // gives 0x00 and 0x01, and both still differ from what the file holds.
    journal.fields = {{kAt, {static_cast<std::uint8_t>(bytes[kAt] + 1)}, {static_cast<std::uint8_t>(bytes[kAt] + 2)}}};
    std::string error;
    // A fatal assertion returns only from this helper, which therefore has to return void; the
    // calling test carries on after the failure.
    ASSERT_TRUE(safekeeping::writeJournal(journal, safekeeping::diskStore(), error)) << error;
}

TEST(Check, ListsTheJournalsKeptAsideForTheFile)
{
    TemporaryFolder folder;
    // Must be in place before journalPathOf and the first command, which follow. Being declared
    // after the folder, it is also destroyed before the folder is.
    ScopedDataHome home{folder.file("data")};
    const auto path = folder.write("game.zst", partySaveState());
    const auto other = folder.write("other.zst", partySaveState());
    const Bytes before = readFile(path);
    const std::string aside = safekeeping::journalPathOf(path).string() + ".stale";

    // Checked before any journal is written, to show that the notice appears only once there is
    // something to list.
    const auto clean = runCommand({"check", path.string()});
    EXPECT_EQ(clean.out.find("kept aside"), std::string::npos) << clean.out;

    leaveStaleJournal(path);
    const auto first = runCommand({"check", path.string()});
    // A journal that was set aside is reported but does not count as a failure of the command.
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_TRUE(hasLine(first.out, path.string() +
                                       ": 1 journal of interrupted saves kept aside: the file had been written since, "
                                       "so nothing was put back from them (remove them when no longer wanted):"))
        << first.out;
    EXPECT_TRUE(hasLine(first.out, "  " + aside)) << first.out;

    // The name ending in ".stale" is already taken by the first journal, so this second one is
    // expected under the same name with "-2" added. The journal of the other file must not raise
    // the count for this one.
    leaveStaleJournal(path);
    leaveStaleJournal(other);
    const auto second = runCommand({"check", path.string()});
    const auto lines = linesOf(second.out);
    const auto heading = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("2 journals of interrupted saves kept aside") != std::string::npos;
    });
    // The heading and two more lines must exist before heading[1] and heading[2] are read. A
    // heading that was not found gives a distance of 0 and stops here as well.
    ASSERT_GT(std::distance(heading, lines.end()), 2) << second.out;
    EXPECT_EQ(heading[1], "  " + aside);
    EXPECT_EQ(heading[2], "  " + aside + "-2");
    // Comparing inside EXPECT_TRUE makes a failure print the message instead of the contents of
    // both files.
    EXPECT_TRUE(readFile(path) == before) << "a stale journal was acted on";
    EXPECT_TRUE(hasLine(runCommand({"check", other.string()}).out,
                        "  " + safekeeping::journalPathOf(other).string() + ".stale"));
}

// A control character of a file's name never reaches the terminal: headings
// and errors show it escaped, as the backups' commands do.
TEST(Check, NamesWithControlCharactersAreShownEscaped)
{
    struct Name {
        const char* raw;
        const char* shown;
    };
    // A hexadecimal escape takes in every hex digit that follows it, so the character after each
    // one here is '[' or '.'. A letter from a to f in that place would become part of the escape.
    const std::vector<Name> names{
        {"line\nbreak.zst", "line\\x0Abreak.zst"},
        {"odd\x1b[2Jname.zst", "odd\\x1B[2Jname.zst"},
        {"bell\x07.zst", "bell\\x07.zst"},
        {"del\x7f.zst", "del\\x7F.zst"},
    };
    struct Run {
        std::vector<std::string> words;  // FILE for the file's path
        bool saveState;                  // the file holds a save state (else a text)
        bool toOut;                      // said on standard output (else on standard error)
        const char* after;               // what follows the name
    };
    // Covers headings on standard output and errors on standard error. The word FILE is replaced
    // wherever a word begins with it, so diff gets the same path twice and FILE.missing names a
    // file that was never written.
    const std::vector<Run> runs{
        {{"check", "FILE"}, true, true, ": a ZSNES save state"},
        {{"show", "FILE"}, true, true, ": ZSNES save state"},
        {{"show", "FILE"}, false, false, ": not a ZSNES save state"},
        {{"set", "FILE", "--party", "fol=1"}, false, false, ": not a ZSNES save state"},
        {{"show", "FILE.missing"}, false, false, ".missing: no such file"},
        {{"diff", "FILE", "FILE"}, false, false, ": not a ZSNES save state"},
    };
    TemporaryFolder folder;
    ScopedDataHome home{folder.file("data")};
    for (const auto& name : names) {
        for (const auto& run : runs) {
            SCOPED_TRACE(std::string(name.shown) + " " + run.words[0] + " " + run.after);
            // The file is written anew for each run, since the runs alternate between a save state
            // and a short text under the same name.
            const auto path = folder.write(name.raw, run.saveState ? partySaveState() : Bytes{'h', 'i', '\n'});
            std::vector<std::string> words;
            for (const auto& word : run.words) {
                // rfind with position 0 tests for a prefix. The rest of the word is kept, so
                // "FILE.missing" becomes the path followed by ".missing".
                words.push_back(word.rfind("FILE", 0) == 0 ? path.string() + word.substr(4) : word);
            }
            const auto result = runCommand(words);
            // In this table the runs on a save state are exactly those that succeed.
            EXPECT_EQ(result.exitCode == 0, run.saveState) << result.err;
            const std::string& said = run.toOut ? result.out : result.err;
            EXPECT_NE(said.find(std::string(name.shown) + run.after), std::string::npos) << said;
            // Both streams are searched, whichever one carries the message. A newline cannot be in
            // the set of forbidden characters because ordinary output is full of them; the search
            // for the raw name covers that case.
            for (const auto* text : {&result.out, &result.err}) {
                EXPECT_EQ(text->find(name.raw), std::string::npos) << *text;
                EXPECT_EQ(text->find_first_of("\x1b\x07\x7f"), std::string::npos) << *text;
            }
        }
    }
}

TEST(Check, ReportsValuesNotShownAsStored)
{
    TemporaryFolder folder;
    const auto path = folder.write("game.zst", partySaveState());

    const auto result = runCommand({"check", path.string()});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("a ZSNES save state, version V0.6"), std::string::npos);
    // The count has to agree with the list below: four values of character 1, one name of
    // character 5 and one inventory slot make six.
    EXPECT_NE(result.out.find("6 values are not shown as stored"), std::string::npos) << result.out;
    for (const std::string where :
         {"Character 1 (index 4) Stamina (0x80CE): stored 1200",
          "Character 1 (index 4) Status (0x8016): stored byte 0x03",
          "Character 1 (index 4) Tech 6 (0x9079): stored byte 0x81", "Character 1 (index 4) Talents (0x80CB)",
          "Character 5 (index 0) Name (0x7CA2)", "Slot 9 (0x8BFC, 0x8DFC)"}) {
        EXPECT_NE(result.out.find(where), std::string::npos) << where << "\n" << result.out;
    }
}

TEST(Check, CleanFileAndOtherVersion)
{
    TemporaryFolder folder;
    // Only one digit of the version text is changed, so the version is the sole difference between
    // the two files.
    Bytes otherVersion = realisticSaveState();
    otherVersion[25] = '5';  // " V0.5"
    const auto clean = folder.write("clean.zst", realisticSaveState());
    const auto other = folder.write("other.zst", otherVersion);

    const auto cleanResult = runCommand({"check", clean.string()});
    const auto otherResult = runCommand({"check", other.string()});

    EXPECT_EQ(cleanResult.exitCode, 0);
    EXPECT_NE(cleanResult.out.find("Every value is shown as it is stored."), std::string::npos) << cleanResult.out;
    // A matching version must leave standard error empty, which is what sets this file apart from
    // the other one, whose warning goes there.
    EXPECT_EQ(cleanResult.err, "");
    // Another version only warns, as the windows do, and the command goes on.
    EXPECT_EQ(otherResult.exitCode, 0);
    EXPECT_NE(otherResult.out.find("of another version than V0.6"), std::string::npos);
    EXPECT_NE(otherResult.err.find("warning: " + other.string()), std::string::npos) << otherResult.err;
    // The version does not block writing either: set still ends with 0 on such a file.
    EXPECT_EQ(runCommand({"set", other.string(), "--party", "fol=1"}).exitCode, 0);
}

TEST(Check, AStateOfRandomMemoryEndsWithItsOwnStatusAndNamesTheFirstValues)
{
    TemporaryFolder folder;
    Bytes wram(storage::kWorkMemorySize);
    // The seed is fixed and the standard defines the sequence of mt19937, so the same bytes, and
    // the same findings, come up on every run and platform.
    std::mt19937 random(38);
    for (auto& byte : wram) byte = static_cast<std::uint8_t>(random());
    // The random bytes are wrapped in a well-formed compressed Snes9x state, so the file opens
    // normally and only the values inside it are odd.
    const auto other = folder.write("other.000", formats::testing::gzipFile(formats::testing::snes9xStream(wram)));
    // The party fixture's six odd values are a player's, not another game's.
    const auto game = folder.write("game.zst", partySaveState());

    const auto otherResult = runCommand({"check", other.string()});
    EXPECT_EQ(otherResult.exitCode, 6) << otherResult.out;
    // The number of odd values is left open, but five of them must be listed, each on a line for
    // character 1.
    const std::regex said(other.string() +
                          R"(: \d+ values lie outside what Quillmoor writes: probably another game's save state\. )"
                          R"(Among them:\n(  Character 1 \(index 4\) [^\n]+\n){5}$)");
    EXPECT_TRUE(std::regex_search(otherResult.out, said)) << otherResult.out;
    EXPECT_EQ(runCommand({"check", game.string()}).exitCode, 0);
    EXPECT_EQ(runCommand({"show", other.string()}).exitCode, 0) << "only check tells";
}

TEST(Items, ListsTheCatalogueOrTheLabelsHoldingText)
{
    const auto all = runCommand({"items"});
    EXPECT_EQ(all.exitCode, 0);
    const auto allLines = linesOf(all.out);
    // One header line plus the codes 0 to 511 make 513 lines, so code n stands on line n + 1. The
    // assertion also guards the indexing below.
    ASSERT_EQ(allLines.size(), 513U);
    EXPECT_EQ(allLines[1], "   0  000        1  " + catalogue::itemLabel(0));
    EXPECT_EQ(allLines[512], " 511  1FF        2  " + catalogue::itemLabel(511));

    // The text of one label, in other letter case, finds that label among others.
    std::string text = catalogue::itemLabel(300).substr(5, 4);
    // Swaps the case of each letter. The parameter is an unsigned char because the character
    // functions are undefined for negative values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(std::islower(c) ? std::toupper(c) : std::tolower(c));
    });
    const auto found = runCommand({"items", text});
    EXPECT_EQ(found.exitCode, 0);
    EXPECT_TRUE(hasLine(found.out, " 300  12C        2  " + catalogue::itemLabel(300))) << found.out;
    for (const auto& line : linesOf(found.out)) {
        std::string lower = line;
        std::string wanted = text;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        std::transform(wanted.begin(), wanted.end(), wanted.begin(), [](unsigned char c) { return std::tolower(c); });
        // The header is printed with the matches but holds no label, so it is exempt.
        if (line != "Code  Hex  Section  Label") {
            // The search starts at column 20, where the label begins: " 300  12C        2  " is 20
            // characters long. A match in the code, hex or section columns therefore does not
            // count.
            EXPECT_NE(lower.find(wanted, 20), std::string::npos) << line;
        }
    }

    const auto none = runCommand({"items", "no such item anywhere"});
    // Finding nothing has a status of its own, and not even the header is printed.
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.out, "");
}

// The statuses a help text lists after "Exit status:" ("0 done; 2 bad usage").
std::set<int> listedStatuses(const std::string& help)
{
    std::set<int> statuses;
    const auto start = help.find("Exit status:");
    // Without the heading the set is empty, which fails the comparison with any expected list.
    if (start == std::string::npos) return statuses;
    // The paragraph runs to the next blank line. If there is none, the count becomes so large that
    // substr simply stops at the end of the text.
    std::string paragraph = help.substr(start, help.find("\n\n", start) - start);
    // Wrapped lines are joined, so a status at the start of a line is still preceded by a space as
    // the pattern needs.
    std::replace(paragraph.begin(), paragraph.end(), '\n', ' ');
    // A number counts only straight after "status:" or a semicolon: "Exit status: 0 done; 2 bad
    // usage" gives 0 and 2, while a number inside a description is passed over.
    const std::regex status(R"((?:status:|;) (\d+) )");
    for (std::sregex_iterator it(paragraph.begin(), paragraph.end(), status), end; it != end; ++it) {
        statuses.insert(std::stoi((*it)[1].str()));
    }
    return statuses;
}

// Each command's help names the statuses that command can end with, no
// other, and says nothing of writing when the command writes nothing.
TEST(Help, EachCommandListsItsOwnExitStatuses)
{
    struct HelpCase {
        std::string command;
        std::set<int> statuses;
        bool writes;
    };
    // In this table 1 belongs to diff and items, 4 to import and set, and 6 to check alone. A
    // command that gains or loses a status needs its row and its help text changed together.
    const std::vector<HelpCase> cases{
        {"show", {0, 2, 3, 5}, false},     {"export", {0, 2, 3, 5}, false},  {"import", {0, 2, 3, 4, 5}, true},
        {"set", {0, 2, 3, 4, 5}, true},    {"diff", {0, 1, 2, 3, 5}, false}, {"items", {0, 1, 2, 5}, false},
        {"check", {0, 2, 3, 5, 6}, false}, {"backups", {0, 2, 3, 5}, false}, {"restore", {0, 2, 3, 5}, true},
    };
    for (const auto& c : cases) {
        const auto result = runCommand({c.command, "--help"});
        EXPECT_EQ(result.exitCode, 0) << c.command;
        EXPECT_NE(result.out.find("Usage: quillmoor-state " + c.command), std::string::npos) << result.out;
        EXPECT_EQ(listedStatuses(result.out), c.statuses) << result.out;
        // The phrases are ruled out for commands that only read; those that write are not required
        // to contain them.
        if (!c.writes) {
            EXPECT_EQ(result.out.find("Before it writes"), std::string::npos) << result.out;
            EXPECT_EQ(result.out.find("fields that change are written"), std::string::npos) << result.out;
        }
    }
    const auto top = runCommand({"--help"});
    EXPECT_EQ(top.exitCode, 0);
    // The tool's own help must list the union of all the sets above.
    EXPECT_EQ(listedStatuses(top.out), (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
}

// The parser lists the options one excludes in the order of their addresses,
// which differ between runs in one process: sorted, they compare.
std::string withExclusionsSorted(const std::string& help)
{
    std::istringstream lines(help);
    std::string result;
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find("Excludes: ");
        // "Excludes: " is 10 characters long, so at + 10 is where the option names start.
        if (at != std::string::npos) {
            std::istringstream names(line.substr(at + 10));
            std::vector<std::string> sorted{std::istream_iterator<std::string>(names), {}};
            std::sort(sorted.begin(), sorted.end());
            line.erase(at + 10);
            // Each name gets a trailing space, the last included. That is harmless because both
            // texts being compared pass through this function.
            for (const auto& name : sorted) line += name + " ";
        }
        result += line + "\n";
    }
    return result;
}

// The parser is built for the command the words name and no other: whichever
// way the words reach a command, its help is the same, and the tool's own
// help still lists every command.
TEST(Help, TheCommandTheWordsNameIsTheOneDescribed)
{
    const auto top = runCommand({"--help"});
    for (const std::string name :
         {"show", "export", "import", "copy", "set", "diff", "items", "check", "backups", "restore"}) {
        // The line break and two spaces before the name demand an entry of the command list, not a
        // mention of the word in some description.
        EXPECT_NE(top.out.find("\n  " + name + " "), std::string::npos) << name;
        const auto own = runCommand({name, "--help"});
        // Help is asked for before the command, with the short option, and after a file argument.
        // FILE does not exist, so help has to win before any file is opened.
        const std::vector<std::vector<std::string>> ways{{"--help", name}, {"-h", name}, {name, "FILE", "--help"}};
        for (const auto& words : ways) {
            const auto result = runCommand(words);
            EXPECT_EQ(result.exitCode, 0) << words.front() << " " << name;
            EXPECT_EQ(withExclusionsSorted(result.out), withExclusionsSorted(own.out)) << words.front() << " " << name;
        }
    }
    // Past "--" a word is no command.
    const auto marked = runCommand({"--", "set"});
    EXPECT_EQ(marked.exitCode, 2);
    EXPECT_NE(marked.err.find("a subcommand is required"), std::string::npos) << marked.err;
}

// The commands only look at the save state: a path that is gone by the time
// it is opened stays gone (the read neither creates nor blocks).
TEST(Check, ReadingNeverCreatesTheFile)
{
    TemporaryFolder folder;
    const auto gone = folder.file("gone.zst");
    safekeeping::SaveStateFile file;
    EXPECT_FALSE(file.open(gone, storage::OpenPurpose::Read));
    EXPECT_FALSE(std::filesystem::exists(gone));

    const auto game = folder.write("game.zst", partySaveState());
    // The same object is used again, so a failed open must leave it fit for another one.
    ASSERT_TRUE(file.open(game, storage::OpenPurpose::Read));
    EXPECT_TRUE(file.isReadOnly());
}

}  // namespace
}  // namespace quillmoor::testing
