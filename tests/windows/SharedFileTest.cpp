// Both editors on one save state while an emulator writes it too: each
// window's save puts its own edits onto the file as it is then, a file written
// anew and renamed over the old one is a changed file, and the changed-file
// question's answers write what they say.
#include "character/CharacterFields.h"
#include "character/CharacterLayout.h"
#include "formats/SaveStateCodec.h"
#include "formats/tests/EmulatorFiles.h"
#include "items/InventoryLayout.h"
#include "items/window/ItemWindow.h"
#include "mainwindow/tests/MainWindowHarness.h"
#include "storage/FaultInjector.h"
#include "storage/WorkMemory.h"
#include "tests/support/DataHome.h"
#include "tests/support/KillAtWrite.h"
#include "tests/support/SaveStateFixture.h"
#include "toolkit/SystemToolkit.h"
#include "toolkit/testing/ScriptedToolkit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace quillmoor::testing {
namespace {

namespace fs = std::filesystem;
namespace files = formats::testing;
using character::Encoding;
using character::NumberField;
using mainwindow::testing::numberAt;
using mainwindow::testing::putNumber;
using toolkit::Answer;

// The level and HP offsets and the fixture's field() use this same index, so what a test types
// into the page is what it later reads from the file.
constexpr int kShown = 4;  // the character whose page the main editor shows at start
// A byte of the work memory that neither editor owns.
constexpr std::uint32_t kUnowned = storage::kZsnesWorkMemoryOffset + 0x10;

// One kind of save state, made from the fields as a ZSNES file holds them.
struct Form {
    const char* name;
    const char* fileName;
    // Takes bare work memory, not a whole file, and builds a complete file of this form around it.
    // Callers cut the argument out with wramOf.
    std::function<Bytes(const Bytes& wram)> make;
};

// The order matters: tests pick kForms[1] and kForms[2] by index as the compressed forms, so a new
// form belongs at the end.
const Form kForms[] = {
    {"ZSNES", "game.zst",
     [](const Bytes& wram) {
         // The bytes around the work memory come from the fixture. The copy checks no bounds, so
         // wram must fit between the offset and the end of that fixture.
         Bytes bytes = realisticSaveState();
         std::copy(wram.begin(), wram.end(), bytes.begin() + storage::kZsnesWorkMemoryOffset);
         return bytes;
     }},
    {"Snes9x gzip", "game.000", [](const Bytes& wram) { return files::gzipFile(files::snes9xStream(wram)); }},
    {"RetroArch rzip", "game.state",
     [](const Bytes& wram) {
         return files::rzipFile(files::rastateFile(files::snes9xStream(wram), files::retroArchExtraBlocks()));
     }},
};

// GoogleTest finds this by argument lookup when it prints a parameter. Without it a failure would
// show the struct as raw bytes.
void PrintTo(const Form& form, std::ostream* out) { *out << form.name; }

// GoogleTest takes only letters, digits and underscores in a parameter's name, so "Snes9x gzip"
// becomes "Snes9xgzip". Names must still differ once the spaces are gone.
std::string testName(const ::testing::TestParamInfo<Form>& info)
{
    std::string name = info.param.name;
    std::erase(name, ' ');
    return name;
}

// Whether a message starting with this text was shown (a save's success
// message goes on to name its backup).
bool showedStart(const toolkit::ScriptedToolkit& scripted, const std::string& text)
{
    return std::any_of(scripted.shownMessages.begin(), scripted.shownMessages.end(),
                       [&](const opensave::Message& message) { return message.text.starts_with(text); });
}

// Expects the ZSNES layout, at least up to the end of the work memory. A compressed file has to go
// through fieldsOf first.
Bytes wramOf(const Bytes& fields)
{
    const auto begin = fields.begin() + storage::kZsnesWorkMemoryOffset;
    return Bytes(begin, begin + storage::kWorkMemorySize);
}

// The fields of any of the forms, at their offsets in a ZSNES file.
Bytes fieldsOf(const Bytes& file)
{
    auto decoded = formats::decodeSaveState(file);
    // Decoded work memory is laid into a fresh fixture, so bytes outside it are the fixture's and
    // not the file's. Comparing two such results therefore compares work memory alone;
    // besideTheFields looks at the rest.
    Bytes fields = realisticSaveState();
    if (auto* state = std::get_if<formats::Decoded>(&decoded)) {
        std::copy(state->wram().begin(), state->wram().end(), fields.begin() + storage::kZsnesWorkMemoryOffset);
        return fields;
    }
    // Any other decode result hands the bytes back unchanged, so the offsets then fit only a file
    // already laid out as ZSNES writes it.
    return file;
}

// The file with its work memory taken out: its containers and every other
// byte its emulator keeps there.
Bytes besideTheFields(const Bytes& file)
{
    auto decoded = formats::decodeSaveState(file);
    if (auto* state = std::get_if<formats::Decoded>(&decoded)) {
        const auto core = state->coreData();
        Bytes rest(core.begin(), core.end());
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(state->wramOffset),
                   rest.begin() + static_cast<std::ptrdiff_t>(state->wramOffset + storage::kWorkMemorySize));
        // The core data alone does not tell how it was wrapped. The framing's size goes on the end
        // as one byte, so two files with equal cores but framings of different sizes compare
        // unequal.
        rest.push_back(static_cast<std::uint8_t>(state->framing.size()));
        return rest;
    }
    Bytes rest = file;
    rest.erase(rest.begin() + storage::kZsnesWorkMemoryOffset, rest.begin() + storage::kWorkMemoryEnd);
    return rest;
}

std::uint32_t levelOffset() { return character::numberOffset(NumberField::Level, kShown); }
std::uint32_t hpOffset() { return character::numberOffset(NumberField::HP, kShown); }

std::int64_t levelIn(const Bytes& fields) { return numberAt(fields, levelOffset(), Encoding::Unsigned8); }
std::int64_t hpIn(const Bytes& fields) { return numberAt(fields, hpOffset(), Encoding::Signed16); }
std::int64_t folIn(const Bytes& fields) { return numberAt(fields, character::kFolOffset, character::kFolEncoding); }
// The mask drops the top bit of the byte, so the result is 0 to 127: 0x87 reads as 7.
int quantityIn(const Bytes& fields, int slot) { return fields[items::quantityByteOffset(slot)] & 0x7F; }

// Level 10, HP 300, Fol 1000, slot 1 and 2 holding one item each.
Bytes startingFields()
{
    // Each test writes numbers other than these, so a value read back tells who wrote it: a level
    // of 10 means that no save has touched it.
    Bytes fields = realisticSaveState();
    putNumber(fields, levelOffset(), Encoding::Unsigned8, 10);
    putNumber(fields, hpOffset(), Encoding::Signed16, 300);
    putNumber(fields, character::kFolOffset, character::kFolEncoding, 1000);
    for (int slot : {1, 2}) {
        putU8(fields, items::itemByteOffset(slot), 5);
        putU8(fields, items::quantityByteOffset(slot), 1);
    }
    return fields;
}

// The emulator saves its state as a new file renamed over the old one.
void emulatorSaves(const Form& form, const fs::path& path, const Bytes& fields)
{
    // The temporary file lies in the target's own folder, so the rename stays within one file
    // system and replaces the old state in one step. What then stands at the path is another file,
    // not the old one with new contents.
    const fs::path written = path.parent_path() / "emulator-writing.tmp";
    writeFile(written, form.make(wramOf(fields)));
    fs::rename(written, path);
}

struct OpenDialogCheck {
    // A copy, so that it does not depend on the toolkit's list of requests staying as it is.
    toolkit::OpenDialogRequest request;
};

// Shortcuts reach the active window only.
void activate(QWidget& window)
{
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

// An item editor on a scripted toolkit of its own.
class ItemEditor {
public:
    ItemEditor() : window_(std::make_unique<items::ItemWindow>(scripted_.toolkit()))
    {
        // The window must be on screen before typeQuantity can give its boxes focus and send them
        // keys.
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    void open(const fs::path& path)
    {
        // The choice is queued before the action is triggered, because the dialog is answered from
        // the script while the trigger is still running.
        scripted_.chooseFiles({QString::fromStdString(path.string())});
        window_->menus().fileOpen->trigger();
    }
    void save(std::initializer_list<Answer> answers)
    {
        // Answers are used in the order given. The first is for the save's own question, a second
        // for the changed-file question where a test expects one.
        scripted_.answer(answers);
        window_->menus().fileSave->trigger();
    }
    void typeQuantity(int slot, const QString& digits)
    {
        auto* strip = window_->findChild<QTabBar*>(QStringLiteral("TabStrip1"));
        // Slots count from 1 and a tab holds 20 of them: slot 20 gives 19 / 20 = 0, the first tab,
        // and slot 21 gives 20 / 20 = 1, the second.
        strip->setCurrentIndex((slot - 1) / 20);
        // The number in a quantity box's name is the slot plus kSlotCount, not the slot itself.
        auto* box = window_->findChild<QLineEdit*>(QStringLiteral("txtQuantity_%1").arg(items::kSlotCount + slot));
        // A failed ASSERT leaves this helper but not the test that called it, so the test goes on
        // with its edit untyped.
        ASSERT_NE(box, nullptr);
        box->setFocus();
        // Selecting all and pressing Backspace empties the box first, so the digits replace the
        // old count: typing 7 over 1 gives 7, not 17. Key events are used so that the window sees
        // an edit as from a user.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, digits);
    }
    toolkit::ScriptedToolkit& scripted() { return scripted_; }
    items::ItemWindow& window() { return *window_; }

private:
    // Declared before the window, which is built from its toolkit; members are destroyed in
    // reverse, so the toolkit outlives the window.
    toolkit::ScriptedToolkit scripted_;
    std::unique_ptr<items::ItemWindow> window_;
};

// Gives each test a main editor that already has a state of the parameter's form open, holding
// startingFields. The emulator and the item editor then work on the same path.
class SharedFile : public ::testing::TestWithParam<Form> {
protected:
    void SetUp() override
    {
        // The file must be complete on disk before the open, and the open must have succeeded,
        // since each test builds its edits on the values loaded here.
        path = main.write(GetParam().fileName, GetParam().make(wramOf(startingFields())));
        main.open(path);
        ASSERT_TRUE(main.scripted().showed("Opening the file was successful!"));
    }
    // Reads and decodes the file anew at each call, so a test that calls it twice sees any write
    // made in between.
    Bytes fieldsOnDisk() const { return fieldsOf(readFile(path)); }
    std::string title() { return main.window().windowTitle().toStdString(); }
    QLineEdit* field(const char* name) { return main.field(QString::fromLatin1(name), kShown); }
    QLineEdit* fol() { return main.control<QLineEdit>(QStringLiteral("txtFol")); }
    // Returns the first such message, or null when none was asked. The pointer leads into
    // shownMessages, so use it before that list changes. A test that saves repeatedly clears the
    // list first, or it would find an earlier round's question.
    const opensave::Message* fileChangedQuestion()
    {
        for (const auto& message : main.scripted().shownMessages) {
            if (message.title == "File Changed") return &message;
        }
        return nullptr;
    }

    // The order counts: the data home is set up inside this folder, and both must exist before the
    // harness creates its window. Destruction runs the other way, window first.
    TemporaryFolder dataFolder;
    ScopedDataHome home{dataFolder.file("data")};
    mainwindow::testing::MainWindowHarness main;
    fs::path path;
};

// Neither window reloads by hand between the saves. The main editor still holds its unsaved level
// while the item editor writes slot 1, so a save that wrote back the whole file as first loaded
// would put that slot back from 7 to 1.
TEST_P(SharedFile, TwoEditorsEachSaveTheirOwnFieldAndBothEditsSurvive)
{
    ItemEditor items;
    items.open(path);
    ASSERT_TRUE(items.scripted().showed("Opening the file was successful!"));

    main.retype(field("txtLevel"), QStringLiteral("42"));
    items.typeQuantity(1, QStringLiteral("7"));
    items.save({Answer::Yes});
    ASSERT_TRUE(showedStart(items.scripted(), "Saving the data into the file was successful."));

    // The item editor's save wrote the file anew (a compressed state is): the
    // main editor's save still goes ahead, asking nothing more.
    activate(main.window());
    // A single answer is queued, for the save's own question. A changed-file question here would
    // have no answer waiting and would be counted as unscripted.
    main.save({Answer::Yes});
    EXPECT_TRUE(showedStart(main.scripted(), "Saving was successful."));
    EXPECT_EQ(fileChangedQuestion(), nullptr);
    EXPECT_EQ(main.scripted().unscriptedQuestions, 0);

    // And back the other way.
    items.typeQuantity(2, QStringLiteral("9"));
    items.save({Answer::Yes});
    EXPECT_EQ(items.scripted().unscriptedQuestions, 0) << items.scripted().shownMessages.back();

    // One read after all three saves: level 10 became 42, slot 1 went from 1 to 7, slot 2 from 1
    // to 9, and HP, which nobody edited, is still 300.
    const Bytes fields = fieldsOnDisk();
    EXPECT_EQ(levelIn(fields), 42);
    EXPECT_EQ(quantityIn(fields, 1), 7);
    EXPECT_EQ(quantityIn(fields, 2), 9);
    EXPECT_EQ(hpIn(fields), 300);
}

// The emulator saved meanwhile: Fol earned, HP lost, the level changed too,
// and a byte no editor owns; the window had changed only the level.
struct Answered {
    const char* name;
    Answer answer;
    std::int64_t level, hp, fol;  // what the file holds after the save
    bool writes;
};

TEST_P(SharedFile, TheChangedFileQuestionWritesWhatItsAnswerSays)
{
    // Level is 10 at the start, 50 in the window and 12 from the emulator. Save My Changes keeps
    // the one edit and takes HP 77 and Fol 555 from the file; Overwrite also puts back the
    // window's unedited 300 and 1000; Cancel leaves the emulator's three values.
    const Answered answers[] = {
        {"Save My Changes", Answer::SaveMine, 50, 77, 555, true},
        {"Overwrite", Answer::Overwrite, 50, 300, 1000, true},
        {"Cancel", Answer::Cancel, 12, 77, 555, false},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.name);
        // Each round starts over from the same file. The Discard answer is there in case the open
        // finds an edit still unsaved.
        writeFile(path, GetParam().make(wramOf(startingFields())));
        main.scripted().answerSaveChanges({toolkit::SaveChoice::Discard});
        main.open(path);
        main.retype(field("txtLevel"), QStringLiteral("50"));

        Bytes emulator = startingFields();
        putNumber(emulator, character::kFolOffset, character::kFolEncoding, 555);
        putNumber(emulator, hpOffset(), Encoding::Signed16, 77);
        putNumber(emulator, levelOffset(), Encoding::Unsigned8, 12);
        emulator[kUnowned] = 0x6B;
        emulatorSaves(GetParam(), path, emulator);
        // Kept as raw bytes, so that the Cancel round can show that the file was not written at
        // all, not even with equal fields in a new compression.
        const Bytes emulatorFile = readFile(path);

        // Drops the questions of earlier rounds, which fileChangedQuestion would otherwise return
        // in place of this round's.
        main.scripted().shownMessages.clear();
        main.save({Answer::Yes, a.answer});
        const opensave::Message* asked = fileChangedQuestion();
        ASSERT_NE(asked, nullptr);
        EXPECT_EQ(asked->buttons, opensave::MessageButtons::SaveMineOverwriteReload);
        // The message names the character by tab number, not by index. Level alone carries the
        // extra note, as both sides changed it from 10; HP and Fol differ because of the emulator
        // alone. The Fol line is matched without a character prefix.
        const std::string character = "Character " + std::to_string(character::tabOfCharacterIndex(kShown)) + ", ";
        EXPECT_NE(asked->text.find(character +
                                   "Level: 12 in the file, 50 here (changed here too: Save My Changes writes yours)\n"),
                  std::string::npos)
            << asked->text;
        EXPECT_NE(asked->text.find("Fol: 555 in the file, 1000 here\n"), std::string::npos) << asked->text;
        EXPECT_NE(asked->text.find(character + "HP: 77 in the file, 300 here\n"), std::string::npos) << asked->text;

        if (!a.writes) {
            EXPECT_EQ(readFile(path), emulatorFile);
            EXPECT_EQ(field("txtLevel")->text(), QStringLiteral("50"));  // the edit stays, unsaved
            continue;
        }
        const Bytes fields = fieldsOnDisk();
        EXPECT_EQ(levelIn(fields), a.level);
        EXPECT_EQ(hpIn(fields), a.hp);
        EXPECT_EQ(folIn(fields), a.fol);
        // Holds for Overwrite too: that answer writes the window's own values onto the emulator's
        // file, not the whole image loaded at the open.
        EXPECT_EQ(fields[kUnowned], 0x6B) << "a byte no editor owns is the emulator's";
        // The window shows what it wrote, and nothing is unsaved.
        EXPECT_EQ(field("txtLevel")->text(), QString::number(a.level));
        EXPECT_EQ(field("txtHP")->text(), QString::number(a.hp));
        EXPECT_EQ(fol()->text(), QString::number(a.fol));
        EXPECT_FALSE(main.window().windowTitle().endsWith(QLatin1Char('*')));
        EXPECT_TRUE(showedStart(main.scripted(), "Saving was successful."));
    }
}

// The scripted toolkit does not watch the disk itself; calling fileChanged stands for the system's
// notice, so the test decides when the window hears of a write.
TEST_P(SharedFile, TheWatchReloadsAnUneditedWindowAndLeavesAnEditedOnesValues)
{
    const QString file = QString::fromStdString(path.string());
    ASSERT_EQ(main.scripted().watchedBy(&main.window()), file);
    // The plain caption is the base for the later checks: the reload and changed-on-disk notes are
    // added to it, and a save brings it back.
    const std::string caption = title();

    Bytes emulator = startingFields();
    putNumber(emulator, character::kFolOffset, character::kFolEncoding, 555);
    emulatorSaves(GetParam(), path, emulator);
    const std::size_t boxes = main.scripted().shownMessages.size();
    main.scripted().fileChanged(file);
    EXPECT_EQ(fol()->text(), QStringLiteral("555"));
    EXPECT_EQ(title(), caption + " (reloaded: the file changed on disk)");
    EXPECT_EQ(main.scripted().shownMessages.size(), boxes) << "no box to dismiss";

    // From here the window has something to lose, so the next notice must leave its values alone:
    // Fol goes to 777 on disk while the box goes on showing 555.
    main.retype(field("txtLevel"), QStringLiteral("50"));
    putNumber(emulator, character::kFolOffset, character::kFolEncoding, 777);
    emulatorSaves(GetParam(), path, emulator);
    main.scripted().fileChanged(file);
    // Runs work that may have been queued by the notice, so a delayed reload would show up before
    // the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(fol()->text(), QStringLiteral("555"));
    EXPECT_EQ(field("txtLevel")->text(), QStringLiteral("50"));
    EXPECT_EQ(title(), caption + " (changed on disk)*");
    EXPECT_EQ(main.scripted().shownMessages.size(), boxes);

    // The save asks; after it, the window's own writes are no change.
    main.save({Answer::Yes, Answer::SaveMine});
    // The file keeps 777 although the window was showing 555 when the save began: Save My Changes
    // writes the edited level and leaves the unedited Fol to the file.
    EXPECT_EQ(folIn(fieldsOnDisk()), 777);
    EXPECT_EQ(levelIn(fieldsOnDisk()), 50);
    EXPECT_EQ(title(), caption);
    const std::size_t afterSave = main.scripted().shownMessages.size();
    // A notice can arrive after the window's own save. It must neither add a note to the caption
    // nor show a box.
    main.scripted().fileChanged(file);
    EXPECT_EQ(title(), caption);
    EXPECT_EQ(main.scripted().shownMessages.size(), afterSave);

    // Nor is the item editor's save, which writes none of the main editor's values.
    ItemEditor items;
    items.open(path);
    items.typeQuantity(1, QStringLiteral("7"));
    items.save({Answer::Yes});
    main.scripted().fileChanged(file);
    EXPECT_EQ(title(), caption);
}

TEST_P(SharedFile, SaveAsIntoANewFileMakesACopyWithTheEditsAndEditsItFromThen)
{
    const Bytes original = readFile(path);
    main.retype(field("txtLevel"), QStringLiteral("33"));
    const fs::path copy = path.parent_path() / (std::string("copy of ") + GetParam().fileName);
    main.scripted().chooseFiles({QString::fromStdString(copy.string())});
    main.scripted().answer({Answer::Yes});
    // Uses the Ctrl+Shift+S shortcut rather than the menu action, so the key binding is tested as
    // well.
    QTest::keyClick(&main.window(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);

    ASSERT_TRUE(fs::exists(copy));
    const OpenDialogCheck dialog{main.scripted().openDialogRequests.back()};
    EXPECT_TRUE(dialog.request.forSaving);
    EXPECT_EQ(dialog.request.title, QStringLiteral("Save As"));
    EXPECT_EQ(readFile(path), original) << "the opened file stays as it was";
    // Built from the starting values plus the one edit, then compared whole, so any other byte the
    // copy changed in the work memory fails the test too.
    Bytes expected = startingFields();
    putNumber(expected, levelOffset(), Encoding::Unsigned8, 33);
    EXPECT_EQ(fieldsOf(readFile(copy)), expected);
    // The same containers, every other byte kept.
    EXPECT_EQ(besideTheFields(readFile(copy)), besideTheFields(original));
    EXPECT_TRUE(title().find(copy.filename().string()) != std::string::npos) << title();
    EXPECT_FALSE(title().ends_with("*"));
    EXPECT_EQ(main.scripted().watchedBy(&main.window()), QString::fromStdString(copy.string()));

    // A second edit shows where the window now saves: HP 123 must land in the copy, and the first
    // file must still match the bytes read at the start.
    main.retype(field("txtHP"), QStringLiteral("123"));
    main.save({Answer::Yes});
    EXPECT_EQ(hpIn(fieldsOf(readFile(copy))), 123);
    EXPECT_EQ(readFile(path), original);
}

TEST_P(SharedFile, SaveAsIntoAnotherEmulatorsStateWritesWhatCopyWrites)
{
    // Another emulator's state with other values and other bytes around them.
    Bytes theirs = realisticSaveState(kRealisticSize, 0x11);
    putNumber(theirs, levelOffset(), Encoding::Unsigned8, 70);
    // Picks a form other than the parameter's: the RetroArch file is saved into a Snes9x one, and
    // the other two into a RetroArch one. The target is therefore compressed in each case.
    const Form& other = std::string(GetParam().name) == "RetroArch rzip" ? kForms[1] : kForms[2];
    const fs::path target = path.parent_path() / (std::string("other ") + other.fileName);
    writeFile(target, other.make(wramOf(theirs)));
    const fs::path byCopy = path.parent_path() / (std::string("by copy ") + other.fileName);
    // Both targets must be identical before either is written, so the copy is made first. The
    // command line then writes one and the window the other, and the results are compared byte for
    // byte.
    fs::copy_file(target, byCopy);
    ASSERT_EQ(QProcess::execute(QStringLiteral(QUILLMOOR_STATE_PROGRAM),
                                {QStringLiteral("copy"), QStringLiteral("--party"),
                                 QString::fromStdString(path.string()), QString::fromStdString(byCopy.string())}),
              0);

    main.scripted().chooseFiles({QString::fromStdString(target.string())});
    main.scripted().answer({Answer::Yes});
    main.window().menus().fileSaveAs->trigger();
    // Compares inside EXPECT_TRUE so that a failure prints the differing fields and the two sizes,
    // not two whole files.
    EXPECT_TRUE(readFile(target) == readFile(byCopy))
        << "the window's Save As is not the command line's copy:"
        << mainwindow::testing::describeDifferences(fieldsOf(readFile(byCopy)), fieldsOf(readFile(target)))
        << readFile(target).size() << " " << readFile(byCopy).size();
    // The target held level 70 before; 10 shows that the values came from the opened file.
    EXPECT_EQ(levelIn(fieldsOf(readFile(target))), 10);
    EXPECT_TRUE(title().find(target.filename().string()) != std::string::npos) << title();

    // A file that is no save state is refused, and the window stays on its file.
    const fs::path notes = path.parent_path() / "notes.txt";
    writeFile(notes, Bytes(4096, 'x'));
    main.scripted().chooseFiles({QString::fromStdString(notes.string())});
    main.window().menus().fileSaveAs->trigger();
    EXPECT_TRUE(main.scripted().showed("The file, " + notes.string() + " is not a valid ZSNES Save State File."));
    EXPECT_TRUE(readFile(notes) == Bytes(4096, 'x'));
    EXPECT_TRUE(title().find(target.filename().string()) != std::string::npos) << title();
}

// Slot 1 goes from 1 to 8 in the new file and stays 1 in the opened one, so Save As has to carry
// the unsaved edit without first writing it to the old path.
TEST(ItemEditorSaveAs, WritesTheSlotsIntoANewFile)
{
    TemporaryFolder folder;
    ScopedDataHome home{folder.file("data")};
    const fs::path path = folder.write("game.000", kForms[1].make(wramOf(startingFields())));
    ItemEditor items;
    items.open(path);
    items.typeQuantity(1, QStringLiteral("8"));
    const fs::path copy = folder.file("game.001");
    items.scripted().chooseFiles({QString::fromStdString(copy.string())});
    items.scripted().answer({Answer::Yes});
    items.window().menus().fileSaveAs->trigger();
    EXPECT_EQ(quantityIn(fieldsOf(readFile(copy)), 1), 8);
    EXPECT_EQ(quantityIn(fieldsOf(readFile(path)), 1), 1);
}

TEST(ItemEditorSaveMyChanges, KeepsTheEmulatorsSlotsAndWritesTheEditedOne)
{
    TemporaryFolder folder;
    ScopedDataHome home{folder.file("data")};
    const Form& form = kForms[2];
    const fs::path path = folder.write(form.fileName, form.make(wramOf(startingFields())));
    ItemEditor items;
    items.open(path);
    items.typeQuantity(1, QStringLiteral("8"));

    Bytes emulator = startingFields();
    // Slot 1 is changed on both sides, to 3 in the file and 8 in the window. Slot 2 is changed in
    // the file alone, from 1 to 4. A merge by slot has to end with 8 and 4.
    putU8(emulator, items::quantityByteOffset(1), 3);
    putU8(emulator, items::quantityByteOffset(2), 4);
    emulatorSaves(form, path, emulator);
    items.save({Answer::Yes, Answer::SaveMine});

    const Bytes fields = fieldsOf(readFile(path));
    EXPECT_EQ(quantityIn(fields, 1), 8) << "edited here, and changed in the file: the window's";
    EXPECT_EQ(quantityIn(fields, 2), 4) << "changed in the file only: the emulator's";
    EXPECT_TRUE(showedStart(items.scripted(), "Saving the data into the file was successful."));
}

// How an emulator puts its new state at the path: written over the old file,
// or written beside it and renamed over it.
struct Rewrite {
    const char* name;
    bool inPlace;
};

std::string lastMessage(const toolkit::ScriptedToolkit& scripted)
{
    // Used in failure texts, which may be built when nothing was shown; back() on an empty list
    // would be undefined.
    return scripted.shownMessages.empty() ? "no message" : scripted.shownMessages.back().text;
}

// The emulator's values in a state that deflates to another size: a run of
// bytes no editor owns turned to noise, longer at each `round`.
Bytes emulatorValues(Bytes fields, int round)
{
    // The seed depends on the round alone, so a run can be repeated exactly. The arithmetic is
    // unsigned and wraps on overflow, which is well defined.
    std::uint32_t noise = 0x2545F491u * static_cast<std::uint32_t>(round + 1);
    // Rounds 0, 1 and 2 write 64, 128 and 192 bytes from the same start, so each round covers the
    // last one's noise and adds more that deflates poorly. The caller must leave that whole run
    // free of values it checks.
    for (int i = 0; i < 64 * (round + 1); ++i) {
        noise = noise * 1103515245u + 12345u;
        fields[kUnowned + static_cast<std::uint32_t>(i)] = static_cast<std::uint8_t>(noise >> 16);
    }
    return fields;
}

// A compressed state saved again by the emulator is another size on disk.
// Each window's save, and the command line's, must see a changed file and
// merge onto it, never refuse it.
// The compressed forms: a ZSNES file keeps its size.
class SharedCompressedFile : public SharedFile {};

TEST_P(SharedCompressedFile, SavedAgainAtAnotherSizeIsAChangedFileForEveryWriter)
{
    const Rewrite rewrites[] = {{"written in place", true}, {"renamed over", false}};
    for (const auto& rewrite : rewrites) {
        SCOPED_TRACE(rewrite.name);
        auto emulatorSavesAgain = [&](const Bytes& fields) {
            const auto before = fs::file_size(path);
            if (rewrite.inPlace) {
                writeFile(path, GetParam().make(wramOf(fields)));
            } else {
                emulatorSaves(GetParam(), path, fields);
            }
            // Checks the test's own premise: at an equal size the rest would prove nothing about a
            // size change. Being inside a lambda, a failed ASSERT ends the lambda and not the
            // test.
            ASSERT_NE(fs::file_size(path), before) << "the fixture must change the file's size";
        };

        writeFile(path, GetParam().make(wramOf(startingFields())));
        main.scripted().answerSaveChanges({toolkit::SaveChoice::Discard});
        main.open(path);
        // Created inside the loop, so each way of rewriting starts with an item editor that has no
        // edits or messages from the round before.
        ItemEditor items;
        items.open(path);
        ASSERT_TRUE(items.scripted().showed("Opening the file was successful!"));
        main.retype(field("txtLevel"), QStringLiteral("50"));
        items.typeQuantity(1, QStringLiteral("7"));

        // The emulator: Fol earned, HP lost, another slot's count, and noise.
        Bytes emulator = emulatorValues(startingFields(), 0);
        putNumber(emulator, character::kFolOffset, character::kFolEncoding, 555);
        putNumber(emulator, hpOffset(), Encoding::Signed16, 77);
        putU8(emulator, items::quantityByteOffset(2), 4);
        emulatorSavesAgain(emulator);

        main.scripted().shownMessages.clear();
        activate(main.window());
        main.save({Answer::Yes, Answer::SaveMine});
        ASSERT_NE(fileChangedQuestion(), nullptr) << lastMessage(main.scripted());
        ASSERT_TRUE(showedStart(main.scripted(), "Saving was successful."));
        // The expected fields are the emulator's with the one edit on top. The whole vector is
        // compared, so the noise and the emulator's count of 4 in slot 2 have to survive as well.
        Bytes expected = emulator;
        putNumber(expected, levelOffset(), Encoding::Unsigned8, 50);
        EXPECT_EQ(fieldsOnDisk(), expected);
        EXPECT_EQ(folIn(fieldsOnDisk()), 555);

        // The item editor saves after the main editor's save and another of
        // the emulator's, each at another size.
        emulator = emulatorValues(expected, 1);
        putNumber(emulator, character::kFolOffset, character::kFolEncoding, 600);
        emulatorSavesAgain(emulator);
        activate(items.window());
        items.save({Answer::Yes, Answer::SaveMine});
        ASSERT_TRUE(showedStart(items.scripted(), "Saving the data into the file was successful."))
            << lastMessage(items.scripted());
        EXPECT_EQ(items.scripted().unscriptedQuestions, 0);
        expected = emulator;
        // The item editor opened the file before both emulator saves and the main editor's save.
        // Its merge must still add only slot 1, from 1 to 7, to the newest contents.
        putU8(expected, items::quantityByteOffset(1), 7);
        EXPECT_EQ(fieldsOnDisk(), expected);

        // The command line sets Fol while the main editor holds a new edit.
        activate(main.window());
        main.retype(field("txtHP"), QStringLiteral("123"));
        // Taken before the command line writes, so the later check spans both that write and the
        // emulator's.
        const auto beforeSet = fs::file_size(path);
        ASSERT_EQ(QProcess::execute(QStringLiteral(QUILLMOOR_STATE_PROGRAM),
                                    {QStringLiteral("set"), QString::fromStdString(path.string()),
                                     QStringLiteral("--party"), QStringLiteral("fol=9999")}),
                  0);
        // Starts from the disk and not from the test's expected vector, because another process
        // has just set Fol to 9999 there.
        emulator = emulatorValues(fieldsOnDisk(), 2);
        emulatorSavesAgain(emulator);
        EXPECT_NE(fs::file_size(path), beforeSet);
        main.scripted().shownMessages.clear();
        activate(main.window());
        main.save({Answer::Yes, Answer::SaveMine});
        ASSERT_NE(fileChangedQuestion(), nullptr) << lastMessage(main.scripted());
        ASSERT_TRUE(showedStart(main.scripted(), "Saving was successful."));
        expected = emulator;
        // The main editor's edit is HP 123. Fol 9999 from the command line and the 7 from the item
        // editor must still be there, so all the writers' work ends in one file.
        putNumber(expected, hpOffset(), Encoding::Signed16, 123);
        EXPECT_EQ(fieldsOnDisk(), expected);
        EXPECT_EQ(folIn(fieldsOnDisk()), 9999);
        EXPECT_EQ(quantityIn(fieldsOnDisk(), 1), 7);
        EXPECT_EQ(main.scripted().unscriptedQuestions, 0);
    }
}

TEST_P(SharedFile, AKillAtAnyWriteOfAMergedSaveLeavesEveryFieldOldOrNew)
{
    Bytes emulator = startingFields();
    putNumber(emulator, character::kFolOffset, character::kFolEncoding, 555);
    // What a whole merged save must leave: the emulator's Fol 555 with the window's level 50 and
    // HP 99. The Fol is on disk before the save starts, so it has no old value to fall back to.
    Bytes merged = emulator;
    putNumber(merged, levelOffset(), Encoding::Unsigned8, 50);
    putNumber(merged, hpOffset(), Encoding::Signed16, 99);

    // Sets up the same conflict before each save: open the starting file, edit two fields, then
    // let the emulator replace the file. The write count from the first run applies to the later
    // ones for this reason.
    auto editAndMeetTheEmulator = [&] {
        writeFile(path, GetParam().make(wramOf(startingFields())));
        main.scripted().answerSaveChanges({toolkit::SaveChoice::Discard});
        main.open(path);
        main.retype(field("txtLevel"), QStringLiteral("50"));
        main.retype(field("txtHP"), QStringLiteral("99"));
        emulatorSaves(GetParam(), path, emulator);
    };

    // How many writes a whole merged save makes.
    editAndMeetTheEmulator();
    // With -1 no write is killed; the object just counts them, which gives the range for the loop
    // below.
    KillAtWrite counter(-1);
    main.window().workflow().setFaultInjector(&counter);
    main.save({Answer::Yes, Answer::SaveMine});
    // The workflow holds a pointer to a local object, so it is cleared as soon as the save is
    // over.
    main.window().workflow().setFaultInjector(nullptr);
    ASSERT_EQ(fieldsOnDisk(), merged);
    const int writes = counter.writesSeen();
    ASSERT_GT(writes, 0);

    // Writes count from 0, so writes - 1 is the last. With 12 writes the kills fall at 0, 1, 4, 6,
    // 10 and 11: both ends and two points between. A negative index would mean no kill, hence the
    // skip.
    for (int k : {0, 1, writes / 3, writes / 2, writes - 2, writes - 1}) {
        if (k < 0) continue;
        SCOPED_TRACE("killed at write " + std::to_string(k) + " of " + std::to_string(writes));
        editAndMeetTheEmulator();
        KillAtWrite kill(k);
        main.window().workflow().setFaultInjector(&kill);
        main.scripted().answer({Answer::Yes, Answer::SaveMine});
        // Calls the command directly, not through the menu action, because Qt does not support
        // exceptions thrown through its signals and event handling.
        EXPECT_THROW(main.window().fileCommands().saveCommand(), Killed);
        // Must come before the next open, whose repair of the file may write and should not be cut
        // short, and before kill goes out of scope.
        main.window().workflow().setFaultInjector(nullptr);

        // Read before anything reopens the file, so these are the fields just as the kill left
        // them. Each may be old or new by itself: level 50 beside HP 300 is allowed.
        const Bytes fields = fieldsOnDisk();
        EXPECT_TRUE(levelIn(fields) == 10 || levelIn(fields) == 50) << levelIn(fields);
        EXPECT_TRUE(hpIn(fields) == 300 || hpIn(fields) == 99) << hpIn(fields);
        EXPECT_EQ(folIn(fields), 555) << "the emulator's Fol, whichever way the save went";
        // The next open puts back what the fields held before the save.
        main.scripted().answerSaveChanges({toolkit::SaveChoice::Discard});
        main.open(path);
        // Holds for a kill at the last write too: the file goes back to the emulator's values, not
        // forward to the merged ones.
        EXPECT_EQ(fieldsOnDisk(), emulator);
    }
}

// The system's watch tells of a write in place and of a file renamed over the
// path, and goes on watching the new file.
TEST(SystemFileWatch, TellsOfAWriteInPlaceAndOfAFileRenamedOverThePath)
{
    TemporaryFolder folder;
    const fs::path path = folder.write("game.state", Bytes(64, 1));
    QObject owner;
    int told = 0;
    toolkit::QtFileWatch watch;
    // The real watch, not the scripted one. It is declared after the counter and the owner, so it
    // is destroyed before either of them.
    watch.watch(&owner, QString::fromStdString(path.string()), [&told] { ++told; });

    // All three versions are 64 bytes long, so a watch that went by size alone would miss both
    // changes.
    fs::rename(folder.write("new.tmp", Bytes(64, 2)), path);
    // Asks for at least one call, since one change may be reported more than once. The count is
    // then taken as the new base, and the write in place has to raise it further.
    EXPECT_TRUE(QTest::qWaitFor([&] { return told >= 1; }, 10000));
    const int afterRename = told;
    writeFile(path, Bytes(64, 3));
    EXPECT_TRUE(QTest::qWaitFor([&] { return told > afterRename; }, 10000));
}

INSTANTIATE_TEST_SUITE_P(Forms, SharedFile, ::testing::ValuesIn(kForms), testName);
// The ZSNES form is left out: its size never changes, so the size check in that test would fail.
INSTANTIATE_TEST_SUITE_P(Forms, SharedCompressedFile, ::testing::Values(kForms[1], kForms[2]), testName);

}  // namespace
}  // namespace quillmoor::testing
