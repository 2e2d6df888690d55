// Edit > Undo and Redo through the real controls, with saves between and the
// caption's mark after each; File > Reload and the File Changed question's
// Reload after another program changed the file.
#include "character/CharacterLayout.h"
#include "mainwindow/tests/MainWindowHarness.h"
#include "tests/support/SaveStateFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace quillmoor::mainwindow::testing {
namespace {

using character::NumberField;
using quillmoor::testing::readFile;
using toolkit::Answer;
using toolkit::SaveChoice;

constexpr int kShown = 4;  // the page shown at start

// A save state with values the window shows otherwise than stored: a status
// byte of two states at once, a technique byte with an extra bit. Undo must
// put these bytes back, not what the controls showed.
Bytes fileWithOddValues()
{
    Bytes bytes = quillmoor::testing::realisticSaveState();
    // Gives Level a known value other than 0, so that a test can tell an undo back to the file's
    // 12 from a field that was merely emptied.
    putNumber(bytes, character::numberOffset(NumberField::Level, kShown), character::Encoding::Unsigned8, 12);
    quillmoor::testing::putU8(bytes, character::characterOffset(character::kStatusOffset, kShown), 0x03);
    quillmoor::testing::putU8(bytes, character::techniqueOffset(kShown, 3), 0x81);
    return bytes;
}

// Keeps the bytes as first written beside the open editor, so a test can compare the file with
// them after any number of saves.
class UndoRedo : public ::testing::Test {
protected:
    void SetUp() override
    {
        original = fileWithOddValues();
        path = editor.write("game.zst", original);
        editor.open(path);
        // Keyboard focus belongs to the active window. The key() helper sends its keys to the
        // widget in focus, so the window is activated before a test types.
        editor.window().activateWindow();
    }
    bool marked()
    {
        // Without this the caption could still be the one from before the last key or click, and a
        // check for a missing mark could pass or fail by chance.
        QCoreApplication::processEvents();  // the mark follows input once it is handled
        return editor.window().windowTitle().endsWith(QLatin1Char('*'));
    }
    // Sends the key where a real keyboard would, to the focused widget, so a field gets the chance
    // to take Ctrl+Z for itself. The window is used when nothing has the focus.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &editor.window();
        QTest::keyClick(target, key, modifiers);
    }
    void undo() { key(Qt::Key_Z, Qt::ControlModifier); }

    MainWindowHarness editor;
    Bytes original;
    std::filesystem::path path;
};

// Pairs one edit with a reading of all controls it changes. The test compares readings only with
// each other, so a new kind needs no expected values, but its edit must change what shown returns.
struct EditKind {
    const char* name;
    std::function<void(MainWindowHarness&)> edit;
    std::function<QString(MainWindowHarness&)> shown;  // what the controls it touches show
};

// Joins one digit for each technique and the button's caption into one string. In the fixture only
// technique 3 is set, so it begins 001 and ends with "Check All"; any box or caption that an undo
// misses changes the string.
QString techniques(MainWindowHarness& e)
{
    QString shown;
    for (int k = 1; k <= character::kTechniqueCount; ++k)
        shown += e.control<QCheckBox>(QStringLiteral("chkTech_%1").arg(kShown * 100 + k))->isChecked() ? '1' : '0';
    return shown + e.control<QPushButton>(QStringLiteral("cmdCheckAll_%1").arg(kShown * 100))->text();
}

const EditKind kKinds[] = {
    {"typing into a field",
     [](MainWindowHarness& e) { e.retype(e.field(QStringLiteral("txtLevel"), kShown), QStringLiteral("99")); },
     [](MainWindowHarness& e) { return e.field(QStringLiteral("txtLevel"), kShown)->text(); }},
    {"typing into Fol",
     [](MainWindowHarness& e) { e.retype(e.control<QLineEdit>(QStringLiteral("txtFol")), QStringLiteral("4321")); },
     [](MainWindowHarness& e) { return e.control<QLineEdit>(QStringLiteral("txtFol"))->text(); }},
    {"a list choice",
     [](MainWindowHarness& e) {
         // The stored status 0x03 is shown as Normal, so Down chooses Death. Undo shows Normal
         // again, but the file must get its 0x03 back and not the byte for Normal.
         auto* status = e.control<QComboBox>(QStringLiteral("cmbStatus_%1").arg(kShown));
         status->setFocus();
         QTest::keyClick(status, Qt::Key_Down);
     },
     [](MainWindowHarness& e) {
         return e.control<QComboBox>(QStringLiteral("cmbStatus_%1").arg(kShown))->currentText();
     }},
    {"a check box",
     [](MainWindowHarness& e) {
         QTest::mouseClick(e.control<QCheckBox>(QStringLiteral("chkSixthSense_%1").arg(kShown)), Qt::LeftButton);
     },
     [](MainWindowHarness& e) {
         return QString::number(e.control<QCheckBox>(QStringLiteral("chkSixthSense_%1").arg(kShown))->isChecked());
     }},
    {"Check All",
     [](MainWindowHarness& e) {
         // Checking all also covers technique 3, whose stored byte is 0x81. One undo must bring
         // back all boxes, the caption and that byte.
         QTest::mouseClick(e.control<QPushButton>(QStringLiteral("cmdCheckAll_%1").arg(kShown * 100)), Qt::LeftButton);
     },
     techniques},
};

// Every kind runs in the same window, one after another. Each round ends with the file and the
// controls as they were at the start, so the next kind begins from the same state.
TEST_F(UndoRedo, EveryKindOfEditUndoesRedoesAndMarksTheWindowAroundASave)
{
    for (const EditKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const QString before = kind.shown(editor);
        kind.edit(editor);
        const QString after = kind.shown(editor);
        // An edit without a visible effect would make all comparisons below meaningless, so the
        // test stops here instead of going on.
        ASSERT_NE(after, before);
        EXPECT_TRUE(marked());

        undo();
        EXPECT_EQ(kind.shown(editor), before);
        EXPECT_FALSE(marked());  // back where it was opened
        key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(kind.shown(editor), after);
        EXPECT_TRUE(marked());

        // Saving moves the unmarked point to the edited state and keeps the history. That is why
        // the undo below sets the mark and the redo removes it, the reverse of what they did
        // before the save.
        editor.save({Answer::Yes});
        EXPECT_FALSE(marked());
        EXPECT_NE(readFile(path), original);
        undo();  // past the save: the file holds the edit, the window not
        EXPECT_EQ(kind.shown(editor), before);
        EXPECT_TRUE(marked());
        // Ctrl+Shift+Z is the second key for Redo, after Ctrl+Y above, so both are covered in each
        // round.
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(kind.shown(editor), after);
        EXPECT_FALSE(marked());

        // Undone and saved again, the file is byte for byte what it was,
        // the bytes the window could not show included.
        undo();
        editor.save({Answer::Yes});
        EXPECT_FALSE(marked());
        EXPECT_EQ(readFile(path), original) << describeDifferences(original, readFile(path));
        // After the undo the history stands at its start again, with a step left to redo but none
        // to undo, so the two commands cannot both be enabled.
        EXPECT_FALSE(editor.window().menus().editUndo->isEnabled() && editor.window().menus().editRedo->isEnabled());
    }
}

// Two fields are typed into one after the other, each with several keys. Two undos must be enough
// to go back to the opened state, the later field first.
TEST_F(UndoRedo, TypingIsOneStepPerFieldAndCtrlZInAFieldNeverBeeps)
{
    QLineEdit* level = editor.field(QStringLiteral("txtLevel"), kShown);
    QLineEdit* hp = editor.field(QStringLiteral("txtHP"), kShown);
    editor.retype(level, QStringLiteral("300"));  // clamped to 255 on the way: still the one step
    editor.retype(hp, QStringLiteral("77"));
    EXPECT_EQ(level->text(), QStringLiteral("255"));
    // Counted here because only the beeps caused by Ctrl+Z matter; whatever the typing above did
    // is left out.
    const int beeps = editor.scripted().beeps;
    undo();
    EXPECT_EQ(hp->text(), QStringLiteral("0"));
    EXPECT_EQ(level->text(), QStringLiteral("255"));
    undo();
    // Back to the file's 12 in one step, not to something on the way such as 30 or the clamped
    // 255.
    EXPECT_EQ(level->text(), QStringLiteral("12"));
    EXPECT_FALSE(editor.window().menus().editUndo->isEnabled());
    hp->setFocus();
    undo();  // nothing left: the field takes the key silently
    EXPECT_EQ(editor.scripted().beeps, beeps);
    EXPECT_EQ(hp->text(), QStringLiteral("0"));

    // A new edit ends what could be redone; an open starts a new history.
    editor.retype(hp, QStringLiteral("5"));
    EXPECT_FALSE(editor.window().menus().editRedo->isEnabled());
    // The HP edit is unsaved, so the open asks about it first. The answer is queued beforehand, as
    // the question comes up inside open().
    editor.scripted().answerSaveChanges({SaveChoice::Discard});
    editor.open(path);
    EXPECT_FALSE(editor.window().menus().editUndo->isEnabled());
    EXPECT_FALSE(marked());
}

// Inherits the opened file and the key helpers, and adds what is needed to change the file behind
// the editor's back.
class Reload : public UndoRedo {
protected:
    // Stands for another program: it reads the file as it is now, changes the Level byte alone and
    // writes it under the same name. Nothing goes through the window, which keeps showing its old
    // value.
    void changeLevelOutside(int level)
    {
        Bytes changed = readFile(path);
        putNumber(changed, character::numberOffset(NumberField::Level, kShown), character::Encoding::Unsigned8, level);
        editor.write("game.zst", changed);
    }
    QLineEdit* level() { return editor.field(QStringLiteral("txtLevel"), kShown); }
};

TEST_F(Reload, ReadsTheFileAgainAfterTheUnsavedEditsAreSettled)
{
    EXPECT_TRUE(editor.window().menus().fileReload->isEnabled());
    changeLevelOutside(40);
    // Nothing is edited yet, so this reload must not ask anything. The count of two questions at
    // the end of the test confirms it.
    key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(level()->text(), QStringLiteral("40"));

    editor.retype(editor.field(QStringLiteral("txtHP"), kShown), QStringLiteral("9"));
    changeLevelOutside(41);
    // Cancel must stop the reload before the file is read: the window keeps 40 although the file
    // already holds 41.
    editor.scripted().answerSaveChanges({SaveChoice::Cancel});
    key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(level()->text(), QStringLiteral("40"));  // kept, and the edit with it
    EXPECT_TRUE(marked());

    editor.scripted().answerSaveChanges({SaveChoice::Discard});
    key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(level()->text(), QStringLiteral("41"));
    // The HP edit is gone too: a reload replaces everything shown with what the file holds, not
    // just the values that differ in the file.
    EXPECT_EQ(editor.field(QStringLiteral("txtHP"), kShown)->text(), QStringLiteral("0"));
    EXPECT_FALSE(marked());
    // A reload starts a new history like an open does, so an undo cannot bring back edits made to
    // the previous contents.
    EXPECT_FALSE(editor.window().menus().editUndo->isEnabled());
    EXPECT_EQ(editor.scripted().saveChangesQuestions.size(), 2U);
}

TEST_F(Reload, TheFileChangedQuestionsReloadShowsTheFileAndWritesNothing)
{
    editor.retype(level(), QStringLiteral("50"));
    changeLevelOutside(60);
    const Bytes outside = readFile(path);
    // Two answers are used in turn: Yes to the save question, then Reload to the File Changed
    // question, which appears because the file differs from what was opened.
    editor.save({Answer::Yes, Answer::Reload});
    // The last message is that of an open, not of a save, so the save ended by reading the file.
    EXPECT_EQ(editor.scripted().shownMessages.back().text, "Opening the file was successful!");
    EXPECT_EQ(readFile(path), outside);
    EXPECT_EQ(level()->text(), QStringLiteral("60"));
    EXPECT_FALSE(marked());
    // The checks inside the loop run only if the message is found. Without this flag the test
    // would pass even when the question never came.
    bool askedFileChanged = false;
    for (const auto& message : editor.scripted().shownMessages) {
        if (message.title == "File Changed") {
            askedFileChanged = true;
            EXPECT_EQ(message.buttons, opensave::MessageButtons::SaveMineOverwriteReload);
            EXPECT_EQ(message.defaultButton, opensave::DefaultButton::Yes);
        }
    }
    EXPECT_TRUE(askedFileChanged);
}

TEST_F(Reload, IsUnavailableBeforeAFileIsOpen)
{
    // The fixture's editor already has a file open, so a second window without one is needed.
    MainWindowHarness fresh;
    EXPECT_FALSE(fresh.window().menus().fileReload->isEnabled());
    // Calls the command directly, past the disabled menu entry, to show that it also does nothing
    // by itself when no file is open.
    fresh.window().fileCommands().reloadCommand();
    EXPECT_TRUE(fresh.scripted().shownMessages.empty());
}

}  // namespace
}  // namespace quillmoor::mainwindow::testing
