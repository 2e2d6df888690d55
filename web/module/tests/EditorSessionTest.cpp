/*
 * Drives EditorSession as the page would: open bytes, edit fields by key, perhaps replace the
 * file, then save with a list of answers. The states are built in memory, and results are checked
 * through the reports, the shown fields and the offsets at which two files differ. Every save
 * starts its questions over, so a second try passes the earlier answers again with one more at the
 * end. The helpers build states with chosen values, or open a saved file in a fresh session to
 * read it back.
 */
#include "web/module/EditorSession.h"

#include "character/CharacterLayout.h"
#include "character/Techniques.h"
#include "formats/tests/EmulatorFiles.h"
#include "items/InventoryLayout.h"
#include "opensave/Messages.h"
#include "storage/WorkMemory.h"
#include "tests/support/SaveStateFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quillmoor::web {
namespace {

using character::NumberField;
using testing::Bytes;

// The name has to be one that parseFieldKey accepts, because the result is dereferenced directly.
state::FieldId key(const std::string& name) { return *state::parseFieldKey(name); }

// Writes to character index 2, the one that the key "character.2.Stamina" names. The cast keeps
// the bit pattern of a signed value for the unsigned 16-bit write.
Bytes stateWithStamina(std::int16_t stamina)
{
    Bytes bytes = testing::realisticSaveState();
    testing::putU16(bytes, character::numberOffset(NumberField::Stamina, 2), static_cast<std::uint16_t>(stamina));
    return bytes;
}

TEST(EditorSession, AnOpenClampsAsTheWindowsDoAndTheChangedListNamesIt)
{
    EditorSession session;
    const OpenReport report = session.open(stateWithStamina(1200), "game.zst");
    ASSERT_EQ(report.result, opensave::OpenResult::Loaded);
    EXPECT_EQ(report.caption, "Quillmoor Save State Editor - game.zst");
    EXPECT_EQ(report.messages, std::vector{opensave::messages::openSucceeded()});
    // One beep means that only the planted Stamina was clamped: the open retypes every number
    // field, Encounters and every quantity, so another value out of range in the fixture would
    // raise the count.
    EXPECT_EQ(report.beeps, 1);
    EXPECT_EQ(session.text(key("character.2.Stamina")), "1000");

    // Nothing was typed, yet the list has an entry: it compares the values as stored in the file
    // with what a save would write now, and the clamp turned 1200 into 1000.
    const auto changes = session.changes();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_NE(changes[0].label.find("Stamina"), std::string::npos) << changes[0].label;
    EXPECT_NE(changes[0].before.find("stored 1200"), std::string::npos) << changes[0].before;
    EXPECT_EQ(changes[0].after, "1000");
}

TEST(EditorSession, TextChangesMeetTheFieldsRulesAndClamps)
{
    EditorSession session;
    ASSERT_EQ(session.open(testing::realisticSaveState(), "game.zst").result, opensave::OpenResult::Loaded);
    const state::FieldId level = key("character.0.Level");
    // insert() only judges the characters and leaves the field alone, so the same input can be
    // asked about twice. Typed characters are judged one by one: "1" and "2" pass, and "a" is
    // dropped with a beep.
    EXPECT_EQ(session.insert(level, U"12a", 0, false).inserted, U"12");
    EXPECT_TRUE(session.insert(level, U"12a", 0, false).beep);
    // Three characters are kept and the field takes three, so the room left is 0 and even a valid
    // digit is refused.
    EXPECT_EQ(session.insert(level, U"9", 3, false).inserted, U"") << "a fourth digit";
    // setText clamps the whole value, which the length rule cannot do: "300" fits in three digits
    // but exceeds 255. Encounters stops at 65535 and a quantity at 20 in the same way.
    EXPECT_EQ(session.setText(level, "300").text, "255");
    EXPECT_EQ(session.setText(key("party.Encounters"), "99999").text, "65535");
    EXPECT_EQ(session.setText(key("slot.4.quantity"), "25").text, "20");
    // A quantity paste is taken whole or not at all, so the "-" costs the "1" too. A typed name,
    // below, loses only the space.
    EXPECT_EQ(session.insert(key("slot.4.quantity"), U"1-", 0, true).inserted, U"");
    EXPECT_EQ(session.insert(key("character.1.Name"), U"A b", 0, false).inserted, U"Ab");
    EXPECT_TRUE(session.unsaved());

    session.checkAll(3);
    EXPECT_EQ(session.checkAllCaption(3), "Uncheck All");
    // One cleared box is enough to turn the caption back to "Check All". As checkAll() acts on the
    // caption, the next click fills the gap instead of clearing the other boxes.
    session.setChecked(key("character.3.Tech 7"), false);
    EXPECT_EQ(session.checkAllCaption(3), "Check All");
    session.checkAll(3);
    EXPECT_TRUE(session.checked(key("character.3.Tech 7")));
}

TEST(EditorSession, ASaveStopsAtAQuestionWithoutAnAnswerAndWritesOnlyAfterYes)
{
    EditorSession session;
    const Bytes opened = testing::realisticSaveState();
    ASSERT_EQ(session.open(opened, "game.zst").result, opensave::OpenResult::Loaded);
    session.setIndex(key("slot.1.item"), 300);

    // With no answers the first question counts as No, so the save ends as Declined. The report
    // carries file bytes only for a completed save, hence the empty bytes.
    const SaveReport asked = session.save({});
    EXPECT_TRUE(asked.unanswered);
    EXPECT_EQ(asked.result, opensave::SaveResult::Declined);
    EXPECT_EQ(asked.questions, std::vector{opensave::messages::saveQuestion()});
    EXPECT_TRUE(asked.bytes.empty());

    const SaveReport saved = session.save({true});
    ASSERT_EQ(saved.result, opensave::SaveResult::Saved);
    EXPECT_FALSE(saved.unanswered);
    // Setting the item alone alters both bytes of slot 1, item and quantity. The exact list also
    // proves that no other byte of the file moved.
    const auto differ = testing::differingOffsets(opened, saved.bytes);
    EXPECT_EQ(differ, (std::vector<std::uint32_t>{items::itemByteOffset(1), items::quantityByteOffset(1)}));
    EXPECT_FALSE(session.unsaved());
}

TEST(EditorSession, AFileChangedWhereTheSaveWritesAsksBeforeWriting)
{
    EditorSession session;
    const Bytes opened = testing::realisticSaveState();
    ASSERT_EQ(session.open(opened, "game.zst").result, opensave::OpenResult::Loaded);
    session.setIndex(key("slot.1.item"), 300);

    Bytes onDisk = opened;
    onDisk[items::itemByteOffset(1)] = 0x22;  // the emulator wrote the slot meanwhile
    onDisk[100] = 0x7F;                       // and a byte no editor owns
    // Has to come after the open and before the save: it puts the new bytes under the open file's
    // path while the session keeps the values it read earlier.
    session.replaceFile(onDisk);

    // The one answer is used up by the save question. The changed-file question then finds none
    // and counts as Cancel, which leaves two questions in the report and unanswered set.
    const SaveReport refused = session.save({true});
    EXPECT_TRUE(refused.unanswered);
    ASSERT_EQ(refused.questions.size(), 2u);
    EXPECT_EQ(refused.questions[1].title, "File Changed");
    EXPECT_NE(refused.questions[1].text.find("Slot 1 item"), std::string::npos) << refused.questions[1].text;

    // A plain true for the changed-file question means Overwrite. Even so, the save goes onto the
    // file as it is now, so byte 100 keeps its 0x7F, and compared with onDisk only the two slot
    // bytes differ.
    const SaveReport saved = session.save({true, true});
    ASSERT_EQ(saved.result, opensave::SaveResult::Saved);
    EXPECT_EQ(saved.bytes[100], 0x7F) << "the other program's byte stays";
    EXPECT_EQ(testing::differingOffsets(onDisk, saved.bytes),
              (std::vector<std::uint32_t>{items::itemByteOffset(1), items::quantityByteOffset(1)}));
}

// The same party as a RetroArch state (rzip, RASTATE, Snes9x's stream), as
// the emulator writes it anew at every save.
Bytes asRetroArchState(const Bytes& zsnes)
{
    // Cuts the work memory out of the ZSNES file, so both formats hold the same game values. The
    // input must reach at least kWorkMemorySize bytes past the offset.
    const auto wram = zsnes.begin() + storage::kZsnesWorkMemoryOffset;
    const Bytes work(wram, wram + storage::kWorkMemorySize);
    return formats::testing::rzipFile(formats::testing::rastateFile(formats::testing::snes9xStream(work)));
}

// Reads Fol through a separate session, so the value comes from the saved bytes and not from what
// the editing session still holds. The open asks first, so a file that fails the plausibility
// check would not count as Loaded.
std::string folOf(const Bytes& file, const std::string& name)
{
    EditorSession look;
    EXPECT_EQ(look.open(file, name).result, opensave::OpenResult::Loaded);
    return look.text(key("party.Fol"));
}

// The page edited a slot (and perhaps Fol) while the emulator saved 555 Fol:
// each way out of the question, for a file changed in place and for a
// compressed state written anew.
TEST(EditorSession, EachWayOutOfTheChangedFileQuestionWritesWhatItSays)
{
    using opensave::ChangedFileChoice;
    // Save My Changes writes only what was edited here, so an untouched Fol takes the file's 555
    // and an edited one stays 777. Overwrite puts back the page's 123456 although the player never
    // touched Fol. Cancel and Reload write nothing.
    const struct {
        const char* what;
        ChangedFileChoice choice;
        bool folEditedHere;
        const char* folAfter;  // nullptr: nothing written
    } cases[] = {
        {"Save My Changes", ChangedFileChoice::SaveMyChanges, false, "555"},
        {"Save My Changes, Fol edited here too", ChangedFileChoice::SaveMyChanges, true, "777"},
        {"Overwrite", ChangedFileChoice::Overwrite, false, "123456"},
        {"Cancel", ChangedFileChoice::Cancel, false, nullptr},
        {"Reload", ChangedFileChoice::Reload, true, nullptr},
    };
    // Three distinct amounts tell the outcomes apart: 123456 as opened, 555 as the emulator saved
    // it later, and 777 as typed in the page.
    Bytes zsnes = testing::realisticSaveState();
    testing::putS32(zsnes, character::kFolOffset, 123456);
    Bytes zsnesLater = zsnes;
    testing::putS32(zsnesLater, character::kFolOffset, 555);
    const struct {
        const char* name;
        Bytes opened;
        Bytes later;
    } files[] = {
        {"game.zst", zsnes, zsnesLater},
        {"game.state", asRetroArchState(zsnes), asRetroArchState(zsnesLater)},
    };
    for (const auto& file : files) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(file.name) + ": " + c.what);
            EditorSession session;
            ASSERT_EQ(session.open(file.opened, file.name).result, opensave::OpenResult::Loaded);
            // Gives every case one edit that does not clash with the file's change, so there is
            // something to save even where Fol is left alone.
            session.setIndex(key("slot.1.item"), 300);
            if (c.folEditedHere) session.setText(key("party.Fol"), "777");
            session.replaceFile(file.later);

            const SaveReport asked = session.save({true});
            ASSERT_TRUE(asked.unanswered);
            ASSERT_EQ(asked.questions.size(), 2u);
            const opensave::Message& question = asked.questions[1];
            EXPECT_EQ(question.title, "File Changed");
            EXPECT_EQ(question.buttons, opensave::MessageButtons::SaveMineOverwriteReload);
            const std::string here = c.folEditedHere ? "777" : "123456";
            const std::string line = "Fol: 555 in the file, " + here + " here";
            // A value changed on both sides must appear in the form changedHereToo() gives it. One
            // changed only in the file must end right after "here", which the newline checks.
            EXPECT_NE(question.text.find(c.folEditedHere ? opensave::messages::changedHereToo(line) : line + "\n"),
                      std::string::npos)
                << question.text;
            EXPECT_TRUE(asked.bytes.empty());

            // The choice goes in as the other alternative of Answer, so it reaches the workflow as
            // it is, without the Yes or No mapping.
            const SaveReport answered = session.save({true, c.choice});
            EXPECT_FALSE(answered.unanswered);
            EXPECT_EQ(answered.reload, c.choice == ChangedFileChoice::Reload);
            if (c.folAfter == nullptr) {
                // Cancel and Reload share this result; only the reload flag tells the page which
                // of the two was chosen.
                EXPECT_EQ(answered.result, opensave::SaveResult::ChangedOnDisk);
                EXPECT_TRUE(answered.bytes.empty());
                EXPECT_TRUE(session.unsaved()) << "the edits stay for another try";
                continue;
            }
            ASSERT_EQ(answered.result, opensave::SaveResult::Saved);
            EXPECT_EQ(folOf(answered.bytes, file.name), c.folAfter);
            // For Save My Changes without a Fol edit, the session itself has to move from 123456
            // to 555, or a later save would put the old amount back.
            EXPECT_EQ(session.text(key("party.Fol")), c.folAfter) << "the page shows what it wrote";
            EXPECT_EQ(session.index(key("slot.1.item")), 300);
            EXPECT_FALSE(session.unsaved());
        }
    }
}

// When the page reads the file again it cannot tell an emulator's new file
// renamed over the old one from one written in place: either is compared
// as it is now, and only a path that no longer holds a save state the
// editors read is refused, saying what it holds.
TEST(EditorSession, AFileThatIsNoLongerASaveStateIsRefusedBeforeAnythingIsWritten)
{
    // Each text serves as the trace and also as the part of the expected message that says what
    // the file holds, so its wording must match exactly. The first file has the size of a real
    // state, so its content and not its length must get it refused.
    const struct {
        const char* what;
        Bytes now;
    } cases[] = {
        {"a file that is not a save state", Bytes(testing::kRealisticSize, 'x')},
        {"an ares or bsnes save state of serializer version \"v132\" (the editors read bsnes 115 and 115.1)",
         formats::testing::aresState()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditorSession session;
        ASSERT_EQ(session.open(testing::realisticSaveState(), "game.zst").result, opensave::OpenResult::Loaded);
        session.setIndex(key("slot.1.item"), 300);
        session.replaceFile(c.now);
        const SaveReport refused = session.save({true});
        EXPECT_EQ(refused.result, opensave::SaveResult::ChangedOnDisk);
        // Only one answer was given, so this shows that the changed-file question never came up:
        // the file is refused without offering a choice.
        EXPECT_FALSE(refused.unanswered);
        EXPECT_EQ(refused.messages, std::vector{opensave::messages::saveTargetNoLongerASaveState("game.zst", c.what)});
        EXPECT_TRUE(refused.bytes.empty());
    }
}

TEST(EditorSession, AFileThatIsNotASaveStateLeavesNothingOpen)
{
    EditorSession session;
    const OpenReport report = session.open(Bytes{'h', 'e', 'l', 'l', 'o'}, "notes.txt");
    EXPECT_EQ(report.result, opensave::OpenResult::NotASaveState);
    EXPECT_EQ(report.messages, std::vector{opensave::messages::notASaveState("notes.txt")});
    // The session did put the bytes in its store, but isOpen() asks the workflow for a save
    // target, and a refused file gives it none. The empty list and the NoSaveTarget result follow
    // from that.
    EXPECT_FALSE(session.isOpen());
    EXPECT_TRUE(session.changes().empty());
    EXPECT_EQ(session.save({true}).result, opensave::SaveResult::NoSaveTarget);
}

TEST(EditorSession, RandomMemoryIsDeclinedWithTheQuestionAndTheFileOpenBeforeStaysOpen)
{
    EditorSession session;
    ASSERT_EQ(session.open(stateWithStamina(900), "game.zst").result, opensave::OpenResult::Loaded);
    // Leaves an unsaved edit in place, so the declined open below has something it could lose.
    // Both 900 and 950 lie under the limit of 1000 and are not clamped.
    session.setText(key("character.2.Stamina"), "950");

    const Bytes other = testing::randomSaveState(3);
    const OpenReport declined = session.open(other, "other.zst");
    EXPECT_EQ(declined.result, opensave::OpenResult::Declined);
    ASSERT_TRUE(declined.question.has_value());
    EXPECT_EQ(declined.question->title, "Another Game's Save State?");
    EXPECT_TRUE(declined.question->text.starts_with("The file, other.zst holds ")) << declined.question->text;
    EXPECT_EQ(session.text(key("character.2.Stamina")), "950") << "the edit is still there";
    // Works only because the declined open put the previous path and store back; the save looks
    // its file up under that path.
    const SaveReport saved = session.save({true});
    EXPECT_EQ(saved.result, opensave::SaveResult::Saved) << "and saves into the file open before";

    // With askFirst false no plausibility check is set, so the same bytes load without a question,
    // as after the player's Yes.
    const OpenReport anyway = session.open(other, "other.zst", false);
    EXPECT_EQ(anyway.result, opensave::OpenResult::Loaded);
    EXPECT_FALSE(anyway.question.has_value());
}

// Values the fields cannot show as stored: a status byte 0x03, a learned
// technique stored as 0x81, a name with gaps, a slot the editors do not
// recognise, talent bits no box shows.
Bytes stateTheFieldsCannotShow()
{
    Bytes bytes = testing::realisticSaveState();
    testing::putU8(bytes, character::characterOffset(character::kStatusOffset, 4), 0x03);
    testing::putU8(bytes, character::techniqueOffset(4, 6), 0x81);
    // Bytes 0 and 2 of the name are set and byte 1 is left as the fixture has it, which makes the
    // gap.
    const std::uint32_t name = character::characterOffset(character::kNameOffset, 0);
    testing::putU8(bytes, name, 33);
    testing::putU8(bytes, name + 2, 34);
    testing::putU8(bytes, character::characterOffset(character::kSecondTalentByteOffset, 4), 0xFE);
    testing::putU8(bytes, items::itemByteOffset(9), 0x05);
    testing::putU8(bytes, items::quantityByteOffset(9), 50);
    return bytes;
}

TEST(EditorSession, AChangeAndItsUndoAreNoChangeToTheSavedBytes)
{
    struct Edit {
        const char* what;
        std::function<void(EditorSession&)> change;
    };
    // Each edit touches a value that stateTheFieldsCannotShow() planted, so an undo that put back
    // only what the field shows would save a different byte. Status, for example, has to return to
    // the stored 0x03. The two texts of the typed name must also count as a single step.
    const std::vector<Edit> edits{
        {"status", [](EditorSession& s) { s.setIndex(key("character.4.Status"), 2); }},
        {"technique", [](EditorSession& s) { s.setChecked(key("character.4.Tech 6"), false); }},
        {"Check All", [](EditorSession& s) { s.checkAll(4); }},
        {"talent", [](EditorSession& s) { s.setChecked(key("character.4.Sixth Sense"), true); }},
        {"name typed",
         [](EditorSession& s) {
             s.setText(key("character.0.Name"), "A");
             s.setText(key("character.0.Name"), "AX");
         }},
        {"slot item", [](EditorSession& s) { s.setIndex(key("slot.9.item"), 3); }},
        {"slot quantity", [](EditorSession& s) { s.setText(key("slot.9.quantity"), "7"); }},
    };
    const Bytes opened = stateTheFieldsCannotShow();
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.what);
        EditorSession session;
        ASSERT_EQ(session.open(opened, "game.zst").result, opensave::OpenResult::Loaded);
        // The open clamps fields without recording steps. Were a step left here, the "one step"
        // check after the undo would fail for the wrong reason.
        ASSERT_FALSE(session.canUndo());
        edit.change(session);
        ASSERT_TRUE(session.unsaved());
        ASSERT_TRUE(session.undo());
        EXPECT_FALSE(session.canUndo()) << "one step";
        EXPECT_FALSE(session.unsaved());
        EXPECT_TRUE(session.changes().empty());
        const SaveReport saved = session.save({true});
        ASSERT_EQ(saved.result, opensave::SaveResult::Saved);
        // Compared byte for byte with the opened file, since an empty changed list speaks only for
        // the values the fields cover.
        EXPECT_EQ(testing::differingOffsets(opened, saved.bytes), std::vector<std::uint32_t>{});

        // Redone, the change is written again, and undone after the save it
        // is a change from the file as saved.
        ASSERT_TRUE(session.redo());
        // The save in between leaves the history in place, so the undone step can still be redone
        // and written.
        const SaveReport redone = session.save({true});
        ASSERT_EQ(redone.result, opensave::SaveResult::Saved);
        EXPECT_NE(redone.bytes, opened);
        EXPECT_FALSE(session.unsaved());
        // The last save moved the point that unsaved() measures from. Going back to the opened
        // values is now a change, and saving it must bring back the opened bytes exactly.
        ASSERT_TRUE(session.undo());
        EXPECT_TRUE(session.unsaved());
        EXPECT_EQ(session.save({true}).bytes, opened);
    }
}

TEST(EditorSession, TypingIsOneStepUntilSealedAndAnOpenStartsANewHistory)
{
    EditorSession session;
    ASSERT_EQ(session.open(testing::realisticSaveState(), "game.zst").result, opensave::OpenResult::Loaded);
    EXPECT_FALSE(session.canUndo()) << "the open's clamps are no step";
    // Five texts make three steps: Fol to 12, Encounters to 55, and, after the seal, Encounters to
    // 555. The undos therefore show 55, then 0, then Fol 0, and a fourth finds nothing.
    session.setText(key("party.Fol"), "1");
    session.setText(key("party.Fol"), "12");
    session.setText(key("party.Encounters"), "5");  // another field: a step of its own
    session.setText(key("party.Encounters"), "55");
    session.seal();
    session.setText(key("party.Encounters"), "555");
    ASSERT_TRUE(session.undo());
    EXPECT_EQ(session.text(key("party.Encounters")), "55");
    ASSERT_TRUE(session.undo());
    EXPECT_EQ(session.text(key("party.Encounters")), "0");
    ASSERT_TRUE(session.undo());
    EXPECT_EQ(session.text(key("party.Fol")), "0");
    EXPECT_FALSE(session.undo());
    EXPECT_TRUE(session.canRedo());

    // Typed back to what it showed, a field's typing is no step.
    session.setText(key("party.Fol"), "4");
    EXPECT_FALSE(session.canRedo()) << "a new step ends what could be redone";
    // Fol was 0 before the "4", so the step under way ends where it began and drops out of the
    // history.
    session.setText(key("party.Fol"), "0");
    EXPECT_FALSE(session.canUndo());

    // Leaves a step behind on purpose, so that the empty history after the next open is the work
    // of that open.
    session.setText(key("party.Fol"), "9");
    ASSERT_EQ(session.open(testing::realisticSaveState(), "other.zst").result, opensave::OpenResult::Loaded);
    EXPECT_FALSE(session.canUndo());
    EXPECT_FALSE(session.canRedo());
}

}  // namespace
}  // namespace quillmoor::web
