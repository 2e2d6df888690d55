// The unsaved-edits question on Exit, closing and opening over edits; the
// caption's mark; the file given at start, passed on by Editors, dropped on
// the window or chosen from the recent files.
#include "character/CharacterLayout.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/tests/MainWindowHarness.h"
#include "opensave/Messages.h"
#include "tests/support/SaveStateFixture.h"
#include "toolkit/testing/ScriptedToolkit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace quillmoor::mainwindow::testing {
namespace {

using toolkit::Answer;
using toolkit::SaveChoice;

// With a file open the caption starts with this, followed by " - " and the file name; with none
// open the caption is just "Main". The unsaved-edits question uses the same text as its title.
const QString kProgram = QStringLiteral("Quillmoor Save State Editor - Main");

// One main window on the scripted toolkit whose program end is counted, with
// its recent files kept in a folder of its own.
class Editor {
public:
    explicit Editor(const QString& settingsFolder)
    {
        // This comes before the window is made because QSettings::setPath has no effect on
        // QSettings objects that already exist. Two Editors given the same folder therefore share
        // their recent files, as two runs of the program would.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder);
        shell::ShellEnvironment environment;
        // The callback keeps a pointer to this Editor, so the Editor has to stay where it was
        // built for as long as the window can end the program.
        environment.endProgram = [this] { ++ends; };
        window = std::make_unique<MainWindow>(scripted.toolkit(), nullptr, nullptr, std::move(environment));
        window->show();
    }

    QString path(const std::filesystem::path& file) const { return QString::fromStdString(file.string()); }
    void open(const std::filesystem::path& file)
    {
        // The choice is scripted before the trigger, since the file dialog is answered while the
        // action runs.
        scripted.chooseFiles({path(file)});
        window->menus().fileOpen->trigger();
    }
    // Retypes the last digit of a Level; typed back as it was, it is no edit.
    void edit(const QString& digit = QStringLiteral("7"))
    {
        // Level of character index 4, whose page is the one shown at start, so the field can take
        // focus without a tab being clicked first.
        auto* level = window->findChild<QLineEdit*>(QStringLiteral("txtLevel_4"));
        level->setFocus();
        QTest::keyClick(level, Qt::Key_End);
        QTest::keyClick(level, Qt::Key_Backspace);
        QTest::keyClicks(level, digit);
        QCoreApplication::processEvents();  // the caption's mark follows the input
    }
    QString caption() const { return window->windowTitle(); }

    toolkit::ScriptedToolkit scripted;
    // Declared after scripted so that it is destroyed first: the window uses that toolkit until
    // its own end.
    std::unique_ptr<MainWindow> window;
    int ends = 0;
};

// GoogleTest builds a new fixture for each test, so the recent files of one test don't reach
// another. Within a test, every Editor given settings.path() sees what the ones before it stored.
class OpeningWays : public ::testing::Test {
protected:
    std::filesystem::path write(const std::string& name, const Bytes& bytes) { return folder.write(name, bytes); }
    std::filesystem::path goodFile(const std::string& name = "game.zst")
    {
        return write(name, quillmoor::testing::realisticSaveState());
    }

    quillmoor::testing::TemporaryFolder folder;
    QTemporaryDir settings;
};

// Runs each of the three ways with no edit and with an edit answered by Save, Discard and Cancel.
// Only an edit answered by Cancel may stop the way. The unedited cases script Cancel on purpose:
// were the question asked after all, that answer would hold the window back and the case would
// fail.
TEST_F(OpeningWays, UnsavedEditsAreAskedAboutOnExitCloseAndOpen)
{
    enum class Way { Exit, Close, Open };
    struct Case {
        Way way;
        bool changed;
        SaveChoice choice;
        bool goesOn;
    };
    const Case cases[] = {
        {Way::Exit, false, SaveChoice::Cancel, true},  {Way::Exit, true, SaveChoice::Save, true},
        {Way::Exit, true, SaveChoice::Discard, true},  {Way::Exit, true, SaveChoice::Cancel, false},
        {Way::Close, false, SaveChoice::Cancel, true}, {Way::Close, true, SaveChoice::Save, true},
        {Way::Close, true, SaveChoice::Discard, true}, {Way::Close, true, SaveChoice::Cancel, false},
        {Way::Open, false, SaveChoice::Cancel, true},  {Way::Open, true, SaveChoice::Save, true},
        {Way::Open, true, SaveChoice::Discard, true},  {Way::Open, true, SaveChoice::Cancel, false},
    };
    const auto other = goodFile("other.zst");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.way)) + (c.changed ? " changed " : " unchanged ") +
                     std::to_string(static_cast<int>(c.choice)));
        // Written anew for each case, because a case that saves changes game.zst and the next one
        // must start from the original bytes.
        const auto file = goodFile();
        const Bytes before = quillmoor::testing::readFile(file);
        Editor editor(settings.path());
        editor.open(file);
        if (c.changed) editor.edit();
        editor.scripted.answerSaveChanges({c.choice});
        editor.scripted.answer({Answer::Yes});  // the save's own question, when Save is chosen
        bool wentOn = false;
        switch (c.way) {
        case Way::Exit:
            editor.window->menus().fileExit->trigger();
            // Exit has no result to look at, so the counted program end tells whether it went on.
            wentOn = editor.ends == 1;
            break;
        case Way::Close:
            // Closing has two signs that must agree: close() returns false when the window
            // refuses, and the program ends exactly when it returned true.
            wentOn = editor.window->close();
            EXPECT_EQ(editor.ends, wentOn ? 1 : 0);
            break;
        case Way::Open:
            editor.scripted.chooseFiles({editor.path(other)});
            editor.window->menus().fileOpen->trigger();
            // The first request came from editor.open(file) above. A second one means the question
            // let the command through to its dialog; after Cancel the count stays at 1.
            wentOn = !editor.scripted.openDialogRequests.empty() && editor.scripted.openDialogRequests.size() == 2;
            break;
        }
        EXPECT_EQ(wentOn, c.goesOn);
        // An ASSERT, because the checks below read element 0.
        ASSERT_EQ(editor.scripted.saveChangesQuestions.size(), c.changed ? 1U : 0U);
        if (c.changed) {
            EXPECT_EQ(editor.scripted.saveChangesQuestions[0].title, kProgram);
            EXPECT_EQ(editor.scripted.saveChangesQuestions[0].text,
                      QStringLiteral("Save the changes to game.zst first?"));
        }
        // Only an edit answered by Save may touch the file. The save's own question and the
        // changed bytes are both held to this, so Discard must show neither.
        const bool saved = c.changed && c.choice == SaveChoice::Save;
        EXPECT_EQ(editor.scripted.showed(opensave::messages::saveQuestion().text), saved);
        EXPECT_EQ(quillmoor::testing::readFile(file) != before, saved);
    }
}

// Choosing Save and then refusing the save's own question leaves the edit unsaved. Exit must then
// stop, or the edit would be lost without the player having chosen Discard.
TEST_F(OpeningWays, SaveThatDoesNotCompleteKeepsTheWindow)
{
    Editor editor(settings.path());
    editor.open(goodFile());
    editor.edit();
    editor.scripted.answerSaveChanges({SaveChoice::Save});
    editor.scripted.answer({Answer::No});  // "Are you sure ...?" No
    editor.window->menus().fileExit->trigger();
    EXPECT_EQ(editor.ends, 0);
    EXPECT_TRUE(editor.caption().endsWith(QLatin1Char('*')));
}

TEST_F(OpeningWays, CaptionMarkFollowsEditsSavesOpensAndClamps)
{
    Editor editor(settings.path());
    const auto file = goodFile();
    EXPECT_EQ(editor.caption(), QStringLiteral("Main"));
    editor.open(file);
    EXPECT_EQ(editor.caption(), kProgram + " - game.zst");
    editor.edit();
    EXPECT_EQ(editor.caption(), kProgram + " - game.zst*");
    editor.scripted.answer({Answer::Yes});
    editor.window->menus().fileSave->trigger();
    EXPECT_EQ(editor.caption(), kProgram + " - game.zst");
    // The save left the Level ending in 7, so retyping the default digit would change nothing; 8
    // makes it a real edit.
    editor.edit(QStringLiteral("8"));
    // The edit to 8 is still pending, so opening the same file again asks first. Discard drops the
    // edit, and the mark goes with it.
    editor.scripted.answerSaveChanges({SaveChoice::Discard});
    editor.open(file);
    EXPECT_EQ(editor.caption(), kProgram + " - game.zst");

    // A stored Stamina of 1200 is shown as 1000: the next save writes it.
    Bytes clamped = quillmoor::testing::realisticSaveState();
    // Once clamped, the window holds 1000 where the file holds 1200. The two differ although
    // nothing was typed, so the mark is expected straight after the open.
    putNumber(clamped, character::numberOffset(character::NumberField::Stamina, 0), character::Encoding::Signed16,
              1200);
    // This answer should stay unused. The one question counted below is the earlier one, about the
    // edit to 8.
    editor.scripted.answerSaveChanges({SaveChoice::Discard});
    editor.open(write("clamped.zst", clamped));
    EXPECT_EQ(editor.caption(), kProgram + " - clamped.zst*");
    EXPECT_EQ(editor.scripted.saveChangesQuestions.size(), 1U);  // the unchanged window before was not asked
}

TEST_F(OpeningWays, FileGivenAtStartOpensLikeFileOpen)
{
    const auto good = goodFile("start.zst");
    const auto bad = write("bad.zst", Bytes(1000, 0x20));
    const QString previous = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back at the end. The checks in
    // between are EXPECTs, which let a failing test still reach that line.
    QDir::setCurrent(QString::fromStdString(folder.path().string()));
    {
        Editor editor(settings.path());
        editor.window->fileCommands().openStartFile(QStringLiteral("start.zst"));  // relative to the current folder
        EXPECT_TRUE(editor.scripted.showed(opensave::messages::openSucceeded().text));
        EXPECT_EQ(editor.caption(), kProgram + " - start.zst");
        // Only the bare name was passed, yet the save target is the full path, so a save doesn't
        // depend on the current folder.
        EXPECT_EQ(editor.window->workflow().saveTarget(), good);
        EXPECT_TRUE(editor.scripted.openDialogRequests.empty());
    }
    {
        Editor editor(settings.path());
        editor.window->fileCommands().openStartFile(QStringLiteral("bad.zst"));
        EXPECT_TRUE(editor.scripted.showed(opensave::messages::notASaveState(bad.string()).text));
        EXPECT_EQ(editor.caption(), QStringLiteral("Main"));
        EXPECT_FALSE(editor.window->workflow().hasSaveTarget());
    }
    {
        Editor editor(settings.path());
        // Only some message is required here, not a particular text, as long as it isn't the
        // success one and no save target is set.
        editor.window->fileCommands().openStartFile(QStringLiteral("missing.zst"));
        EXPECT_FALSE(editor.scripted.shownMessages.empty());
        EXPECT_FALSE(editor.scripted.showed(opensave::messages::openSucceeded().text));
        EXPECT_FALSE(editor.window->workflow().hasSaveTarget());
    }
    QDir::setCurrent(previous);
}

TEST_F(OpeningWays, EditorsPassesTheOpenFileToTheOtherProgram)
{
    Editor editor(settings.path());
    // Triggered once before any file is open and once after, so entry 0 of the started lists is
    // the start without a file and entry 1 the one with it.
    editor.window->menus().editorsOther->trigger();
    const auto file = goodFile();
    editor.open(file);
    editor.window->menus().editorsOther->trigger();
    ASSERT_EQ(editor.scripted.startedArguments.size(), 2U);
    EXPECT_TRUE(editor.scripted.startedArguments[0].isEmpty());
    EXPECT_EQ(editor.scripted.startedArguments[1], QStringList{editor.path(file)});
    EXPECT_TRUE(editor.scripted.startedPrograms[1].endsWith(QStringLiteral("Quillmoor Save State Editor - Item")));
}

TEST_F(OpeningWays, OneDroppedFileOpensOtherDropsAreRefused)
{
    Editor editor(settings.path());
    const auto file = goodFile("dropped.zst");
    auto drag = [&](QWidget* target, QMimeData& data) {
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // A target that refuses the drag gets no drop, as in Qt's own drag and drop, so a refusal
        // ends here.
        if (!enter.isAccepted()) return false;
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        // Lets work queued by the drop run before the caller looks at the window.
        QCoreApplication::processEvents();
        return drop.isAccepted();
    };
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(editor.path(file)), QUrl::fromLocalFile(editor.path(goodFile("b.zst")))});
    EXPECT_FALSE(drag(editor.window.get(), two));
    QMimeData text;
    text.setText(QStringLiteral("1234"));
    // A QLineEdit takes dropped text by default, so this shows that the field has been kept from
    // doing so.
    auto* field = editor.window->findChild<QLineEdit*>(QStringLiteral("txtFol"));
    EXPECT_FALSE(drag(field, text));
    EXPECT_FALSE(editor.window->workflow().hasSaveTarget());

    QMimeData one;
    one.setUrls({QUrl::fromLocalFile(editor.path(file))});
    EXPECT_TRUE(drag(field, one));  // over a field, the window takes it
    EXPECT_EQ(editor.caption(), kProgram + " - dropped.zst");
    EXPECT_TRUE(field->text() != QStringLiteral("1234"));
}

TEST_F(OpeningWays, RecentFilesAreSharedAcrossRunsNewestFirst)
{
    const auto first = goodFile("first.zst");
    const auto second = goodFile("second.zst");
    const auto gone = goodFile("gone.zst");
    {
        // This run is destroyed at the end of the block, so the next Editor can know the files
        // only from the stored settings.
        Editor run(settings.path());
        run.open(gone);
        run.open(first);
        run.open(second);
        // Opening first.zst again moves it to the top instead of listing it twice: gone, first,
        // second, first gives first, second, gone.
        run.open(first);
    }
    // Removed after it was listed: its entry stays in place as number 3 but can't be chosen.
    std::filesystem::remove(gone);
    Editor run(settings.path());
    QMenu* recent = run.window->menus().fileOpenRecent;
    // The menu is never really popped up here, so the signal is sent by hand to have its entries
    // filled in.
    emit recent->aboutToShow();
    QStringList captions;
    for (QAction* entry : recent->actions()) captions << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
    EXPECT_EQ(captions, (QStringList{"&1 " + run.path(first), "&2 " + run.path(second), "&3 " + run.path(gone), "-",
                                     "Clear List"}));
    EXPECT_FALSE(recent->actions()[2]->isEnabled());

    // The dialog starts where the last file was and offers every file.
    run.window->menus().fileOpen->trigger();
    ASSERT_EQ(run.scripted.openDialogRequests.size(), 1U);
    EXPECT_EQ(run.scripted.openDialogRequests[0].startFolder, QString::fromStdString(folder.path().string()));
    EXPECT_TRUE(run.scripted.openDialogRequests[0].offerAllFiles);

    // Entry 1 is second.zst, the second newest; the actions are counted from 0 while the captions
    // count from 1.
    recent->actions()[1]->trigger();
    EXPECT_EQ(run.caption(), kProgram + " - second.zst");

    emit recent->aboutToShow();
    recent->actions().back()->trigger();  // Clear List
    emit recent->aboutToShow();
    // A cleared list leaves a single entry that can't be chosen, with neither a separator nor
    // Clear List.
    ASSERT_EQ(recent->actions().size(), 1);
    EXPECT_FALSE(recent->actions()[0]->isEnabled());
}

}  // namespace
}  // namespace quillmoor::mainwindow::testing
