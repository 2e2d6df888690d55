/*
 * Runs the export and import commands on save states written to temporary folders and checks exit
 * status, messages, JSON and file bytes as each case needs. Export turns a state into a JSON
 * document of shown values, with raw bytes beside those that do not tell everything stored; import
 * compares such a document with a state and writes the differences. Expected results are mostly
 * plain offsets and bytes: a character's data lies 0x100 after that of the index before, so Level
 * is at 0x7C4E for index 0 and at 0x804E for index 4. Status 3 means a bad file, 4 a bad document.
 */
#include "catalogue/ItemCatalogue.h"
#include "cli/tests/PartyFixture.h"
#include "cli/tests/ProgramRun.h"
#include "items/InventoryLayout.h"
#include "tests/support/DataHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

namespace quillmoor::testing {
namespace {

using nlohmann::json;

json exported(const std::filesystem::path& path)
{
    const auto result = runCommand({"export", path.string()});
    // EXPECT, because gtest's ASSERT macros need a function that returns void. After a failed
    // export the parse below still runs, and output that is not JSON makes it throw, which gtest
    // reports as a failure of the calling test.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return json::parse(result.out);
}

std::filesystem::path writeText(const TemporaryFolder& folder, const std::string& name, const std::string& text)
{
    const auto path = folder.file(name);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // any command opens the file.
    std::ofstream(path) << text;
    return path;
}

TEST(ExportImport, RoundTripLeavesTheFileByteIdentical)
{
    // Random states hold every odd value somewhere: negative numbers, clamped
    // values, unknown status bytes and bank flags, names with gaps, technique
    // bytes such as 0x81, slots the editors do not recognise.
    std::vector<Bytes> states{partySaveState(), randomSaveState(1), randomSaveState(2), randomSaveState(3)};
    for (std::size_t i = 0; i < states.size(); ++i) {
        SCOPED_TRACE("state " + std::to_string(i));
        TemporaryFolder folder;
        const auto path = folder.write("game.zst", states[i]);
        const auto document = folder.file("party.json");
        ASSERT_EQ(runCommand({"export", path.string(), "-o", document.string()}).exitCode, 0);
        // The export has already run, so a newer time afterwards points to the import. Equal bytes
        // alone would not tell a skipped write from one that stored the same content again.
        ageFile(path);

        const auto result = runCommand({"import", path.string(), document.string()});

        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, path.string() + ": no changes\n");
        EXPECT_EQ(readFile(path), states[i]);
        EXPECT_FALSE(wasWritten(path));
    }
}

TEST(ExportImport, ExportShowsWhatTheWindowsShowAndTheBytesTheyCannot)
{
    TemporaryFolder folder;
    const json document = exported(folder.write("game.zst", partySaveState()));

    EXPECT_EQ(document["format"], "quillmoor-state");
    EXPECT_EQ(document["formatVersion"], 1);
    EXPECT_EQ(document["party"], json::parse(R"({"Fol": 123456, "Encounters": 300})"));

    std::vector<int> indexes;
    for (const auto& character : document["characters"]) indexes.push_back(character["index"]);
    // Characters come in tab order: tab 1 is index 4 and tab 8 is index 3. A position in this
    // array is therefore not the index; characters[4] below is index 0.
    EXPECT_EQ(indexes, (std::vector<int>{4, 5, 6, 7, 0, 1, 2, 3}));

    const json& first = document["characters"][0];
    EXPECT_EQ(first["tab"], "Character 1");
    EXPECT_EQ(first["Name"], "ALEX");
    EXPECT_EQ(first["Level"], 12);
    EXPECT_EQ(first["HP"], 120);
    // The file holds 1200 (0x04B0, low byte first: B0 04), but the shown value stops at 1000. The
    // raw entry keeps the stored bytes, so an import into the same file can leave them as they
    // are.
    EXPECT_EQ(first["Stamina"], 1000);
    EXPECT_EQ(first["raw"]["Stamina"]["bytes"], "B0 04");
    EXPECT_EQ(first["Status"], "Normal");
    EXPECT_EQ(first["raw"]["Status"]["bytes"], "03");
    // 293 is 0x125: code byte 0x25, plus 256 for bank flag 1.
    EXPECT_EQ(first["Weapon"], (json{{"code", 293}, {"label", catalogue::itemLabel(293)}}));
    EXPECT_EQ(first["Techniques"]["Tech 6"], true);
    EXPECT_EQ(first["Techniques"]["Tech 7"], false);
    EXPECT_EQ(first["raw"]["Tech 6"]["bytes"], "81");
    EXPECT_EQ(first["Talents"]["Love of Animals"], true);
    EXPECT_EQ(first["Talents"]["Pitch Sense"], false);
    EXPECT_EQ(first["Talents"]["Blessing of Mana"], true);
    // Talents take two bytes. The first, 0x81, is fully told by the shown flags and needs no raw
    // entry; of 0xFE the flags tell only 0x02, as the next test shows.
    EXPECT_EQ(first["raw"]["Talents"]["bytes"], "FE");
    // The four are Stamina, Status, Tech 6 and Talents. A fifth would mean that a value already
    // shown in full had gained raw bytes.
    EXPECT_EQ(first["raw"].size(), 4U) << first["raw"].dump();

    const json& fifth = document["characters"][4];
    EXPECT_EQ(fifth["index"], 0);
    EXPECT_EQ(fifth["HP"], -1);
    EXPECT_EQ(fifth["Name"], "AB");
    // The gap is skipped in the shown name, so the text alone would lose its place; the raw entry
    // holds all eight name bytes.
    EXPECT_EQ(fifth["raw"]["Name"]["bytes"], "21 00 22 00 00 00 00 00");
    EXPECT_EQ(document["characters"][7]["Evade"], 1000);
    EXPECT_FALSE(document["characters"][7].contains("raw"));

    // Empty slots are left out, hence two entries. The raw part of slot 9 is taken from the
    // document itself, so this comparison settles only the shape and the next one checks the
    // bytes.
    EXPECT_EQ(document["inventory"],
              (json{{{"slot", 1}, {"item", {{"code", 300}, {"label", catalogue::itemLabel(300)}}}, {"quantity", 5}},
                    {{"slot", 9}, {"raw", document["inventory"][1]["raw"]}}}));
    EXPECT_EQ(document["inventory"][1]["raw"]["bytes"], "05 32");
}

TEST(ExportImport, ImportIntoAnotherFileWritesWhatTheWindowsWouldWrite)
{
    TemporaryFolder folder;
    const auto source = folder.write("source.zst", partySaveState());
    const auto document = folder.file("party.json");
    ASSERT_EQ(runCommand({"export", source.string(), "-o", document.string()}).exitCode, 0);
    // The target holds HP -1 as well: the field could not take it otherwise.
    Bytes before = realisticSaveState();
    putU16(before, 0x7C42, 0xFFFF);
    const auto target = folder.write("target.zst", before);

    const auto result = runCommand({"import", target.string(), document.string()});

    // Raw bytes that no longer match the file are not copied: the values are
    // written as shown (Stamina 1000, technique 6 as 0x01); status "Normal"
    // and the unrecognised slot leave the target's zeros alone.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Bytes that already match are absent, such as the high byte of HP 120 and the fourth byte of
    // Fol 123456 (0x0001E240). The name with a gap is written packed, so 34 lands at 0x7CA3 and
    // not at 0x7CA4.
    std::map<std::uint32_t, std::uint8_t> expected{
        {0x80A2, 33},   {0x80A3, 44},   {0x80A4, 37},   {0x80A5, 56},   {0x804E, 12},   {0x8042, 120},
        {0x80CE, 0xE8}, {0x80CF, 0x03}, {0x8090, 0x25}, {0x8091, 0x01}, {0x80CA, 0x81}, {0x80CB, 0x02},
        {0x7CA2, 33},   {0x7CA3, 34},   {0x7F5D, 0xE8}, {0x7F5E, 0x03}, {0x0E86, 0x40}, {0x0E87, 0xE2},
        {0x0E88, 0x01}, {0x0EEE, 0x2C}, {0x0EEF, 0x01}, {0x8BF4, 0x2C}, {0x8DF4, 0x85}};
    for (std::uint32_t k = 0; k < 6; ++k) expected[0x9074 + k] = 0x01;
    expectChangedBytes(before, readFile(target), expected);
}

TEST(ExportImport, PartialDocumentChangesOnlyWhatItNames)
{
    TemporaryFolder folder;
    const Bytes before = partySaveState();
    const auto path = folder.write("game.zst", before);
    // The raw literal is interrupted to splice in the label of item 300. An item may be given as a
    // code with its label or as a bare code, and a character by tab or by index; the document uses
    // both forms of each.
    const auto document = writeText(folder, "edit.json",
                                    R"({
        "format": "quillmoor-state", "formatVersion": 1,
        "party": {"Fol": 5},
        "characters": [
            {"tab": "Character 8", "Level": 99, "Techniques": {"Tech 1": true}, "Talents": {"Sixth Sense": true}},
            {"index": 4, "Weapon": {"code": 300, "label": ")" +
                                        catalogue::itemLabel(300) + R"("}, "Name": "Io"}
        ],
        "inventory": [{"slot": 3, "item": 256, "quantity": 0}, {"slot": 1, "quantity": 7}]
    })");

    const auto result = runCommand({"import", path.string(), document.string()});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    // "Io" is 41 and 79, and the two zeros after it clear the rest of "ALEX". Weapon 300 is 0x12C;
    // its bank flag is already 1, so only the low byte changes. Item 256 has low byte 0, which
    // slot 3 already holds, so only its quantity byte changes, to 0x80 + 0. Slot 1 gets 0x80 + 7 =
    // 0x87.
    expectChangedBytes(before, readFile(path),
                       {{0x0E86, 0x05},
                        {0x0E87, 0x00},
                        {0x0E88, 0x00},  // Fol 5
                        {0x7F4E, 99},
                        {0x9054, 0x01},
                        {0x7FCB, 0x01},  // index 3
                        {0x8090, 0x2C},
                        {0x80A2, 41},
                        {0x80A3, 79},
                        {0x80A4, 0},
                        {0x80A5, 0},       // index 4
                        {0x8DF6, 0x80},    // slot 3: item 256, quantity 0
                        {0x8DF4, 0x87}});  // slot 1: item 300 kept, quantity 7
}

TEST(ExportImport, DocumentFromStandardInputAndDryRun)
{
    TemporaryFolder folder;
    const Bytes before = partySaveState();
    const auto path = folder.write("game.zst", before);
    ageFile(path);
    const std::string document =
        R"({"format": "quillmoor-state", "formatVersion": 1, "characters": [{"index": 4, "Stamina": 1000, "Level": 13}]})";

    const auto result = runCommand({"import", "--dry-run", path.string(), "-"}, document);

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("2 changes (dry run, nothing written)"), std::string::npos) << result.out;
    // The old value is the stored 1200, not the 1000 an export shows. Without raw bytes in the
    // document, Stamina 1000 counts as a change, while the round trip, which carries them, reports
    // none.
    EXPECT_NE(result.out.find("Stamina  1200 -> 1000"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Level    12 -> 13"), std::string::npos) << result.out;
    EXPECT_EQ(readFile(path), before);
    EXPECT_FALSE(wasWritten(path));
}

// A document the import refuses is refused after the file's own checks: a
// missing file or one that is no save state is the error, not the document.
TEST(ExportImport, ARefusedDocumentMeetsTheFileChecksFirst)
{
    TemporaryFolder folder;
    const Bytes before = partySaveState();
    const auto game = folder.write("game.zst", before);
    const auto notes = writeText(folder, "notes.zst", "not a save state at all");
    const std::string refused = R"({"format": "quillmoor-state", "formatVersion": 1, "party": {"Fool": 1}})";
    struct Case {
        std::string name;
        std::filesystem::path file;
        int status;
        std::string says;
    };
    // The first two rows have a bad file and a bad document at once, so status 3 proves that the
    // file check wins. The last row has a good file and lets the document's error through.
    const std::vector<Case> cases{
        {"missing file", folder.file("gone.zst"), 3, "gone.zst: no such file"},
        {"no save state", notes, 3, "notes.zst: not a ZSNES save state"},
        {"a save state", game, 4, "party.Fool: unknown field"},
    };
    for (const auto& c : cases) {
        // A dry run has to fail in the same way, though it would write nothing in any case.
        for (const bool dryRun : {false, true}) {
            std::vector<std::string> words{"import", c.file.string(), "-"};
            if (dryRun) words.push_back("--dry-run");
            const auto result = runCommand(words, refused);
            EXPECT_EQ(result.exitCode, c.status) << c.name << ": " << result.err;
            EXPECT_NE(result.err.find(c.says), std::string::npos) << c.name << ": " << result.err;
        }
    }
    EXPECT_EQ(readFile(game), before);
}

// A hostile document ends in one clear error, and a document with many bad
// entries in twenty of them and a count of the rest.
TEST(ExportImport, ImportOutputStaysBounded)
{
    TemporaryFolder folder;
    const auto path = folder.write("game.zst", partySaveState());
    const std::string header = R"({"format": "quillmoor-state", "formatVersion": 1, "inventory": [)";
    // The loop stops within 8 bytes of 4 MiB and the ending adds 4 more, so the document stays
    // just below 4 MiB, with roughly 1.4 million entries.
    std::string empties = header;
    while (empties.size() < 4 * 1024 * 1024 - 8) empties += "{},";
    empties += "{}]}";
    const auto huge = runCommand({"import", path.string(), "-"}, empties);
    EXPECT_EQ(huge.exitCode, 4) << huge.err.substr(0, 2000);
    EXPECT_LE(std::count(huge.err.begin(), huge.err.end(), '\n'), 21);
    // Entries count from 0, so inventory[512] is the 513th, the first beyond the limit.
    EXPECT_NE(huge.err.find("inventory[512]: more than 512 slots"), std::string::npos) << huge.err.substr(0, 2000);

    std::string many = header;
    // Slots count from 1, so slot 0 makes each of the 30 entries a problem of its own.
    for (int i = 0; i < 30; ++i) many += std::string(i ? "," : "") + R"({"slot": 0})";
    many += "]}";
    const auto thirty = runCommand({"import", path.string(), "-"}, many);
    EXPECT_EQ(thirty.exitCode, 4);
    // Twenty problems, one line counting the other ten and one saying that nothing was written
    // make 22.
    EXPECT_EQ(std::count(thirty.err.begin(), thirty.err.end(), '\n'), 22) << thirty.err;
    // Entry 19 is the twentieth and last one reported; entry 20 is only counted.
    EXPECT_NE(thirty.err.find("inventory[19].slot"), std::string::npos);
    EXPECT_EQ(thirty.err.find("inventory[20].slot"), std::string::npos);
    EXPECT_NE(thirty.err.find("quillmoor-state: and 10 more problems\nquillmoor-state: nothing written"),
              std::string::npos)
        << thirty.err;
    EXPECT_TRUE(readFile(path) == partySaveState());
}

// The first and last slot and character take their values like the rest,
// and each writes its own bytes alone.
TEST(ExportImport, ImportReachesTheFirstAndLastSlotAndCharacter)
{
    struct Case {
        const char* document;  // the part after the header
        std::uint32_t offset;
        std::uint8_t value;
    };
    // Slots run from 1 to 512 and character indexes from 0 to 7. Level is at 0x7C4E + 0x100 *
    // index, so index 7 gives 0x834E and index 3 gives 0x7F4E.
    const std::vector<Case> cases{
        {R"("inventory": [{"slot": 1, "quantity": 3}])", items::quantityByteOffset(1), 3},
        {R"("inventory": [{"slot": 512, "quantity": 4}])", items::quantityByteOffset(512), 4},
        {R"("inventory": [{"slot": 512, "item": 7}])", items::itemByteOffset(512), 7},
        {R"("characters": [{"index": 0, "Level": 9}])", 0x7C4E, 9},
        {R"("characters": [{"index": 7, "Level": 9}])", 0x834E, 9},
        {R"("characters": [{"tab": "Character 8", "Level": 9}])", 0x7F4E, 9},  // tab 8 shows index 3
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        TemporaryFolder folder;
        // Declared after folder and so destroyed before it, while the folder its path lies in
        // still exists.
        ScopedDataHome home{folder.file("data")};
        const Bytes before = partySaveState();
        const auto path = folder.write("game.zst", before);
        // Each row holds only the tail of an object; the header in front and the brace behind
        // complete the document.
        const auto result =
            runCommand({"import", path.string(), "-"},
                       std::string(R"({"format": "quillmoor-state", "formatVersion": 1, )") + c.document + "}");
        ASSERT_EQ(result.exitCode, 0) << result.err;
        Bytes expected = before;
        expected[c.offset] = c.value;
        EXPECT_EQ(differingOffsets(before, readFile(path)), differingOffsets(before, expected));
    }
}

}  // namespace
}  // namespace quillmoor::testing
