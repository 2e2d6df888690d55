/*
 * Drives the party model through real files: a save state is built in memory, written to a
 * temporary folder, opened, edited through the record's setters and saved, and the result is
 * compared byte by byte with an expected copy. Expected bytes come from the offset tables at the
 * top, so a wrong offset in the editor shows up as a difference. A recording front end supplies
 * the answers to questions and keeps what was asked, and fault injection makes chosen reads fail.
 * The order open, set, save matters throughout, since a save goes to the file opened last.
 */
#include "catalogue/ItemCatalogue.h"
#include "character/CharacterLayout.h"
#include "character/FieldRules.h"
#include "character/PartyContent.h"
#include "character/StatusCodes.h"
#include "opensave/Messages.h"
#include "opensave/ProgramNames.h"
#include "tests/support/ContentEditor.h"
#include "tests/support/DataHome.h"
#include "tests/support/FailAtOffset.h"
#include "tests/support/RecordingFrontEnd.h"
#include "tests/support/SaveStateFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace quillmoor::character {
namespace {

using quillmoor::testing::Bytes;
namespace support = quillmoor::testing;

// Where the fields lie, written out here as the save state has them, so that
// the tests check the layout rather than repeat it.
struct NumberAt {
    NumberField field;
    std::uint32_t offset;  // for character index 0
    int width;             // 1 is unsigned, 2 and 4 are signed
};
// Some tests pick rows by position (9 is Evade, 12 Intelligence, 15 Stamina), and the values of
// the open test are computed from the position too, so new rows belong at the end. Several
// two-byte fields start at odd offsets, which is why values are put in byte by byte.
constexpr std::array<NumberAt, 16> kNumbers{{
    {NumberField::HP, 0x7C42, 2},
    {NumberField::MaxHP, 0x7C44, 2},
    {NumberField::PresentHP, 0x7C46, 2},
    {NumberField::MP, 0x7C48, 2},
    {NumberField::MaxMP, 0x7C4A, 2},
    {NumberField::PresentMP, 0x7C4C, 2},
    {NumberField::Level, 0x7C4E, 1},
    {NumberField::Strength, 0x7C4F, 2},
    {NumberField::Constitution, 0x7C55, 2},
    {NumberField::Evade, 0x7C5D, 2},
    {NumberField::Agility, 0x7C61, 2},
    {NumberField::Guts, 0x7C67, 1},
    {NumberField::Intelligence, 0x7C6D, 2},
    {NumberField::Experience, 0x7C9E, 4},
    {NumberField::SkillPoints, 0x7CCC, 2},
    {NumberField::Stamina, 0x7CCE, 2},
}};
constexpr std::uint32_t kStatus = 0x7C16;
constexpr std::uint32_t kName = 0x7CA2;
// Each place takes two bytes, the low part of the item code and then a bank flag. Flag 0 leaves
// the code as it is, flag 1 adds 256, and with the other flags tested here the item is shown as 0.
constexpr std::array<std::uint32_t, 7> kEquipment{0x7C90, 0x7C92, 0x7C94, 0x7C96, 0x7C98, 0x7C9A, 0x7C9C};
constexpr std::uint32_t kFirstTalents = 0x7CCA;
constexpr std::uint32_t kSecondTalents = 0x7CCB;
constexpr std::uint32_t kFol = 0x0E86;
constexpr std::uint32_t kEncounters = 0x0EEE;

// Character records lie 0x100 bytes apart, so the Level of index 7 is at 0x7C4E + 0x700 = 0x834E.
// The index is the order in the file, not the number the user sees: index 0 is reported as
// "Character 5" and index 4 as "Character 1".
constexpr std::uint32_t at(std::uint32_t offsetForIndex0, int c)
{
    return offsetForIndex0 + 0x100u * static_cast<std::uint32_t>(c);
}
// Techniques lie outside the character records, one byte each in rows of 0x20, and k counts from
// 1. Technique 1 of index 3 is at 0x8FF4 + 0x60 = 0x9054, and technique 32 of index 7 is at
// 0x90F3.
constexpr std::uint32_t technique(int c, int k)
{
    return 0x8FF4u + 0x20u * static_cast<std::uint32_t>(c) + static_cast<std::uint32_t>(k - 1);
}

// Which bit of which talent byte each check box shows.
struct TalentBit {
    std::string_view caption;
    bool second;
    std::uint8_t mask;
};
// The first byte is used up by eight talents, but the second has only its two lowest bits here.
// Its bits 7 to 2 belong to no check box and have to survive a save.
constexpr std::array<TalentBit, 10> kTalentBits{{
    {"Love of Animals", false, 0x80},
    {"Pitch Sense", false, 0x40},
    {"Rhythmic Sense", false, 0x20},
    {"Writing Ability", false, 0x10},
    {"Design Sense", false, 0x08},
    {"Manual Dexterity", false, 0x04},
    {"Sense of Taste", false, 0x02},
    {"Originality", false, 0x01},
    {"Blessing of Mana", true, 0x02},
    {"Sixth Sense", true, 0x01},
}};

// Looking the index up by caption keeps the tests independent of the order of kTalents. An unknown
// caption fails the test but does not stop it: the caller goes on with talent 0, so later failures
// may only be a result of this one.
int talentIndex(std::string_view caption)
{
    for (int i = 0; i < kTalentCount; ++i) {
        if (kTalents[static_cast<std::size_t>(i)].caption == caption) return i;
    }
    ADD_FAILURE() << "no talent " << caption;
    return 0;
}

void putBytes(Bytes& bytes, std::uint32_t offset, std::initializer_list<std::uint8_t> values)
{
    for (auto value : values) support::putU8(bytes, offset++, value);
}

// Puts the value in with its lowest byte first. The cast to 32 unsigned bits turns a negative
// value into two's complement, and the width then decides how much of it is kept: -5 becomes
// 0xFFFFFFFB, and a two-byte field gets FB FF.
void putNumber(Bytes& bytes, const NumberAt& number, int c, std::int64_t value)
{
    const auto raw = static_cast<std::uint32_t>(value);
    for (int i = 0; i < number.width; ++i) {
        support::putU8(bytes, at(number.offset, c) + static_cast<std::uint32_t>(i),
                       static_cast<std::uint8_t>(raw >> (8 * i)));
    }
}

// Everything the window would show, one value a line, for comparing records.
std::string describe(const PartyRecord& party)
{
    std::ostringstream out;
    for (int c = 0; c < kCharacterCount; ++c) {
        const auto& ch = party.characters[static_cast<std::size_t>(c)];
        out << c << " name '" << ch.name.shown << "'\n";
        for (const auto& number : ch.numbers) out << c << " number " << number.shown << '\n';
        out << c << " status " << ch.status.shown << '\n';
        for (const auto& item : ch.equipment) out << c << " item " << item.shown << '\n';
        for (int t = 0; t < kTalentCount; ++t) out << c << " talent " << t << ' ' << ch.talent(t) << '\n';
        for (int k = 1; k <= kTechniqueCount; ++k) {
            out << c << " technique " << k << ' ' << ch.technique(k).shown << '\n';
        }
    }
    out << "fol " << party.fol.shown << "\nencounters " << party.encounters.shown << '\n';
    return out.str();
}

// The main editor's model driven through File > Open and File > Save.
struct MainEditor : support::ContentEditor<PartyRecord, PartyContent> {
    MainEditor() : ContentEditor({std::string(opensave::kMainProgramName), opensave::messages::mainSaveSucceeded()}) {}

    // A second name for the record that the base opens into and saves from, so a set made through
    // party is what the next save sees.
    PartyRecord& party = record;
    CharacterRecord& character(int c) { return party.characters[static_cast<std::size_t>(c)]; }
};

// Comparing the list of differing offsets with an empty list makes a failure print where the files
// differ, rather than two whole save states.
void expectSameFile(const Bytes& expected, const std::filesystem::path& path)
{
    EXPECT_EQ(support::differingOffsets(expected, support::readFile(path)), std::vector<std::uint32_t>{});
}

TEST(PartyContent, OpenShowsEveryFieldOfAllEightCharacters)
{
    Bytes bytes = support::randomSaveState(1);

    // A stored character is its ASCII code less 32, so 33 is A, 65 is a and 16 is the digit 0.
    // Zeroes and codes that names cannot hold are skipped wherever they stand and do not end the
    // name: 33, 0, 34 shows as "AB". The fifth row is made of such codes alone and shows as an
    // empty name.
    const std::array<std::array<std::uint8_t, 8>, 8> names{{
        {33, 0, 34, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0},
        {50, 65, 78, 65, 0, 0, 0, 0},
        {1, 16, 31, 33, 58, 65, 90, 2},
        {91, 92, 4, 32, 59, 64, 93, 255},
        {45, 69, 82, 73, 78, 0x7F, 0, 0},
        {0, 33, 0, 34, 0, 35, 0, 36},
        {58, 58, 58, 58, 58, 58, 58, 58},
    }};
    const std::array<std::string, 8> shownNames{"AB", "", "Rana", "!0?AZaz\"", "", "Merin", "ABCD", "ZZZZZZZZ"};
    // Only a byte with exactly one of the four known bits names an ailment. A combination such as
    // 0x03 and an unknown bit such as 0x10 are both shown as Normal.
    const std::array<std::uint8_t, 8> statusBytes{0x00, 0x01, 0x02, 0x04, 0x08, 0x03, 0x10, 0x80};
    const std::array<std::string_view, 8> shownStatus{"Normal", "Death",  "Paralysis", "Stone",
                                                      "Poison", "Normal", "Normal",    "Normal"};
    const std::array<std::uint8_t, 4> bankFlags{0x00, 0x01, 0x02, 0xFF};
    const std::array<std::uint8_t, 8> firstTalents{0x81, 0x00, 0xFF, 0x01, 0x80, 0x55, 0xAA, 0x40};
    const std::array<std::uint8_t, 8> secondTalents{0xFE, 0xFF, 0x03, 0x00, 0x01, 0x02, 0xFC, 0x7D};

    // Every field of a character gets a value of its own, so that two swapped offsets cannot go
    // unnoticed. Two-byte fields step by 100 a row and by 1 a character, with odd characters
    // negative: MaxHP (row 1) of index 3 is -(1000 + 100 + 3) = -1103. The last characters carry
    // the limits of the signed types, and Level runs from 248 to 255 to prove that a single byte
    // is read as unsigned.
    auto numberValue = [](std::size_t i, int c) -> std::int64_t {
        const NumberAt& n = kNumbers[i];
        if (n.field == NumberField::Experience && c == 6) return INT32_MAX;
        if (n.field == NumberField::Experience && c == 7) return INT32_MIN;
        if (n.field == NumberField::HP && c == 7) return -32768;
        if (n.field == NumberField::MaxHP && c == 7) return 32767;
        if (n.width == 1) return n.field == NumberField::Level ? 248 + c : 100 + c;
        const std::int64_t sign = c % 2 == 1 ? -1 : 1;
        return sign * (n.width == 4 ? 1000000 + 1234567 * c : 1000 + 100 * static_cast<std::int64_t>(i) + c);
    };
    // Only 0x01 and 0x81 count as learned. Indexes 0, 1 and 6 have nothing else and so count as
    // having learned all; index 2 misses that by its last technique alone, and index 5, whose
    // bytes are the technique numbers, knows just technique 1.
    auto techniqueValue = [](int c, int k) -> std::uint8_t {
        switch (c) {
        case 0: return 0x01;
        case 1: return k == 7 ? 0x81 : 0x01;
        case 2: return k == 32 ? 0x02 : 0x01;
        case 3: return 0x00;
        case 4: return k % 2 == 1 ? 0x01 : 0x80;
        case 5: return static_cast<std::uint8_t>(k);
        case 6: return 0x81;
        default: return 0xFF;
        }
    };

    for (int c = 0; c < kCharacterCount; ++c) {
        const auto ci = static_cast<std::size_t>(c);
        for (std::size_t k = 0; k < 8; ++k) {
            support::putU8(bytes, at(kName, c) + static_cast<std::uint32_t>(k), names[ci][k]);
        }
        for (std::size_t i = 0; i < kNumbers.size(); ++i) putNumber(bytes, kNumbers[i], c, numberValue(i, c));
        support::putU8(bytes, at(kStatus, c), statusBytes[ci]);
        for (std::size_t p = 0; p < kEquipment.size(); ++p) {
            support::putU8(bytes, at(kEquipment[p], c), static_cast<std::uint8_t>(0x10 + 0x10 * p + ci));
            // Adding the place to the character index shifts the flags along, so over the eight
            // characters each place meets each of the four flags twice.
            support::putU8(bytes, at(kEquipment[p], c) + 1, bankFlags[(ci + p) % 4]);
        }
        support::putU8(bytes, at(kFirstTalents, c), firstTalents[ci]);
        support::putU8(bytes, at(kSecondTalents, c), secondTalents[ci]);
        for (int k = 1; k <= 32; ++k) support::putU8(bytes, technique(c, k), techniqueValue(c, k));
    }
    support::putS32(bytes, kFol, -123456);
    support::putU16(bytes, kEncounters, 0xFFFF);

    support::TemporaryFolder folder;
    MainEditor editor;
    editor.open(folder.write("game.zs1", bytes));

    for (int c = 0; c < kCharacterCount; ++c) {
        SCOPED_TRACE("character index " + std::to_string(c));
        const auto ci = static_cast<std::size_t>(c);
        const CharacterRecord& ch = editor.character(c);
        EXPECT_EQ(ch.name.shown, shownNames[ci]);
        for (std::size_t i = 0; i < kNumbers.size(); ++i) {
            EXPECT_EQ(ch.number(kNumbers[i].field).shown, std::to_string(numberValue(i, c))) << "number " << i;
        }
        EXPECT_EQ(kStatusNames[static_cast<std::size_t>(ch.status.shown)], shownStatus[ci]);
        for (std::size_t p = 0; p < kEquipment.size(); ++p) {
            const int code = 0x10 + 0x10 * static_cast<int>(p) + c;
            const std::uint8_t flag = bankFlags[(ci + p) % 4];
            // Index 1 with place 0, for example, has code 0x11 and flag 0x01 and must show 17 +
            // 256 = 273. Flags 0x02 and 0xFF both give 0.
            const int expected = flag == 0 ? code : flag == 1 ? code + 256 : 0;
            EXPECT_EQ(ch.equipment[p].shown, expected) << "place " << p;
        }
        for (const auto& bit : kTalentBits) {
            const std::uint8_t byte = bit.second ? secondTalents[ci] : firstTalents[ci];
            EXPECT_EQ(ch.talent(talentIndex(bit.caption)), (byte & bit.mask) != 0) << bit.caption;
        }
        for (int k = 1; k <= 32; ++k) {
            const auto byte = techniqueValue(c, k);
            EXPECT_EQ(ch.technique(k).shown, byte == 0x01 || byte == 0x81) << "technique " << k;
        }
        EXPECT_EQ(ch.allTechniquesLearned(), c == 0 || c == 1 || c == 6);
    }
    EXPECT_EQ(editor.party.fol.shown, "-123456");
    EXPECT_EQ(editor.party.encounters.shown, "65535");
}

TEST(PartyContent, ASecondOpenReplacesEveryFieldOfTheFirst)
{
    support::TemporaryFolder folder;
    const auto first = folder.write("first.zs1", support::randomSaveState(2));
    const auto second = folder.write("second.zs1", support::randomSaveState(3));

    MainEditor both;
    both.open(first);
    // The text has to be taken now, because the second open overwrites the same record in place.
    const std::string afterFirst = describe(both.party);
    both.ui.clear();
    both.open(second);

    MainEditor fresh;
    fresh.open(second);
    EXPECT_EQ(describe(both.party), describe(fresh.party));
    // Guards the comparison above: if both files showed the same values, leftovers of the first
    // could not be noticed.
    EXPECT_NE(describe(both.party), afterFirst);
}

// Bytes the window cannot show exactly, which a save without changes keeps.
Bytes oddSaveState()
{
    Bytes bytes = support::randomSaveState(4);
    // Shown as "AB!". Writing that text back from the left would move the characters together and
    // lose 0x7F and 0x5D, so an untouched name has to keep its stored bytes.
    putBytes(bytes, at(kName, 0), {33, 0, 34, 0x7F, 0, 0x5D, 0, 1});  // gaps, and a character after them
    putBytes(bytes, at(kName, 1), {0, 0, 0, 0, 0, 0, 0, 0});
    support::putU8(bytes, at(kStatus, 1), 0x03);
    support::putU8(bytes, at(kStatus, 2), 0x80);
    putBytes(bytes, at(kEquipment[0], 3), {0x25, 0x02});
    putBytes(bytes, at(kEquipment[6], 4), {0x7F, 0xFF});
    support::putU8(bytes, at(kSecondTalents, 5), 0xFF);
    support::putU8(bytes, at(kSecondTalents, 6), 0xFC);
    // These two show as learned and not learned, yet neither is the plain 0x01 or 0x00 that
    // setting the technique would store. Writing the shown state back would change both bytes.
    support::putU8(bytes, technique(7, 1), 0x81);
    support::putU8(bytes, technique(7, 2), 0x02);
    support::putU16(bytes, kEncounters, 0xFFFF);
    support::putS32(bytes, kFol, -1);
    return bytes;
}

TEST(PartyContent, ASaveWithoutChangesLeavesEveryByteAsItWas)
{
    support::TemporaryFolder folder;
    const Bytes bytes = oddSaveState();
    const auto path = folder.write("game.zs1", bytes);
    MainEditor editor;
    editor.open(path);

    EXPECT_EQ(editor.save(), opensave::SaveResult::Saved);
    expectSameFile(bytes, path);
    // The second save checks that the first one left the stored bytes in the record, and did not
    // replace them with what the window shows.
    EXPECT_EQ(editor.save(), opensave::SaveResult::Saved);
    expectSameFile(bytes, path);
    EXPECT_EQ(editor.character(1).name.shown, "");  // an empty name is not filled with "0"
}

// Every byte the main editor owns, from the layout as the save state has it.
std::vector<std::uint32_t> ownedOffsets()
{
    // A character owns 8 name bytes, 32 number bytes, 1 for the status, 14 for equipment, 2 for
    // talents and 32 for techniques, 89 in all. Eight characters and the 6 party bytes make 718
    // offsets.
    std::vector<std::uint32_t> offsets;
    auto add = [&](std::uint32_t first, int count) {
        for (int i = 0; i < count; ++i) offsets.push_back(first + static_cast<std::uint32_t>(i));
    };
    for (int c = 0; c < kCharacterCount; ++c) {
        add(at(kName, c), 8);
        for (const auto& n : kNumbers) add(at(n.offset, c), n.width);
        add(at(kStatus, c), 1);
        for (auto place : kEquipment) add(at(place, c), 2);
        add(at(kFirstTalents, c), 1);
        add(at(kSecondTalents, c), 1);
        add(technique(c, 1), 32);
    }
    add(kFol, 4);
    add(kEncounters, 2);
    return offsets;
}

TEST(PartyContent, ASaveWritesBackEveryFieldItReadAndNoOtherByte)
{
    // The file changes under the editor between the open and the save: the
    // save puts back every value the window holds and leaves the rest.
    const Bytes opened = oddSaveState();
    // Other contents in nearly every byte make both mistakes visible: an owned field that is not
    // written back keeps the newer value, and a byte written outside the owned ones loses it.
    const Bytes changedMeanwhile = support::randomSaveState(11);
    support::TemporaryFolder folder;
    const auto path = folder.write("game.zs1", opened);
    MainEditor editor;
    editor.open(path);
    support::writeFile(path, changedMeanwhile);

    EXPECT_EQ(editor.save(), opensave::SaveResult::Saved);
    Bytes expected = changedMeanwhile;
    for (auto offset : ownedOffsets()) expected[offset] = opened[offset];
    expectSameFile(expected, path);
}

TEST(PartyContent, ASaveWritesExactlyTheChangedFields)
{
    // The starting bytes are fixed where the result depends on them: talent bytes with
    // neighbouring bits set, a technique stored as 0x81, and names with gaps and odd codes.
    // Everything else stays random, so a stray write is likely to show.
    Bytes before = support::randomSaveState(5);
    support::putU16(before, at(0x7C42, 0), 5);       // HP
    support::putU16(before, at(0x7C4F, 0), 0x1234);  // Strength
    support::putU8(before, at(0x7C4E, 7), 0x10);     // Level
    support::putU16(before, at(0x7C4F, 3), 1);       // Strength
    support::putS32(before, at(0x7C9E, 5), 0);       // Experience
    support::putU8(before, at(kStatus, 2), 0x03);
    putBytes(before, at(kEquipment[1], 2), {0x00, 0x00});  // Body
    putBytes(before, at(kEquipment[0], 7), {0x05, 0x02});  // Weapon, shown as 0
    support::putU8(before, at(kFirstTalents, 1), 0x01);
    support::putU8(before, at(kSecondTalents, 6), 0xFD);
    support::putU8(before, at(kSecondTalents, 4), 0xA6);
    for (int k = 1; k <= 32; ++k) support::putU8(before, technique(3, k), k == 5 ? 0x81 : k == 9 ? 0x01 : 0x00);
    support::putU8(before, technique(7, 32), 0x81);
    putBytes(before, at(kName, 4), {33, 0, 34, 0x7F, 0, 0, 0, 0x40});
    putBytes(before, at(kName, 5), {45, 69, 82, 73, 78, 0x7F, 0, 0});
    support::putU16(before, kEncounters, 10000);

    support::TemporaryFolder folder;
    const auto path = folder.write("game.zs1", before);
    MainEditor editor;
    editor.open(path);

    editor.character(0).setNumber(NumberField::HP, "-2");
    // An empty number is stored as 0, and after the save the field shows "0". An empty name is
    // different: it is stored as eight zeroes and still shows as empty.
    editor.character(0).setNumber(NumberField::Strength, "");
    editor.character(7).setNumber(NumberField::Level, "255");
    editor.character(3).setNumber(NumberField::Strength, "4660");
    editor.character(5).setNumber(NumberField::Experience, "1000000");
    editor.character(2).setStatus(3);  // Stone
    editor.character(2).setItem(EquipmentPlace::Body, 300);
    editor.character(7).setItem(EquipmentPlace::Weapon, 511);
    editor.character(1).setTalent(talentIndex("Pitch Sense"), true);
    editor.character(6).setTalent(talentIndex("Blessing of Mana"), true);
    editor.character(4).setTalent(talentIndex("Blessing of Mana"), false);
    for (int k = 1; k <= 32; ++k) editor.character(3).setTechnique(k, true);  // Check All
    editor.character(7).setTechnique(32, false);
    editor.character(4).setName("Zed");
    editor.character(5).setName("");
    editor.party.setFol("-1");
    editor.party.setEncounters("65535");

    EXPECT_EQ(editor.save(), opensave::SaveResult::Saved);
    // The one question is the save question itself, so none of these edits was turned down, the
    // limits 255, 511 and 65535 included.
    EXPECT_EQ(editor.ui.questions.size(), 1u);

    Bytes expected = before;
    putBytes(expected, 0x7C42, {0xFE, 0xFF});
    putBytes(expected, 0x7C4F, {0x00, 0x00});
    putBytes(expected, 0x834E, {0xFF});
    putBytes(expected, 0x7F4F, {0x34, 0x12});
    putBytes(expected, 0x819E, {0x40, 0x42, 0x0F, 0x00});
    // The status is set by its index in the list but stored as a bit: index 3, Stone, becomes
    // 0x04.
    putBytes(expected, 0x7E16, {0x04});
    // Item 300 is 256 + 44, so the code byte is 0x2C and the bank flag 1.
    putBytes(expected, 0x7E92, {0x2C, 0x01});
    putBytes(expected, 0x8390, {0xFF, 0x01});
    // Setting a talent changes its own bit only: 0x01 with 0x40 added is 0x41. In the same way
    // 0xA6 without 0x02 is 0xA4 below.
    putBytes(expected, 0x7DCA, {0x41});
    putBytes(expected, 0x82CB, {0xFF});  // bits 7 to 2 kept
    putBytes(expected, 0x80CB, {0xA4});
    for (std::uint32_t o = 0x9054; o <= 0x9073; ++o) expected[o] = 0x01;
    expected[0x9058] = 0x81;  // technique 5 was learned already: unchanged, kept
    // Clearing a learned technique stores a plain 0x00, so the high bit of the 0x81 goes as well.
    // That differs from talents, where the other bits stay.
    putBytes(expected, 0x90F3, {0x00});
    // A changed name is packed from the first slot and the remaining slots are filled with zeroes,
    // so the old codes 0x7F and 0x40 are gone.
    putBytes(expected, 0x80A2, {58, 69, 68, 0, 0, 0, 0, 0});
    putBytes(expected, 0x81A2, {0, 0, 0, 0, 0, 0, 0, 0});
    putBytes(expected, 0x0E86, {0xFF, 0xFF, 0xFF, 0xFF});
    putBytes(expected, 0x0EEE, {0xFF, 0xFF});
    expectSameFile(expected, path);

    EXPECT_EQ(editor.character(0).number(NumberField::Strength).shown, "0");
    EXPECT_EQ(editor.character(5).name.shown, "");

    // Opened again, the file shows what was saved.
    MainEditor reopened;
    reopened.open(path);
    EXPECT_EQ(describe(reopened.party), describe(editor.party));
}

TEST(PartyContent, AShortFileShowsZeroesPastItsEndAndASaveNeverGrowsIt)
{
    // The file ends where the last character's techniques would begin.
    Bytes bytes = support::randomSaveState(19, technique(7, 1));
    support::TemporaryFolder folder;
    const auto path = folder.write("short.zs1", bytes);
    MainEditor editor;
    editor.open(path);
    for (int k = 1; k <= 32; ++k) EXPECT_FALSE(editor.character(7).technique(k).shown) << k;

    // Unchanged values past the end are not the file's and are not written
    // back; a changed one cannot be stored without growing the file, so only
    // its write fails.
    editor.character(7).setTechnique(1, true);
    // There are more answers than needed, so that if untouched techniques were written too, the
    // extra questions would show in the count below and not run out of answers.
    EXPECT_EQ(editor.save(std::deque<bool>(32, true)), opensave::SaveResult::Saved);
    EXPECT_EQ(editor.ui.questions.size(), 2u);  // the save question, then the changed technique
    EXPECT_EQ(support::readFile(path), bytes);
}

TEST(PartyContent, ValuesTheWindowClampsAfterTheOpenAreWrittenAsTheMaximum)
{
    Bytes before = support::randomSaveState(6);
    // Brings the one- and two-byte numbers to values that need no clamping, so that just the three
    // set below put the clamp to the test.
    for (int c = 0; c < kCharacterCount; ++c) {
        for (const auto& n : kNumbers) {
            if (n.width == 2) putNumber(before, n, c, 500);
            if (n.width == 1) putNumber(before, n, c, 200);
        }
    }
    putNumber(before, kNumbers[15], 0, 1200);  // Stamina
    putNumber(before, kNumbers[9], 2, 2000);   // Evade
    putNumber(before, kNumbers[12], 7, -5);    // Intelligence: negative values stay

    support::TemporaryFolder folder;
    const auto path = folder.write("game.zs1", before);
    MainEditor editor;
    editor.open(path);
    // What the window's clamps do to the values the open put into the fields.
    for (auto& ch : editor.party.characters) {
        for (const auto& n : kNumbers) {
            const auto& rule = ruleOf(n.field);
            if (!rule.clampMaximum) continue;
            // A negative text gets no replacement, so Intelligence keeps -5, while "1200" and
            // "2000" both become "1000", stored as E8 03. Setting only on a replacement leaves the
            // other fields unchanged.
            if (auto clamped = clampToMaximum(ch.number(n.field).shown, *rule.clampMaximum)) {
                ch.setNumber(n.field, *clamped);
            }
        }
    }
    EXPECT_EQ(editor.save(), opensave::SaveResult::Saved);

    Bytes expected = before;
    putBytes(expected, 0x7CCE, {0xE8, 0x03});
    putBytes(expected, 0x7E5D, {0xE8, 0x03});
    expectSameFile(expected, path);
}

TEST(PartyContent, ValuesThatCannotBeWrittenAskAndKeepTheirBytes)
{
    const Bytes before = support::randomSaveState(7);
    support::TemporaryFolder folder;
    const auto path = folder.write("game.zs1", before);
    MainEditor editor;
    editor.open(path);

    editor.character(0).setNumber(NumberField::HP, "40000");
    editor.character(1).setNumber(NumberField::Level, "256");
    editor.character(2).setNumber(NumberField::Experience, "3000000000");
    editor.character(3).setNumber(NumberField::Stamina, "12a");  // pasted text that is no number
    editor.character(4).setNumber(NumberField::Guts, "-1");
    editor.party.setFol("-2147483649");
    editor.party.setEncounters("65536");
    editor.character(5).setName("A\tB");                                           // a character the name cannot hold
    editor.character(6).setItem(EquipmentPlace::Head, catalogue::kItemCodeCount);  // one past the last code

    // Nine answers serve ten questions: the list covers the failed values only, not the save
    // question that comes first. Each true skips one value and lets the save go on, which is why
    // the result is still Saved.
    EXPECT_EQ(editor.save({true, true, true, true, true, true, true, true, true}), opensave::SaveResult::Saved);
    EXPECT_EQ(editor.ui.questions.size(), 10u);
    for (std::size_t i = 1; i < editor.ui.questions.size(); ++i) {
        EXPECT_EQ(editor.ui.questions[i], opensave::messages::saveErrorQuestion());
    }
    // Each question names the value and why; the save ends by naming them, never with success.
    EXPECT_EQ(editor.ui.details[1], "Character 5, HP: out of the range the file can hold");
    EXPECT_EQ(editor.ui.details[4], "Character 8, Stamina: not a whole number");
    EXPECT_EQ(editor.ui.details[6], "Character 2, Name: a character names cannot hold");
    EXPECT_EQ(editor.ui.details[7], "Character 3, Head: not an item of the list");
    EXPECT_EQ(editor.ui.messages,
              std::vector<opensave::Message>{opensave::messages::saveFinishedWithFailures(
                  {"Character 5, HP", "Character 6, Level", "Character 7, Experience", "Character 8, Stamina",
                   "Character 1, Guts", "Character 2, Name", "Character 3, Head", "Fol", "Encounters"})});

    // Only the name's good characters and its fill were written.
    Bytes expected = before;
    // The tab fails in slot 1 alone, so 0x81A3 keeps its old byte. A and B go into slots 0 and 2,
    // and the zeroes fill slots 3 to 7.
    support::putU8(expected, 0x81A2, 33);
    putBytes(expected, 0x81A4, {34, 0, 0, 0, 0, 0});
    expectSameFile(expected, path);
}

// The unsaved-edits state: set by a set that changes a value, cleared by an
// open and by a save that wrote everything.
TEST(PartyContent, AnyChangedFollowsSetsOpensAndSaves)
{
    support::TemporaryFolder folder;
    const auto path = folder.write("game.zs1", support::randomSaveState(9));
    MainEditor editor;
    editor.open(path);
    EXPECT_FALSE(editor.party.anyChanged());

    auto& hp = editor.character(2).number(NumberField::HP);
    // By default a set compares the new text with the shown one and ignores a repeat.
    // SetMode::Always marks the field as changed even when the text is the same.
    editor.character(2).setNumber(NumberField::HP, hp.shown);  // the same text: no change
    EXPECT_FALSE(editor.party.anyChanged());
    editor.character(2).setNumber(NumberField::HP, hp.shown, opensave::SetMode::Always);  // an explicit choice
    EXPECT_TRUE(editor.party.anyChanged());
    EXPECT_EQ(editor.save(), opensave::SaveResult::Saved);
    EXPECT_FALSE(editor.party.anyChanged());

    // Each way to set a value marks the party changed.
    const std::vector<std::pair<const char*, std::function<void(PartyRecord&)>>> sets{
        {"name", [](PartyRecord& p) { p.character(0).setName("Q"); }},
        {"number", [](PartyRecord& p) { p.character(1).setNumber(NumberField::Level, "77"); }},
        {"status", [](PartyRecord& p) { p.character(2).setStatus((p.character(2).status.shown + 1) % 5); }},
        {"item",
         [](PartyRecord& p) {
             const int code = p.character(3).item(EquipmentPlace::Legs).shown;
             p.character(3).setItem(EquipmentPlace::Legs, (code + 1) % catalogue::kItemCodeCount);
         }},
        {"talent", [](PartyRecord& p) { p.character(4).setTalent(9, !p.character(4).talent(9)); }},
        {"technique", [](PartyRecord& p) { p.character(5).setTechnique(7, !p.character(5).technique(7).shown); }},
        {"fol", [](PartyRecord& p) { p.setFol("1"); }},
        {"encounters", [](PartyRecord& p) { p.setEncounters("2"); }},
    };
    for (const auto& [what, set] : sets) {
        editor.ui.clear();
        // Opening again clears the mark left by the previous entry; without it, a setter that
        // marks nothing would pass on the strength of the one before.
        editor.open(path);
        ASSERT_FALSE(editor.party.anyChanged()) << what;
        set(editor.party);
        EXPECT_TRUE(editor.party.anyChanged()) << what;
    }

    // A save that skipped a failed write leaves the edits unsaved; an open clears them.
    editor.character(0).setNumber(NumberField::HP, "40000");
    EXPECT_EQ(editor.save({true}), opensave::SaveResult::Saved);
    EXPECT_TRUE(editor.party.anyChanged());
    editor.ui.clear();
    editor.open(path);
    EXPECT_FALSE(editor.party.anyChanged());
}

TEST(PartyContent, AFieldThatFailedToReadIsNotWritten)
{
    Bytes before = support::randomSaveState(8);
    support::putU16(before, at(0x7C42, 2), 0x1234);  // HP
    putBytes(before, at(kName, 3), {33, 34, 35, 0, 0, 0, 0, 0x7F});
    support::TemporaryFolder folder;
    const auto path = folder.write("game.zs1", before);

    MainEditor editor;
    // The two faults hit the HP of index 2 and the second name slot of index 3. Answering true to
    // both questions carries the open on past them.
    support::FailAtOffset faults(storage::FileOperation::Read, {at(0x7C42, 2), at(kName, 3) + 1});
    editor.workflow.setFaultInjector(&faults);
    editor.ui.answers = {true, true};
    ASSERT_EQ(editor.workflow.openSaveState(path).result, opensave::OpenResult::Loaded);
    EXPECT_EQ(editor.ui.questions.size(), 2u);
    EXPECT_EQ(editor.character(2).number(NumberField::HP).shown, "0");
    // The slot that could not be read is left out of the shown name, so A and C close up.
    EXPECT_EQ(editor.character(3).name.shown, "AC");

    editor.workflow.setFaultInjector(nullptr);
    // The record shows HP 0 where the file holds 0x1234. A save that wrote each shown value would
    // destroy it, so a field counts as the file's own only after it has been read.
    EXPECT_EQ(editor.save(), opensave::SaveResult::Saved);
    expectSameFile(before, path);
}

TEST(PartyContent, AfterAnOpenStoppedPartwayOnlyFieldsOfTheNewFileAreWritten)
{
    support::TemporaryFolder folder;
    const auto first = folder.write("first.zs1", support::randomSaveState(9));
    const Bytes secondBytes = support::randomSaveState(10);
    const auto second = folder.write("second.zs1", secondBytes);

    MainEditor editor;
    editor.open(first);
    // The name of index 4 is where reading breaks off, and the answer false stops the open there.
    // By then indexes 0 to 3 hold values of the second file.
    support::FailAtOffset stop(storage::FileOperation::Read, at(kName, 4));
    editor.workflow.setFaultInjector(&stop);
    editor.ui.answers = {false};
    ASSERT_EQ(editor.workflow.openSaveState(second).result, opensave::OpenResult::Stopped);
    editor.workflow.setFaultInjector(nullptr);
    // The target has already moved to the second file although half the record still belongs to
    // the first. A save that wrote the whole record would therefore mix the two files.
    ASSERT_EQ(editor.workflow.saveTarget(), second);

    // Characters 4 to 7 and the party values still show the first file.
    editor.character(0).setNumber(NumberField::HP, "77");
    EXPECT_EQ(editor.save(), opensave::SaveResult::Saved);

    Bytes expected = secondBytes;
    putBytes(expected, 0x7C42, {77, 0});
    expectSameFile(expected, second);
}

TEST(PartyContent, TheChangedOnDiskQuestionShowsEachValueInTheFileAndHere)
{
    Bytes bytes = support::randomSaveState(3);
    support::putU16(bytes, 0x7C42, 500);
    // Fol is four bytes wide and is put in as two halves, the low one first, so 1000 and 0
    // together read as 1000.
    support::putU16(bytes, kFolOffset, 1000);
    support::putU16(bytes, kFolOffset + 2, 0);
    support::TemporaryFolder folder;
    support::ScopedDataHome home(folder.file("data"));
    const auto path = folder.write("game.zs1", bytes);
    MainEditor editor;
    editor.workflow.setSafeSaving(true);
    editor.open(path);
    editor.character(0).setNumber(NumberField::HP, "120");

    // The emulator saves the state meanwhile: a new HP and a new Fol.
    Bytes newer = bytes;
    support::putU16(newer, 0x7C42, 342);
    support::putU16(newer, kFolOffset, 2500);
    support::writeFile(path, newer);

    // The answer false goes to the question about the changed file, and the save then leaves the
    // newer contents alone.
    EXPECT_EQ(editor.save({false}), opensave::SaveResult::ChangedOnDisk);
    ASSERT_EQ(editor.ui.questions.size(), 2u);
    const std::string& text = editor.ui.questions[1].text;
    // The line breaks at both ends make each search match a whole line. Fol is listed although it
    // was not edited here, because its value in the file no longer matches the one that was
    // opened.
    EXPECT_NE(text.find("\nCharacter 5, HP: 342 in the file, 120 here\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nFol: 2500 in the file, 1000 here\n"), std::string::npos) << text;
    expectSameFile(newer, path);
}

}  // namespace
}  // namespace quillmoor::character
