// A save compares the bytes it is about to write with what this window last
// read or wrote there, and asks before putting its values over another
// program's.

#include "formats/tests/EmulatorFiles.h"
#include "opensave/Messages.h"
#include "opensave/OpenSaveWorkflow.h"
#include "tests/support/DataHome.h"
#include "tests/support/RecordingFrontEnd.h"
#include "tests/support/SaveStateFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace quillmoor::opensave {

namespace {

using testing::Bytes;
namespace fs = std::filesystem;

// Owns a byte at 0x100 ("Level") and a number at 0x200..0x203 ("Fol"); the
// byte at 0x300 belongs to another editor.
class OwnedFields final : public SaveStateContent {
public:
    // Never changed by load, so finding 0x5A at 0x100 after a save shows that the save wrote
    // there.
    std::uint8_t level = 0x5A;

    void beginLoad() override {}
    // The values read are dropped, because save writes fixed ones. The reads still matter: they
    // are what this window last saw at those offsets, and a later save compares the file with
    // that.
    void load(FieldReader& reader) override
    {
        reader.u8(0x100);
        reader.s32(0x200);
    }
    void fillBlanks() override {}
    void save(FieldWriter& writer) override
    {
        writer.u8(0x100, level);
        // 123456789 is 0x075BCD15 and is stored low byte first, so 0x200 receives 0x15 and 0x201
        // receives 0xCD.
        writer.s32(0x200, 123456789);
    }
    // Names the value that holds a byte. The four bytes of the number share one label, so a change
    // to 0x201 is reported as "Fol"; an offset outside both fields gets an empty name.
    std::string labelOf(std::uint32_t offset) const override
    {
        if (offset == 0x100) return "Level";
        if (offset >= 0x200 && offset < 0x204) return "Fol";
        return {};
    }
};

// Each test starts with the file open and an empty record of messages and questions, so what a
// test finds there comes from its own save.
class ChangedOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(workflow.openSaveState(path).result, OpenResult::Loaded);
        workflow.setSafeSaving(true);
        ui.clear();
    }

    void writeByte(std::uint32_t offset, std::uint8_t value)
    {
        Bytes bytes = testing::readFile(path);
        bytes[offset] = value;
        testing::writeFile(path, bytes);  // in place: same file, same inode
    }

    Message question(const std::vector<std::string>& changed)
    {
        return messages::fileChanged(path.string(), changed, changed.size());
    }

    // The order of these members matters: the data home and the file are made inside the folder,
    // the file is written from the original bytes, and the workflow is built on the front end and
    // the content. Destruction runs the other way round, so the folder goes last.
    testing::TemporaryFolder folder;
    testing::ScopedDataHome home{folder.file("data")};
    Bytes original = testing::randomSaveState(17, 0x400);
    fs::path path = folder.write("game.zs1", original);
    testing::RecordingFrontEnd ui;
    OwnedFields content;
    OpenSaveWorkflow workflow{{"Main", messages::mainSaveSucceeded()}, ui, content};
};

TEST_F(ChangedOnDisk, TheQuestionTextTitleAndDefault)
{
    const Message m = messages::fileChanged("/s/game.zs1", {"Character 5, HP", "Fol"}, 2);
    EXPECT_EQ(m.text,
              "The file, /s/game.zs1 was changed by another program since it was read here:\nCharacter 5, HP\nFol\n"
              "Saving now puts the values shown here over them. Save anyway?");
    EXPECT_EQ(m.title, "File Changed");
    EXPECT_EQ(m.icon, MessageIcon::Warning);
    EXPECT_EQ(m.buttons, MessageButtons::YesNoReload);
    EXPECT_EQ(m.defaultButton, DefaultButton::No);
}

TEST_F(ChangedOnDisk, AnOwnedByteChangedAsksNoKeepsTheOtherProgramsBytesYesWritesOurs)
{
    // XOR with 0xFF differs from the original whatever random byte stands there. The offset is the
    // second byte of the number, so one changed byte in the middle is enough to name the whole
    // value.
    writeByte(0x201, static_cast<std::uint8_t>(original[0x201] ^ 0xFF));
    const Bytes theirs = testing::readFile(path);

    ui.answers = {true, false};  // save question, then No to the change
    EXPECT_EQ(workflow.saveChanges().result, SaveResult::ChangedOnDisk);
    EXPECT_EQ(ui.questions, (std::vector<Message>{messages::saveQuestion(), question({"Fol"})}));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(ui.busy);
    EXPECT_TRUE(testing::readFile(path) == theirs);
    // Declining keeps the save target, so the user can save again without opening the file anew.
    EXPECT_EQ(workflow.saveTarget(), path);

    ui.clear();
    // The same question comes a second time: answering No did not make the other program's bytes
    // the new base.
    ui.answers = {true, true};
    EXPECT_EQ(workflow.saveChanges().result, SaveResult::Saved);
    EXPECT_EQ(ui.questions, (std::vector<Message>{messages::saveQuestion(), question({"Fol"})}));
    const Bytes after = testing::readFile(path);
    EXPECT_EQ(after[0x100], 0x5A);
    EXPECT_EQ(after[0x200], static_cast<std::uint8_t>(123456789 & 0xFF));
    EXPECT_EQ(after[0x201], static_cast<std::uint8_t>((123456789 >> 8) & 0xFF));

    // What was written is the new base: saving again asks nothing more.
    ui.clear();
    // One answer is enough here, as only the save question may come.
    ui.answers = {true};
    EXPECT_EQ(workflow.saveChanges().result, SaveResult::Saved);
    EXPECT_EQ(ui.questions, std::vector<Message>{messages::saveQuestion()});
}

TEST_F(ChangedOnDisk, TheFirstAndLastByteOfEachOwnedFieldCount)
{
    // 0x203 is the last byte the window knows: the end of what it compares.
    for (const auto& [offset, label] :
         std::vector<std::pair<std::uint32_t, std::string>>{{0x100, "Level"}, {0x200, "Fol"}, {0x203, "Fol"}}) {
        SCOPED_TRACE(offset);
        // The round before left its changed byte in the file, so each round restores the original
        // and opens it again to get a fresh base.
        testing::writeFile(path, original);
        ASSERT_EQ(workflow.openSaveState(path).result, OpenResult::Loaded);
        writeByte(offset, static_cast<std::uint8_t>(original[offset] ^ 0x80));
        ui.clear();
        ui.answers = {true, false};
        EXPECT_EQ(workflow.saveChanges().result, SaveResult::ChangedOnDisk);
        EXPECT_EQ(ui.questions, (std::vector<Message>{messages::saveQuestion(), question({label})}));
    }
}

TEST_F(ChangedOnDisk, AFileCutShortOrGrownIsComparedAsItIsNow)
{
    // Both sizes, 0x3FF and 0x401, still reach past 0x203, so the owned fields are complete and
    // unchanged.
    for (const std::size_t size : {original.size() - 1, original.size() + 1}) {
        SCOPED_TRACE(size);
        testing::writeFile(path, original);
        ASSERT_EQ(workflow.openSaveState(path).result, OpenResult::Loaded);
        Bytes changed = original;
        // Shrinking drops the last byte and growing adds one 0x77. A save that put back the file
        // as it was opened would show in the size or in the last byte.
        changed.resize(size, 0x77);
        testing::writeFile(path, changed);
        ui.clear();
        ui.answers = {true};  // no value of ours changed: no second question
        EXPECT_EQ(workflow.saveChanges().result, SaveResult::Saved);
        const Bytes after = testing::readFile(path);
        ASSERT_EQ(after.size(), size);
        EXPECT_EQ(after.back(), changed.back()) << "a byte the save does not own";
        EXPECT_EQ(after[0x100], 0x5A);
    }
}

TEST_F(ChangedOnDisk, BytesTheOtherEditorOwnsNeverCount)
{
    writeByte(0x300, static_cast<std::uint8_t>(original[0x300] ^ 0xFF));
    ui.answers = {true};
    EXPECT_EQ(workflow.saveChanges().result, SaveResult::Saved);
    EXPECT_EQ(ui.questions, std::vector<Message>{messages::saveQuestion()});
    // The save writes its own fields and nothing between or after them, so the other editor's
    // change survives.
    EXPECT_EQ(testing::readFile(path)[0x300], static_cast<std::uint8_t>(original[0x300] ^ 0xFF));
}

// An emulator that writes its state anew and renames it over the old one:
// another inode, the same save state, compared byte by byte.
TEST_F(ChangedOnDisk, AFileRenamedOverThePathIsAChangedFile)
{
    Bytes other = original;
    other[0x300] ^= 0x01;  // not ours: saved without a question
    // The new file is made in the same folder, so the rename stays within one file system and
    // replaces the old file in a single step.
    fs::rename(folder.write("other.zs1", other), path);
    ui.answers = {true};
    EXPECT_EQ(workflow.saveChanges().result, SaveResult::Saved);
    Bytes after = testing::readFile(path);
    EXPECT_EQ(after[0x300], other[0x300]);
    EXPECT_EQ(after[0x100], 0x5A);

    other = after;
    // The base is now what the save above wrote: 0x201 held 0xCD and becomes 0x32.
    other[0x201] ^= 0xFF;  // ours: asked about, and No writes nothing
    fs::rename(folder.write("other.zs1", other), path);
    ui.clear();
    ui.answers = {true, false};
    EXPECT_EQ(workflow.saveChanges().result, SaveResult::ChangedOnDisk);
    EXPECT_EQ(ui.questions, (std::vector<Message>{messages::saveQuestion(), question({"Fol"})}));
    EXPECT_TRUE(testing::readFile(path) == other);
}

TEST_F(ChangedOnDisk, APathThatNoLongerNamesASaveStateIsRefusedAndSaysWhatItNames)
{
    // The text is the phrase the refusal quotes for what the path now names, and the function
    // brings that state about.
    const struct {
        const char* what;
        std::function<void()> put;
    } cases[] = {
        {"nothing: the file is gone", [&] { fs::remove(path); }},
        {"a folder",
         [&] {
             fs::remove(path);
             fs::create_directory(path);
         }},
        {"a file that is not a save state",
         [&] { fs::rename(folder.write("notes.txt", Bytes(original.size(), 'x')), path); }},
        {"an ares or bsnes save state of serializer version \"v132\" (the editors read bsnes 115 and 115.1)",
         [&] { fs::rename(folder.write("b.bst", formats::testing::aresState()), path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have left nothing, a folder or a file here. remove_all handles each
        // of them, while a folder left in place would keep the file from being written.
        fs::remove_all(path);
        testing::writeFile(path, original);
        ASSERT_EQ(workflow.openSaveState(path).result, OpenResult::Loaded);
        c.put();
        // Only a regular file has bytes to compare. For the missing file and the folder this stays
        // empty and the check below is skipped.
        const auto before = fs::is_regular_file(path) ? testing::readFile(path) : Bytes{};
        ui.clear();
        // Only the save question takes an answer: the refusal is a message, with no choice to save
        // anyway.
        ui.answers = {true};
        EXPECT_EQ(workflow.saveChanges().result, SaveResult::ChangedOnDisk);
        EXPECT_EQ(ui.messages, std::vector<Message>{messages::saveTargetNoLongerASaveState(path.string(), c.what)});
        if (fs::is_regular_file(path)) {
            EXPECT_TRUE(testing::readFile(path) == before);
        }
        EXPECT_FALSE(ui.busy);
    }
    fs::remove_all(path);
}

}  // namespace
}  // namespace quillmoor::opensave
