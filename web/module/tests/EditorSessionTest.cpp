#include "web/module/EditorSession.h"

#include "character/CharacterLayout.h"
#include "items/InventoryLayout.h"
#include "savestate/Messages.h"
#include "tests/support/SaveStateFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmoor::web {
namespace {

using character::NumberField;
using testing::Bytes;

std::string numberKey(int c, NumberField field)
{
    return "c" + std::to_string(c) + ".number." + std::to_string(static_cast<int>(field));
}

FieldKey key(const std::string& name) { return *FieldKey::parse(name); }

Bytes stateWithStamina(std::int16_t stamina)
{
    Bytes bytes = testing::realisticSaveState();
    testing::putU16(bytes, character::numberOffset(NumberField::Stamina, 2), static_cast<std::uint16_t>(stamina));
    return bytes;
}

TEST(EditorSession, FieldNamesParseOnlyWithinTheirRanges)
{
    for (const char* good : {"fol", "encounters", "c0.name", "c7.number.15", "c3.status", "c3.equipment.6",
                             "c3.talent.9", "c3.technique.1", "c3.technique.32", "slot.1.item", "slot.512.quantity"}) {
        EXPECT_TRUE(FieldKey::parse(good)) << good;
    }
    for (const char* bad : {"", "c8.name", "c-1.name", "c0.number.16", "c0.technique.0", "c0.technique.33",
                            "c0.talent.10", "slot.0.item", "slot.513.item", "slot.1.price", "c0", "c0.name.1", "Fol"}) {
        EXPECT_FALSE(FieldKey::parse(bad)) << bad;
    }
}

TEST(EditorSession, AnOpenClampsAsTheWindowsDoAndTheChangedListNamesIt)
{
    EditorSession session;
    const OpenReport report = session.open(stateWithStamina(1200), "game.zst");
    ASSERT_EQ(report.result, savestate::OpenResult::Loaded);
    EXPECT_EQ(report.caption, "Quillmoor Save State Editor - game.zst");
    EXPECT_EQ(report.messages, std::vector{savestate::messages::openSucceeded()});
    EXPECT_EQ(report.beeps, 1);
    EXPECT_EQ(session.text(key(numberKey(2, NumberField::Stamina))), "1000");

    const auto changes = session.changes();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_NE(changes[0].label.find("Stamina"), std::string::npos) << changes[0].label;
    EXPECT_NE(changes[0].before.find("stored 1200"), std::string::npos) << changes[0].before;
    EXPECT_EQ(changes[0].after, "1000");
}

TEST(EditorSession, TextChangesMeetTheFieldsRulesAndClamps)
{
    EditorSession session;
    ASSERT_EQ(session.open(testing::realisticSaveState(), "game.zst").result, savestate::OpenResult::Loaded);
    const FieldKey level = key(numberKey(0, NumberField::Level));
    EXPECT_EQ(session.insert(level, U"12a", 0, false).inserted, U"12");
    EXPECT_TRUE(session.insert(level, U"12a", 0, false).beep);
    EXPECT_EQ(session.insert(level, U"9", 3, false).inserted, U"") << "a fourth digit";
    EXPECT_EQ(session.setText(level, "300").text, "255");
    EXPECT_EQ(session.setText(key("encounters"), "99999").text, "65535");
    EXPECT_EQ(session.setText(key("slot.4.quantity"), "25").text, "20");
    EXPECT_EQ(session.insert(key("slot.4.quantity"), U"1-", 0, true).inserted, U"");
    EXPECT_EQ(session.insert(key("c1.name"), U"A b", 0, false).inserted, U"Ab");
    EXPECT_TRUE(session.unsaved());

    session.checkAll(3);
    EXPECT_EQ(session.checkAllCaption(3), "Uncheck All");
    session.setChecked(key("c3.technique.7"), false);
    EXPECT_EQ(session.checkAllCaption(3), "Check All");
    session.checkAll(3);
    EXPECT_TRUE(session.checked(key("c3.technique.7")));
}

TEST(EditorSession, ASaveStopsAtAQuestionWithoutAnAnswerAndWritesOnlyAfterYes)
{
    EditorSession session;
    const Bytes opened = testing::realisticSaveState();
    ASSERT_EQ(session.open(opened, "game.zst").result, savestate::OpenResult::Loaded);
    session.setIndex(key("slot.1.item"), 300);

    const SaveReport asked = session.save({});
    EXPECT_TRUE(asked.unanswered);
    EXPECT_EQ(asked.result, savestate::SaveResult::Declined);
    EXPECT_EQ(asked.questions, std::vector{savestate::messages::saveQuestion()});
    EXPECT_TRUE(asked.bytes.empty());

    const SaveReport saved = session.save({true});
    ASSERT_EQ(saved.result, savestate::SaveResult::Saved);
    EXPECT_FALSE(saved.unanswered);
    const auto differ = testing::differingOffsets(opened, saved.bytes);
    EXPECT_EQ(differ, (std::vector<std::uint32_t>{items::itemByteOffset(1), items::quantityByteOffset(1)}));
    EXPECT_FALSE(session.unsaved());
}

TEST(EditorSession, AFileChangedWhereTheSaveWritesAsksBeforeWriting)
{
    EditorSession session;
    const Bytes opened = testing::realisticSaveState();
    ASSERT_EQ(session.open(opened, "game.zst").result, savestate::OpenResult::Loaded);
    session.setIndex(key("slot.1.item"), 300);

    Bytes onDisk = opened;
    onDisk[items::itemByteOffset(1)] = 0x22;  // the emulator wrote the slot meanwhile
    onDisk[100] = 0x7F;                       // and a byte no editor owns
    session.replaceFile(onDisk);

    const SaveReport refused = session.save({true});
    EXPECT_TRUE(refused.unanswered);
    ASSERT_EQ(refused.questions.size(), 2u);
    EXPECT_EQ(refused.questions[1].title, "File Changed");
    EXPECT_NE(refused.questions[1].text.find("Slot 1 item"), std::string::npos) << refused.questions[1].text;

    const SaveReport saved = session.save({true, true});
    ASSERT_EQ(saved.result, savestate::SaveResult::Saved);
    EXPECT_EQ(saved.bytes[100], 0x7F) << "the other program's byte stays";
    EXPECT_EQ(testing::differingOffsets(onDisk, saved.bytes),
              (std::vector<std::uint32_t>{items::itemByteOffset(1), items::quantityByteOffset(1)}));
}

TEST(EditorSession, AFileThatIsNotASaveStateLeavesNothingOpen)
{
    EditorSession session;
    const OpenReport report = session.open(Bytes{'h', 'e', 'l', 'l', 'o'}, "notes.txt");
    EXPECT_EQ(report.result, savestate::OpenResult::NotASaveState);
    EXPECT_EQ(report.messages, std::vector{savestate::messages::notASaveState("notes.txt")});
    EXPECT_FALSE(session.isOpen());
    EXPECT_TRUE(session.changes().empty());
    EXPECT_EQ(session.save({true}).result, savestate::SaveResult::NoSaveTarget);
}

TEST(EditorSession, RandomMemoryIsDeclinedWithTheQuestionAndTheFileOpenBeforeStaysOpen)
{
    EditorSession session;
    ASSERT_EQ(session.open(stateWithStamina(900), "game.zst").result, savestate::OpenResult::Loaded);
    session.setText(key(numberKey(2, NumberField::Stamina)), "950");

    const Bytes other = testing::randomSaveState(3);
    const OpenReport declined = session.open(other, "other.zst");
    EXPECT_EQ(declined.result, savestate::OpenResult::Declined);
    ASSERT_TRUE(declined.question.has_value());
    EXPECT_EQ(declined.question->title, "Another Game's Save State?");
    EXPECT_TRUE(declined.question->text.starts_with("The file, other.zst holds ")) << declined.question->text;
    EXPECT_EQ(session.text(key(numberKey(2, NumberField::Stamina))), "950") << "the edit is still there";
    const SaveReport saved = session.save({true});
    EXPECT_EQ(saved.result, savestate::SaveResult::Saved) << "and saves into the file open before";

    const OpenReport anyway = session.open(other, "other.zst", false);
    EXPECT_EQ(anyway.result, savestate::OpenResult::Loaded);
    EXPECT_FALSE(anyway.question.has_value());
}

}  // namespace
}  // namespace quillmoor::web
