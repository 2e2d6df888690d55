/*
 * Feeds the program wrong arguments, documents and save states, and checks the exit code, the
 * message and that the save state keeps its bytes. Most cases are rows of one table: a single test
 * makes a new folder for each row, puts real paths in place of the placeholder words, runs the
 * command and looks for the expected parts of the message. Further tests cover files that are no
 * save state, a save state cut short, and documents at and past the limits of size and entries.
 * The short file and the document of exactly the limit are the inputs also accepted, to show where
 * refusal begins.
 */
#include "cli/tests/PartyFixture.h"
#include "cli/tests/ProgramRun.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quillmoor::testing {
namespace {

// The command line itself is wrong: an unknown command, option or field name, or a missing or
// conflicting target. The same mistyped field name inside a document gives kBadValue instead.
constexpr int kBadUsage = 2;
// A file cannot serve: it is missing, a folder, not a save state, or too short to hold the field
// to be set.
constexpr int kBadFile = 3;
// The command is well formed, but a value or the contents of a document are refused. Naming one
// field twice in a set also counts here.
constexpr int kBadValue = 4;

// The two members that an accepted document needs, without the braces around them, so that each
// case can add its own members after a comma and close the object itself.
const std::string kHeader = R"("format": "quillmoor-state", "formatVersion": 1)";

// One run of the program that must fail. Several rows leave document empty, and DOC is then an
// empty file which their commands do not name.
struct BadCase {
    std::string what;
    // FOLDER is replaced as well, by the temporary folder that holds the other two.
    std::vector<std::string> arguments;  // GAME and DOC stand for the save state and the document
    std::string document;                // written to DOC
    int exitCode;
    // Each part must occur somewhere in standard error, in no set order. The placeholders are
    // replaced here too, so a message can be checked for the path it names.
    std::vector<std::string> messageHolds;
};

// A new row needs the placeholders in capitals, as replacement is case-sensitive, and must be a
// command that fails, since the test demands an unchanged file and an empty standard output. Where
// a row lists several parts, they can prove that errors are collected: the mistyped document
// expects both party.Fool and characters[0].Levle in one run. The row with a good level and name
// beside hp=99999 shows the opposite side, that one bad value holds back the good ones.
std::vector<BadCase> badCases()
{
    // Leaves an object, a list and the outer object open, so a row that uses it must end with }]}.
    // With "Level": "3"}]} added, it becomes a document with one character of index 4 whose level
    // is text. Index 4 is the tab Character 1, which is why messages name both.
    const std::string character = "{" + kHeader + R"(, "characters": [{"index": 4, )";
    return {
        // A mistyped name gets the nearest valid ones; a name near none gets
        // the list.
        {"unknown field near one",
         {"set", "GAME", "--character", "1", "levl=3"},
         "",
         kBadUsage,
         {"set: Character 1 (index 4) levl: unknown field \"levl\" (did you mean `level`?)\n"}},
        {"unknown field near several",
         {"set", "GAME", "--character", "1", "max-pp=3"},
         "",
         kBadUsage,
         {"unknown field \"max-pp\" (did you mean `max-hp` or `max-mp`?)\n"}},
        {"unknown field near none",
         {"set", "GAME", "--character", "1", "zzz=3"},
         "",
         kBadUsage,
         {"set: Character 1 (index 4) zzz: unknown field \"zzz\" (the fields are: HP, "}},
        {"unknown party field", {"set", "GAME", "--party", "fool=1"}, "", kBadUsage, {"(did you mean `fol`?)"}},
        {"unknown slot field", {"set", "GAME", "--slot", "2", "qyt=1"}, "", kBadUsage, {"(did you mean `qty`?)"}},
        {"mistyped command",
         {"shwo", "GAME"},
         "",
         kBadUsage,
         {"quillmoor-state: unknown command \"shwo\" (did you mean `show`?)\n"}},
        {"mistyped option of a command",
         {"set", "GAME", "--character", "1", "--dry-rn", "level=3"},
         "",
         kBadUsage,
         {"quillmoor-state: set: unknown option --dry-rn (did you mean `--dry-run`?)\n"}},
        {"mistyped option of the program",
         {"--verison"},
         "",
         kBadUsage,
         {"quillmoor-state: unknown option --verison (did you mean `--version`?)\n"}},
        {"option near none", {"show", "GAME", "--zzzzzz"}, "", kBadUsage, {"see quillmoor-state show --help"}},
        {"too many digits",
         {"set", "GAME", "--character", "1", "level=1000"},
         "",
         kBadValue,
         {"GAME", "Level", "at most 3 digits (0 to 255)"}},
        {"negative number",
         {"set", "GAME", "--index", "1", "hp=-5"},
         "",
         kBadValue,
         {"HP", "\"-5\" has a minus sign: the field holds no value below 0 (digits 0-9 only)"}},
        {"non-ASCII name character shown as itself",
         {"set", "GAME", "--index", "0",
          "name=Ren\xc3\xa9"
          "e"},
         "",
         kBadValue,
         {"\"Ren\xc3\xa9"
          "e\" holds \"\xc3\xa9\", which a name cannot hold"}},
        {"control character escaped",
         {"set", "GAME", "--index", "0", "name=A\x1b[2JB\nC"},
         "",
         kBadValue,
         {"\"A\\x1b[2JB\\nC\" holds \"\\x1b\"", "which a name cannot hold"}},
        {"NUL in a document's name escaped",
         {"import", "GAME", "DOC"},
         character + R"("Name": "A\u0000B"}]})",
         kBadValue,
         {"\"A\\0B\" holds \"\\0\", which a name cannot hold (no space"}},
        {"unknown option", {"show", "GAME", "--bogus"}, "", kBadUsage, {"quillmoor-state: ", "--bogus"}},
        {"not a number", {"set", "GAME", "--party", "fol=12a"}, "", kBadValue, {"Party Fol", "not a whole number"}},
        {"quantity of three digits",
         {"set", "GAME", "--slot", "4", "qty=100"},
         "",
         kBadValue,
         {"Slot 4 quantity", "at most 2 digits"}},
        {"item code past 511", {"set", "GAME", "--slot", "4", "item=512"}, "", kBadValue, {"not an item code"}},
        {"item text in many labels",
         {"set", "GAME", "--slot", "4", "item= - "},
         "",
         kBadValue,
         {"item labels contain"}},
        {"item text in no label",
         {"set", "GAME", "--slot", "4", "item=no such thing"},
         "",
         kBadValue,
         {"no item label contains \"no such thing\"\n"}},
        {"item text near one name",
         {"set", "GAME", "--character", "1", "weapon=long swrd"},
         "",
         kBadValue,
         {"Weapon: no item label contains \"long swrd\" (did you mean `long sword`?)\n"}},
        {"item text near several names",
         {"items", "necklce"},
         "",
         1,
         {"no item label contains \"necklce\" (did you mean `wolf tooth necklace` or `shell necklace`?)\n"}},
        {"item text written without its spaces",
         {"set", "GAME", "--slot", "4", "item=ironhidepotion"},
         "",
         kBadValue,
         {"(did you mean `ironhide potion`?)"}},
        {"document field mistyped",
         {"import", "GAME", "DOC"},
         "{" + kHeader + R"(, "party": {"Fool": 1}, "characters": [{"index": 4, "Levle": 3}]})",
         kBadValue,
         {"DOC: party.Fool: unknown field (did you mean `Fol`?)\n",
          "DOC: characters[0].Levle: unknown field (did you mean `Level`?)\n"}},
        {"document item label of another item",
         {"import", "GAME", "DOC"},
         "{" + kHeader + R"(, "inventory": [{"slot": 1, "item": {"code": 1, "label": "frost flsk"}}]})",
         kBadValue,
         {"inventory[0].item.label: \"frost flsk\" is not the label of item code 1",
          "(did you mean code 144, \"90 - Frost Flask (Battle/Healing Item)\"?)\n"}},
        {"status not in the list",
         {"set", "GAME", "--index", "0", "status=asleep"},
         "",
         kBadValue,
         {"Status", "not a status"}},
        {"name character without a code",
         {"set", "GAME", "--index", "0", "name=Al@n"},
         "",
         kBadValue,
         {"Name", "cannot hold"}},
        {"name of nine characters",
         {"set", "GAME", "--index", "0", "name=ABCDEFGHI"},
         "",
         kBadValue,
         {"at most 8 characters"}},
        {"check box word", {"set", "GAME", "--index", "0", "tech1=maybe"}, "", kBadValue, {"Tech 1"}},
        {"one bad value among good ones writes none of them",
         {"set", "GAME", "--character", "1", "level=50", "hp=99999", "name=Bo"},
         "",
         kBadValue,
         {"HP"}},
        {"the same field twice",
         {"set", "GAME", "--character", "1", "level=50", "Level=51"},
         "",
         kBadValue,
         {"named more than once"}},
        {"malformed JSON",
         {"import", "GAME", "DOC"},
         "{" + kHeader + R"(, "party": {"Fol": 1,})",
         kBadValue,
         {"DOC", "not valid JSON"}},
        {"unknown key in a character",
         {"import", "GAME", "DOC"},
         character + R"("Levl": 3}]})",
         kBadValue,
         {"DOC", "characters[0].Levl", "unknown field"}},
        {"number given as text",
         {"import", "GAME", "DOC"},
         character + R"("Level": "3"}]})",
         kBadValue,
         {"characters[0].Level", "whole number"}},
        {"value out of range in a document",
         {"import", "GAME", "DOC"},
         character + R"("Guts": 1234}]})",
         kBadValue,
         {"characters[0].Guts (Character 1, index 4)", "at most 3 digits"}},
        {"negative number the file does not hold",
         {"import", "GAME", "DOC"},
         character + R"("HP": -1}]})",
         kBadValue,
         {"characters[0].HP", "digits 0-9 only"}},
        {"edited label without its code",
         {"import", "GAME", "DOC"},
         character + R"("Weapon": {"code": 293, "label": "A better sword"}}]})",
         kBadValue,
         {"characters[0].Weapon.label", "change the code"}},
        {"tab and index disagree",
         {"import", "GAME", "DOC"},
         "{" + kHeader + R"(, "characters": [{"index": 4, "tab": "Character 2", "Level": 1}]})",
         kBadValue,
         {"characters[0]", "index 5"}},
        {"duplicate key",
         {"import", "GAME", "DOC"},
         character + R"("Level": 3, "Level": 4}]})",
         kBadValue,
         {"\"Level\" appears twice"}},
        {"number beyond any value",
         {"import", "GAME", "DOC"},
         "{" + kHeader + R"(, "party": {"Fol": 1e999}})",
         kBadValue,
         {"DOC: party.Fol: number out of range", "nothing written"}},
        {"whole number of 400 digits",
         {"import", "GAME", "DOC"},
         "{" + kHeader + R"(, "party": {"Fol": )" + std::string(400, '9') + "}}",
         kBadValue,
         {"party.Fol: number out of range"}},
        {"number out of range in a list",
         {"import", "GAME", "DOC"},
         character + R"("Level": -1e400}]})",
         kBadValue,
         {"characters[0].Level: number out of range"}},
        {"nesting deeper than any export",
         {"import", "GAME", "DOC"},
         "{" + kHeader + R"(, "file": )" + std::string(100, '[') + std::string(100, ']') + "}",
         kBadValue,
         {"nested more than 64 levels deep"}},
        {"other format version",
         {"import", "GAME", "DOC"},
         R"({"format": "quillmoor-state", "formatVersion": 2})",
         kBadValue,
         {"formatVersion", "reads version 1"}},
        {"slot out of range",
         {"import", "GAME", "DOC"},
         "{" + kHeader + R"(, "inventory": [{"slot": 513, "quantity": 1}]})",
         kBadValue,
         {"inventory[0].slot"}},
        {"document missing",
         {"import", "GAME", "nothere.json"},
         "",
         kBadFile,
         {"quillmoor-state: cannot read nothere.json: No such file or directory"}},
        {"folder as the document",
         {"import", "GAME", "FOLDER"},
         "",
         kBadFile,
         {"FOLDER: a folder, not a JSON document"}},
        {"folder as the save state", {"show", "FOLDER"}, "", kBadFile, {"FOLDER: a folder, not a save state file"}},
        {"folder checked", {"check", "FOLDER"}, "", kBadFile, {"FOLDER: a folder, not a save state file"}},
        {"folder set",
         {"set", "FOLDER", "--party", "fol=1"},
         "",
         kBadFile,
         {"FOLDER: a folder, not a save state file"}},
        {"a JSON file given as the save state",
         {"set", "DOC", "--party", "fol=1"},
         "{}",
         kBadFile,
         {"DOC", "not a ZSNES save state"}},
        {"save state missing", {"show", "FOLDER/none.zst"}, "", kBadFile, {"none.zst", "no such file"}},
        {"assignment without =", {"set", "GAME", "--party", "fol"}, "", kBadUsage, {"FIELD=VALUE"}},
        {"no target", {"set", "GAME", "fol=1"}, "", kBadUsage, {"--character"}},
        {"tab out of range", {"set", "GAME", "--character", "9", "hp=1"}, "", kBadUsage, {"--character"}},
        {"two targets", {"set", "GAME", "--party", "--slot", "3", "fol=1"}, "", kBadUsage, {"excludes"}},
        {"unknown command", {"edit", "GAME"}, "", kBadUsage, {"edit"}},
        {"slot range past 512", {"set", "GAME", "--slot", "500-513", "qty=1"}, "", kBadUsage, {"--slot \"500-513\""}},
        {"diff without a second file", {"diff", "GAME"}, "", kBadUsage, {"--backup"}},
        {"diff with a second file and a backup", {"diff", "GAME", "DOC", "--backup"}, "", kBadUsage, {"--backup"}},
        {"diff with a backup number that is not one",
         {"diff", "GAME", "--backup", "last"},
         "",
         kBadUsage,
         {"--backup", "last"}},
        {"diff with a missing file", {"diff", "GAME", "FOLDER/none.zst"}, "", kBadFile, {"none.zst", "no such file"}},
        {"diff with a file that is not a save state",
         {"diff", "DOC", "GAME"},
         "{}",
         kBadFile,
         {"DOC", "not a ZSNES save state"}},
    };
}

// Replaces each occurrence of word, working on its own copy of text. word must not be empty: an
// empty word is found at any position, and the loop would not end.
std::string replaced(std::string text, const std::string& word, const std::string& by)
{
    // The search goes on behind the inserted text, so a replacement that contains word is not
    // replaced again. With "aXb", "X" and "XX", the match at 1 gives "aXXb" and the next search
    // starts at 3, where it finds nothing; starting at 1 again would never end.
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size())) {
        text.replace(at, word.size(), by);
    }
    return text;
}

TEST(BadInput, ChangesNothingAndSaysWhatIsWrong)
{
    // Each row gets its own folder and a new save state, so no row can depend on what an earlier
    // one left behind.
    for (const auto& c : badCases()) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        const Bytes before = partySaveState();
        const auto game = folder.write("game.zst", before);
        const auto document = folder.file("doc.json");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the program reads it.
        std::ofstream(document) << c.document;
        // Must follow the writing of the file and precede the command; wasWritten below then tells
        // whether the command touched it.
        ageFile(game);
        // GAME is replaced first, then DOC, then FOLDER, and each later pass also searches the
        // paths already put in. The file names game.zst and doc.json are in lower case and so are
        // not matched, but the temporary folder's path must not contain DOC or FOLDER in capitals.
        auto substitute = [&](const std::string& text) {
            return replaced(replaced(replaced(text, "GAME", game.string()), "DOC", document.string()), "FOLDER",
                            folder.path().string());
        };
        std::vector<std::string> arguments;
        for (const auto& argument : c.arguments) arguments.push_back(substitute(argument));

        const auto result = runCommand(arguments);

        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        for (const auto& part : c.messageHolds) {
            EXPECT_NE(result.err.find(substitute(part)), std::string::npos) << "missing: " << part << "\n"
                                                                            << result.err;
        }
        // Errors belong on standard error alone, so a script reading standard output gets nothing
        // from a failed command.
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(readFile(game), before);
        // Equal bytes would not reveal a file written again with the same contents, so this is
        // checked apart from them.
        EXPECT_FALSE(wasWritten(game));
        // Some rows name FOLDER/none.zst as a save state; failing to read it must not create it.
        EXPECT_FALSE(std::filesystem::exists(folder.file("none.zst")));
    }
}

// The three files fail in different ways: no bytes at all, an end within the signature, and a full
// signature with one letter in the wrong case. The last shows that the comparison is
// case-sensitive.
TEST(BadInput, FilesThatAreNotSaveStatesAreReportedAsSuch)
{
    TemporaryFolder folder;
    Bytes wrongCase = realisticSaveState(100);
    wrongCase[6] = 's';  // "ZSNES save State File"
    const std::vector<std::pair<std::string, Bytes>> files{
        {"empty.zst", {}},
        {"short.zst", Bytes{'Z', 'S', 'N', 'E', 'S'}},
        {"case.zst", wrongCase},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const auto path = folder.write(name, bytes);
        for (const std::string command : {"show", "export", "check"}) {
            const auto result = runCommand({command, path.string()});
            EXPECT_EQ(result.exitCode, kBadFile) << command;
            EXPECT_NE(result.err.find(path.string()), std::string::npos) << result.err;
        }
        // The writing command must give the same exit code as the reading ones and leave the bytes
        // alone, even when the file is empty.
        EXPECT_EQ(runCommand({"set", path.string(), "--party", "fol=1"}).exitCode, kBadFile);
        EXPECT_EQ(readFile(path), bytes);
    }
}

TEST(BadInput, ShortFileIsShownAndTakesChangesOnlyWithinIt)
{
    TemporaryFolder folder;
    // 0x1000 is 4096 bytes, the size the warning below quotes. The party's Fol at 0x0E86 lies
    // within it, while the level of Character 1 at 0x804E lies far past its end.
    Bytes bytes = realisticSaveState(0x1000);
    putS32(bytes, 0x0E86, 77);
    const auto path = folder.write("short.zst", bytes);

    const auto shown = runCommand({"show", path.string()});
    const auto past = runCommand({"set", path.string(), "--character", "1", "level=5"});
    // Read between the refused and the accepted set. Read any later, the bytes would include the
    // accepted change and could no longer show that the refused one wrote nothing.
    const Bytes unchanged = readFile(path);
    const auto within = runCommand({"set", path.string(), "--party", "fol=1"});

    // Fields past the end read as 0, as the windows read them, and are not
    // written back; a change there is refused before anything is written.
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.out.find("Level:         0"), std::string::npos);
    const std::string warning =
        "quillmoor-state: warning: " + path.string() + " is shorter than a save state (4096 bytes)";
    EXPECT_NE(shown.err.find(warning), std::string::npos) << shown.err;
    const auto checked = runCommand({"check", path.string()});
    EXPECT_NE(checked.err.find(warning), std::string::npos) << checked.err;
    // The level 5 is itself a good value; the file has no room for it, so the code is the one for
    // files and not kBadValue.
    EXPECT_EQ(past.exitCode, kBadFile);
    EXPECT_NE(past.err.find("Character 1 (index 4) Level (up to 0x804E)"), std::string::npos) << past.err;
    EXPECT_EQ(unchanged, bytes);
    EXPECT_EQ(within.exitCode, 0) << within.err;
    // Both 77 and 1 fit in the lowest byte of the number, so going from one to the other changes
    // the byte at 0x0E86 and leaves its other three bytes at 0.
    expectChangedBytes(bytes, readFile(path), {{0x0E86, 1}});
}

}  // namespace
}  // namespace quillmoor::testing

namespace quillmoor::testing {
namespace {

// 4 MiB, or 4,194,304 bytes. The limit is inclusive: the cases below have a document of this size
// accepted and one a single byte longer refused.
constexpr std::size_t kDocumentLimit = 4 * 1024 * 1024;

// A document the import reads and ignores ("file"), padded with spaces to
// exactly `size` bytes.
std::string documentOfSize(std::size_t size, const std::string& file)
{
    // kHeader comes from the unnamed namespace above, which is the same one throughout a source
    // file. The spaces go behind the closing brace, where JSON allows white space, so padding
    // changes the size and not the content. It only ever adds: with size 0 the text keeps its own
    // length, as the case of the empty objects uses it.
    std::string text = "{" + kHeader + R"(, "file": )" + file + "}";
    if (text.size() < size) text.append(size - text.size(), ' ');
    return text;
}

// Small objects by the hundred thousand: refused at the first entry past
// what any export holds, before they take memory; a document of the size
// limit is read when it holds no more. (The time is measured in the
// benchmarks, not asserted.)
TEST(LargeDocuments, AreRefusedPastTheLimitsOfSizeAndEntries)
{
    // Comes to 999,001 characters, well below the size limit, so only the count of entries can
    // cause the refusal.
    std::string emptyObjects = "[";
    for (int i = 0; i < 333000; ++i) emptyObjects += i == 0 ? "{}" : ",{}";
    emptyObjects += "]";
    // Each object added is 19 bytes, so the list ends at least 179 bytes below the limit. That
    // leaves room for the header and braces that documentOfSize puts around it, and the padding
    // then brings it to the limit exactly. The closing {} follows the last comma, which would
    // otherwise make the list invalid JSON.
    std::string smallObjects = "[";
    while (smallObjects.size() < kDocumentLimit - 200) smallObjects += R"({"a": 1, "b": [2]},)";
    smallObjects += "{}]";

    struct Case {
        std::string what;
        std::string document;
        bool fromStandardInput;
        int exitCode;
        // Empty for the accepted document: an empty text is found in any string, so the check on
        // standard error then passes whatever it holds.
        std::string messageHolds;
    };
    // Entries count from 0, so file[512] is the 513th, the first past the 512 allowed. The list of
    // small objects has exactly the permitted size, so its refusal too is for its entries. Both
    // ways in, a file and standard input, appear with each kind of refusal, and the message names
    // the one used.
    const std::vector<Case> cases{
        {"333,000 empty objects", documentOfSize(0, emptyObjects), false, kBadValue,
         "doc.json: file[512]: more than 512 entries, far more than any export"},
        {"small objects up to the limit", documentOfSize(kDocumentLimit, smallObjects), true, kBadValue,
         "standard input: file[512]: more than 512 entries"},
        {"a document of the size limit", documentOfSize(kDocumentLimit, "0"), false, 0, ""},
        {"one byte past the limit, from a file", documentOfSize(kDocumentLimit + 1, "0"), false, kBadValue,
         "larger than 4 MiB"},
        {"10 MB from standard input", documentOfSize(10'000'000, "0"), true, kBadValue,
         "standard input: the document is larger than 4 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        const Bytes before = partySaveState();
        const auto game = folder.write("game.zst", before);
        const auto document = folder.file("doc.json");
        std::ofstream(document, std::ios::binary) << c.document;

        const auto result = c.fromStandardInput ? runCommand({"import", game.string(), "-"}, c.document)
                                                : runCommand({"import", game.string(), document.string()});

        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        // The accepted document holds nothing but the header and the ignored "file", so the import
        // succeeds with nothing to write. The save state must therefore keep its bytes in this
        // case as in the refused ones.
        if (c.exitCode == 0) {
            EXPECT_NE(result.out.find("no changes"), std::string::npos) << result.out;
        }
        EXPECT_NE(result.err.find(c.messageHolds), std::string::npos) << result.err;
        EXPECT_EQ(readFile(game), before);
    }
}

}  // namespace
}  // namespace quillmoor::testing
