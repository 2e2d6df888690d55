/*
 * Installs the menus of either editor on a small window with one text field and checks the
 * entries, their shortcuts and what the commands do. The fixture's start() joins the window to a
 * scripted toolkit, a temporary folder for the programs' files and a callback that counts program
 * ends, so a command leaves its trace in lists and counters that the tests read afterwards. The
 * field holds selected text and the focus, which shows whether a key went to a menu or to the
 * field. Commands that show a modal dialog block until it closes, so ModalAnswerer must exist
 * before such a command is given. One test swaps in the real desktop shell and runs a small script
 * as the other program.
 */
#include "shell/EditorMenus.h"

#include "tests/support/Waits.h"
#include "toolkit/SystemToolkit.h"
#include "toolkit/testing/ScriptedToolkit.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace quillmoor::shell {
namespace {

// Set by the build, so the expected program file names follow the platform.
const QString exeSuffix = QStringLiteral(QUILLMOOR_TEST_EXECUTABLE_SUFFIX);

// One line per menu and per entry: object name, caption, shortcuts, and
// "(unavailable)" for a disabled entry.
QStringList describeMenuBar(QMainWindow& window)
{
    // The order of the lines is the order on screen, so an entry that was moved, added or renamed
    // shows up in the comparison as well as one that is missing.
    QStringList lines;
    for (QAction* top : window.menuBar()->actions()) {
        QMenu* menu = top->menu();
        lines << menu->objectName() + ' ' + menu->title();
        for (QAction* entry : menu->actions()) {
            // A separator has no caption worth comparing, so a dash takes its place. The parts of
            // a line keep a fixed order: Redo comes out as "  mnuEditRedo &Redo Ctrl+Y,
            // Ctrl+Shift+Z (unavailable)".
            QString line =
                "  " + entry->objectName() + ' ' + (entry->isSeparator() ? QStringLiteral("-") : entry->text());
            QStringList keys;
            for (const QKeySequence& key : entry->shortcuts()) keys << key.toString(QKeySequence::PortableText);
            if (!keys.isEmpty()) line += ' ' + keys.join(QStringLiteral(", "));
            if (!entry->isEnabled()) line += " (unavailable)";
            lines << line;
        }
    }
    return lines;
}

// Answers whatever modal dialog comes up: notes its name, lets a test act on
// it, and closes it, so a command that shows one returns.
class ModalAnswerer {
public:
    explicit ModalAnswerer(std::function<void(QWidget&)> act = {}) : act_(std::move(act))
    {
        // A modal dialog runs its own event loop inside the command that shows it, and the code
        // after that command waits. The timer still fires in that inner loop, which is how the
        // dialog can be reached at all.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // Most ticks may find no dialog, before the command is given or after the answer.
            if (modal == nullptr) return;
            shown << modal->objectName();
            if (act_) act_(*modal);
            // Closing comes last, whatever the test's action did or found, so the inner event loop
            // ends and the command returns.
            modal->close();
        });
        // The timer repeats every 10 milliseconds, so one answerer serves several dialogs that
        // come one after another.
        timer_.start(10);
    }

    QStringList shown;

private:
    std::function<void(QWidget&)> act_;
    // Declared last and so destroyed first: no tick can reach act_ or shown after they are gone.
    QTimer timer_;
};

class EditorMenusTest : public ::testing::Test {
protected:
    struct Editor {
        QMainWindow window;
        // The window takes ownership of the field when it becomes the central widget; this pointer
        // is only for access.
        QLineEdit* field = nullptr;
        EditorMenus menus;
    };

    // Takes the toolkit by reference, so a caller that brings its own must keep it alive longer
    // than the editor returned.
    std::unique_ptr<Editor> start(EditorProgram program, toolkit::Toolkit& toolkit)
    {
        auto editor = std::make_unique<Editor>();
        editor->field = new QLineEdit(QStringLiteral("Gerald"));
        editor->window.setCentralWidget(editor->field);
        // Ending the program only raises a counter here. The temporary folder is empty unless a
        // test writes a file into it, and the other parts of the environment keep their defaults.
        editor->menus = installEditorMenus(editor->window, program, toolkit,
                                           ShellEnvironment{folder.path(), [this] { ++programEnds; }, {}, {}, {}});
        editor->window.show();
        editor->window.activateWindow();
        EXPECT_TRUE(quillmoor::testing::waitUntilActive(&editor->window));
        editor->field->setFocus();
        // With the whole text selected, a Ctrl+X that gets through to the field empties it, which
        // the key tests use to tell where the key went.
        editor->field->selectAll();
        return editor;
    }
    std::unique_ptr<Editor> start(EditorProgram program) { return start(program, scripted.toolkit()); }

    QString inFolder(const QString& name) const { return folder.path() + '/' + name; }

    toolkit::ScriptedToolkit scripted;
    QTemporaryDir folder;
    int programEnds = 0;
};

TEST_F(EditorMenusTest, BothMenuBarsHaveEveryEntryWithItsCaptionAndShortcut)
{
    const QStringList main = {
        "mnuFile &File",
        "  mnuFileOpen &Open Ctrl+O",
        "  mnuFileOpenRecent Open &Recent",
        "  mnuFileOpenRunningGame Open Runnin&g Game…",
        "  mnuFileBackups &Backups… (unavailable)",
        "  mnuFileReload Re&load Ctrl+R (unavailable)",
        "  mnuFileSave &Save Ctrl+S (unavailable)",
        "  mnuFileSaveAs Save &As… Ctrl+Shift+S (unavailable)",
        "  mnuFileDash -",
        "  mnuFileExit E&xit Ctrl+X",
        "mnuEdit E&dit",
        "  mnuEditUndo &Undo Ctrl+Z (unavailable)",
        "  mnuEditRedo &Redo Ctrl+Y, Ctrl+Shift+Z (unavailable)",
        "mnuEditor &Editors",
        "  mnuEditorsItem &Item F6",
        "mnuHelp &Help",
        "  mnuHelpHelp &Help F1",
        "  mnuHelpDash -",
        "  mnuHelpAbout &About Ctrl+A",
    };
    // Differs from the main editor's list in the Exit key, in the name and entry of the Editors
    // menu, and in the additional Search for Item. The object names are part of the expectation
    // too: mnuEditors here, mnuEditor there.
    const QStringList item = {
        "mnuFile &File",
        "  mnuFileOpen &Open Ctrl+O",
        "  mnuFileOpenRecent Open &Recent",
        "  mnuFileOpenRunningGame Open Runnin&g Game…",
        "  mnuFileBackups &Backups… (unavailable)",
        "  mnuFileReload Re&load Ctrl+R (unavailable)",
        "  mnuFileSave &Save Ctrl+S (unavailable)",
        "  mnuFileSaveAs Save &As… Ctrl+Shift+S (unavailable)",
        "  mnuFileDash -",
        "  mnuFileExit E&xit Ctrl+E",
        "mnuEdit E&dit",
        "  mnuEditUndo &Undo Ctrl+Z (unavailable)",
        "  mnuEditRedo &Redo Ctrl+Y, Ctrl+Shift+Z (unavailable)",
        "mnuEditors &Editors",
        "  mnuEditorsMain &Main F5",
        "mnuHelp &Help",
        "  mnuHelpHelp &Help F1",
        "  mnuHelpSearchForItem &Search for Item F2",
        "  mnuHelpDash -",
        "  mnuHelpAbout &About Ctrl+A",
    };
    auto mainEditor = start(EditorProgram::Main);
    EXPECT_EQ(describeMenuBar(mainEditor->window), main);
    auto itemEditor = start(EditorProgram::Item);
    EXPECT_EQ(describeMenuBar(itemEditor->window), item);

    // The entries handed back to the window are the ones in the menus.
    const EditorMenus& menus = itemEditor->menus;
    // The comparison of texts above cannot see a pointer that was handed back for the wrong entry,
    // so each pointer is matched with the object name it must carry.
    const std::pair<QAction*, const char*> handed[] = {
        {menus.fileOpen, "mnuFileOpen"},       {menus.fileSave, "mnuFileSave"},
        {menus.fileExit, "mnuFileExit"},       {menus.editorsOther, "mnuEditorsMain"},
        {menus.helpHelp, "mnuHelpHelp"},       {menus.helpSearchForItem, "mnuHelpSearchForItem"},
        {menus.helpAbout, "mnuHelpAbout"},     {menus.fileReload, "mnuFileReload"},
        {menus.editUndo, "mnuEditUndo"},       {menus.editRedo, "mnuEditRedo"},
        {menus.fileBackups, "mnuFileBackups"}, {menus.fileSaveAs, "mnuFileSaveAs"},
    };
    for (const auto& [action, name] : handed) {
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(action->objectName(), name);
    }
    // The main editor has no such entry, so this pointer is null there and must be checked before
    // use in code shared by both programs.
    EXPECT_EQ(mainEditor->menus.helpSearchForItem, nullptr);
}

TEST_F(EditorMenusTest, ExitKeyEndsTheProgramFromInsideATextField)
{
    // Both keys mean something to a text field as well: Ctrl+X cuts, and the menu has to win over
    // that in the main editor.
    const std::pair<EditorProgram, Qt::Key> cases[] = {{EditorProgram::Main, Qt::Key_X},
                                                       {EditorProgram::Item, Qt::Key_E}};
    for (const auto& [program, key] : cases) {
        // Both rounds share the fixture's counter, so it starts again from zero for the second
        // program.
        programEnds = 0;
        auto editor = start(program);
        QTest::keyClick(editor->field, key, Qt::ControlModifier);
        EXPECT_EQ(programEnds, 1) << static_cast<int>(program);
        // The text was selected, so a Ctrl+X seen by the field would have left it empty.
        EXPECT_EQ(editor->field->text(), "Gerald") << "the field must not see the key";
    }
}

TEST_F(EditorMenusTest, KeysThatAreNoShortcutOfThisProgramStayWithTheField)
{
    // Ctrl+X is Exit only in the main editor; in the item editor's fields it cuts.
    auto editor = start(EditorProgram::Item);
    QTest::keyClick(editor->field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(programEnds, 0);
    // The opposite outcome to the main editor's: the selected text was cut, so the field is empty
    // and no program end was counted.
    EXPECT_EQ(editor->field->text(), "");
}

TEST_F(EditorMenusTest, FileExitAndClosingTheWindowEndTheProgramWhateverElseIsOpen)
{
    auto editor = start(EditorProgram::Main);
    editor->menus.fileExit->trigger();
    EXPECT_EQ(programEnds, 1);

    // Qt ends an application by itself only when its last window closes. With this one still
    // showing, the end must come from closing the editor's own window.
    QWidget otherWindow;
    otherWindow.show();
    editor->window.close();
    // The count runs on from Exit's one, so closing the window must add exactly one.
    EXPECT_EQ(programEnds, 2);
}

TEST_F(EditorMenusTest, AboutKeyShowsANewAboutDialogFromInsideATextField)
{
    auto editor = start(EditorProgram::Item);
    QColor secondShowing;
    int showing = 0;
    // Runs inside the dialog's event loop. A failed ASSERT leaves only this function, and the
    // answerer still closes the dialog.
    ModalAnswerer answerer([&](QWidget& dialog) {
        auto* link = dialog.findChild<QLabel*>(QStringLiteral("lblLink"));
        ASSERT_NE(link, nullptr);
        // The first showing uses a link and the second reads the colour of the same link. If the
        // dialog were kept and shown again, the magenta of the first would still be there.
        if (++showing == 1) {
            QTest::mouseClick(link, Qt::RightButton);  // turns it magenta, opens nothing
        } else {
            secondShowing = link->palette().color(QPalette::WindowText);
        }
    });
    for (int showingAsked = 0; showingAsked < 2; ++showingAsked) {
        // As a desktop would, give the window back its focus after the dialog.
        editor->window.activateWindow();
        ASSERT_TRUE(quillmoor::testing::waitUntilActive(&editor->window));
        editor->field->setFocus();
        QTest::keyClick(editor->field, Qt::Key_A, Qt::ControlModifier);
    }

    EXPECT_EQ(answerer.shown, QStringList({"frmAbout", "frmAbout"}));
    // The colour starts out invalid, so this fails as well if the second dialog never came up.
    EXPECT_EQ(secondShowing, QColor(0, 0, 255)) << "each showing starts with its links at rest";
    EXPECT_EQ(editor->field->selectedText(), "Gerald") << "Ctrl+A must not reach the field";
}

TEST_F(EditorMenusTest, HelpAndEditorsOpenTheirFileFromTheProgramFolderOrSayItIsMissing)
{
    struct Case {
        const char* name;
        EditorProgram program;
        // A pointer to a member of EditorMenus, so the same loop can trigger a different command
        // for each case.
        QAction* EditorMenus::*command;
        bool present;
        QString file;
        std::string message;  // empty: none
    };
    // The two endings differ only in "text file" and "exe file": help uses the first, starting the
    // other program the second.
    const std::string textFix =
        " couldn't be found. To fix this problem check to see if the file is in the same "
        "folder as the text file.";
    const std::string exeFix =
        " couldn't be found. To fix this problem check to see if the file is in the same "
        "folder as the exe file.";
    const QString mainText = "Quillmoor Save State Editor - Main.txt";
    const QString itemText = "Quillmoor Save State Editor - Item.txt";
    // Programs carry the platform's suffix and help texts always end in .txt, so only the program
    // names are built with it.
    const QString mainExe = "Quillmoor Save State Editor - Main" + exeSuffix;
    const QString itemExe = "Quillmoor Save State Editor - Item" + exeSuffix;
    const Case cases[] = {
        {"main help", EditorProgram::Main, &EditorMenus::helpHelp, true, mainText, ""},
        {"main help missing", EditorProgram::Main, &EditorMenus::helpHelp, false, mainText,
         mainText.toStdString() + textFix},
        {"item help", EditorProgram::Item, &EditorMenus::helpHelp, true, itemText, ""},
        {"item help missing", EditorProgram::Item, &EditorMenus::helpHelp, false, itemText,
         itemText.toStdString() + textFix},
        {"main starts item", EditorProgram::Main, &EditorMenus::editorsOther, true, itemExe, ""},
        {"item missing", EditorProgram::Main, &EditorMenus::editorsOther, false, itemExe,
         itemExe.toStdString() + exeFix},
        {"item starts main", EditorProgram::Item, &EditorMenus::editorsOther, true, mainExe, ""},
        {"main missing", EditorProgram::Item, &EditorMenus::editorsOther, false, mainExe,
         mainExe.toStdString() + exeFix},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new toolkit for each case, so its lists start empty. It is declared before the editor
        // and therefore outlives it.
        toolkit::ScriptedToolkit desktop;
        // No file is written to the folder in any case; the desktop's answer alone plays the part
        // of a file that is there. When it refuses, help finds no text to read itself either, so
        // the message is the only outcome left.
        desktop.desktopSucceeds = c.present;
        auto editor = start(c.program, desktop.toolkit());
        (editor->menus.*c.command)->trigger();

        const QStringList asked = desktop.openedDocuments + desktop.startedPrograms;
        // The two lists are joined, so equality with a single path means one request in all. For
        // "item missing" that is the item program in the folder, and the message then begins with
        // the same file name.
        EXPECT_EQ(asked, QStringList{inFolder(c.file)});
        if (c.message.empty()) {
            EXPECT_TRUE(desktop.shownMessages.empty());
        } else {
            ASSERT_EQ(desktop.shownMessages.size(), 1u);
            // The whole message is compared, so a changed title, icon or button fails just as a
            // changed text does.
            EXPECT_EQ(desktop.shownMessages[0], (opensave::Message{c.message, "Error", opensave::MessageIcon::Error,
                                                                   opensave::MessageButtons::Ok}));
        }
    }
}

TEST_F(EditorMenusTest, HelpTheDesktopCannotShowOpensInAWindowOfItsOwnThatEscCloses)
{
    const QString name = "Quillmoor Save State Editor - Item.txt";
    // The file really exists this time, which separates a desktop that cannot show the text from a
    // text that is missing.
    QFile text(inFolder(name));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Item editor help\n  F2  Help > Search for Item\n");
    text.close();
    scripted.desktopSucceeds = false;  // no viewer for the text
    auto editor = start(EditorProgram::Item);
    QTest::keyClick(editor->field, Qt::Key_F1);

    EXPECT_EQ(scripted.openedDocuments, QStringList{inFolder(name)}) << "the desktop is asked first";
    EXPECT_TRUE(scripted.shownMessages.empty()) << "the text is there: no message";
    // A QPointer turns null when its object is deleted. The wait further down depends on that, as
    // a plain pointer would be left dangling.
    QPointer<QWidget> help = editor->window.findChild<QWidget*>(QStringLiteral("frmHelpText"));
    ASSERT_FALSE(help.isNull());
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowTitle(), name);
    auto* view = help->findChild<QPlainTextEdit*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->toPlainText(), "Item editor help\n  F2  Help > Search for Item\n");
    EXPECT_TRUE(view->isReadOnly());

    help->activateWindow();
    // The focus inside the window and the Escape key only count once the window is active.
    ASSERT_TRUE(quillmoor::testing::waitUntilActive(help));
    EXPECT_EQ(help->focusWidget(), view) << "the text takes the keys, for the arrow keys";
    QTest::keyClick(view, Qt::Key_Escape);
    // Closing and deleting are two steps, and the second may need the event loop, so the check
    // polls for the pointer to become null. A window that was merely hidden would fail it.
    EXPECT_TRUE(quillmoor::testing::waitUntil([&] { return help.isNull(); })) << "Esc closes the window and it goes";

    // A text that cannot be read is still missing, whatever the desktop says.
    ASSERT_TRUE(QFile::remove(inFolder(name)));
    editor->menus.helpHelp->trigger();
    EXPECT_TRUE(scripted.showed(name.toStdString() +
                                " couldn't be found. To fix this problem check to see if the file is in the same "
                                "folder as the text file."));
    // The first help window is already deleted, so a window found here could only come from this
    // second request.
    EXPECT_EQ(editor->window.findChild<QWidget*>(QStringLiteral("frmHelpText")), nullptr);
}

TEST_F(EditorMenusTest, EveryUseOfEditorsStartsAnotherProgramAndKeysWorkFromAField)
{
    auto editor = start(EditorProgram::Item);
    QTest::keyClick(editor->field, Qt::Key_F5);
    editor->menus.editorsOther->trigger();
    const QString main = inFolder("Quillmoor Save State Editor - Main" + exeSuffix);
    // One start from the key and one from the menu entry. The second is not held back because the
    // program was started before.
    EXPECT_EQ(scripted.startedPrograms, QStringList({main, main}));
}

TEST_F(EditorMenusTest, WithoutAFolderGivenTheFilesAreLookedForBesideTheRunningProgram)
{
    QMainWindow window;
    // The environment is left out, so the folder falls back to the running program's own. The
    // window is never shown, since triggering an action needs neither focus nor a visible menu.
    const EditorMenus menus = installEditorMenus(window, EditorProgram::Main, scripted.toolkit());
    menus.helpHelp->trigger();
    menus.editorsOther->trigger();
    const QString folderOfProgram = QCoreApplication::applicationDirPath();
    EXPECT_EQ(scripted.openedDocuments, QStringList{folderOfProgram + "/Quillmoor Save State Editor - Main.txt"});
    // The scripted toolkit only notes the paths, so nothing has to exist beside the test program.
    EXPECT_EQ(scripted.startedPrograms,
              QStringList{folderOfProgram + "/Quillmoor Save State Editor - Item" + exeSuffix});
}

TEST_F(EditorMenusTest, TheRealDesktopStartsTheOtherProgramEachTimeAndReportsMissingFiles)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the stand-in program is a shell script";
#else
    const QString marker = inFolder("started");
    QFile program(inFolder("Quillmoor Save State Editor - Item"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    // Each run appends a line and does not overwrite the file, so two starts leave two lines. The
    // marker's path is quoted in case it contains spaces.
    program.write(QStringLiteral("#!/bin/sh\necho started >> '%1'\n").arg(marker).toUtf8());
    // Closing writes out the script before it is started; Linux also refuses to run a file that is
    // still open for writing.
    program.close();
    // A newly written file is not executable, and without this permission the start would fail.
    program.setPermissions(program.permissions() | QFileDevice::ExeOwner);

    toolkit::QtDesktopShell realDesktop;
    toolkit::Toolkit& stub = scripted.toolkit();
    // Only the desktop is real. Messages still go to the scripted toolkit, so the missing files
    // below are noted there and no box waits for an answer.
    toolkit::Toolkit toolkit{stub.messages, stub.openDialog, stub.pointer, stub.beeper, realDesktop, stub.fileWatch};

    auto mainEditor = start(EditorProgram::Main, toolkit);
    mainEditor->menus.editorsOther->trigger();
    mainEditor->menus.editorsOther->trigger();
    const auto startedTwice = [&] {
        QFile written(marker);
        // Until the first script has run there is no marker and opening it fails, which counts as
        // not yet. The exact comparison rejects a single start as well as a third.
        return written.open(QIODevice::ReadOnly) && written.readAll() == "started\nstarted\n";
    };
    // The scripts run as separate processes, and starting them does not wait for them to finish,
    // so the marker has to be polled.
    EXPECT_TRUE(quillmoor::testing::waitUntil(startedTwice));
    EXPECT_TRUE(scripted.shownMessages.empty());

    // The folder holds neither the main editor nor the item editor's help text.
    auto itemEditor = start(EditorProgram::Item, toolkit);
    itemEditor->menus.editorsOther->trigger();
    itemEditor->menus.helpHelp->trigger();
    // Off Windows the program's name has no suffix, so the message names it without one.
    EXPECT_TRUE(
        scripted.showed("Quillmoor Save State Editor - Main couldn't be found. To fix this problem check to "
                        "see if the file is in the same folder as the exe file."));
    EXPECT_TRUE(
        scripted.showed("Quillmoor Save State Editor - Item.txt couldn't be found. To fix this problem check "
                        "to see if the file is in the same folder as the text file."));
#endif
}

TEST_F(EditorMenusTest, EachHelpTextBesideTheProgramsNamesEveryMenuEntryWithItsShortcut)
{
    for (EditorProgram program : {EditorProgram::Main, EditorProgram::Item}) {
        auto editor = start(program);
        const QString name = program == EditorProgram::Main ? "Quillmoor Save State Editor - Main.txt"
                                                            : "Quillmoor Save State Editor - Item.txt";
        // The help texts are read from the folder the build names and not from the temporary one,
        // so adding or renaming a shortcut entry without updating its text fails here.
        QFile file(QStringLiteral(QUILLMOOR_TEST_PROGRAM_DIR) + '/' + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QString help = QString::fromUtf8(file.readAll());
        for (QAction* entry : editor->window.findChildren<QAction*>()) {
            // Separators and entries without a key, such as Backups, are passed over. For Redo,
            // which has two, shortcut() gives the first, so the text must name Ctrl+Y.
            if (entry->shortcut().isEmpty()) continue;
            // The ampersand marks the access key and is no part of the caption as read: "&Search
            // for Item" becomes "Search for Item".
            const QString caption = QString(entry->text()).remove('&');
            const QString shortcut = entry->shortcut().toString(QKeySequence::PortableText);
            // Looks for the shortcut, at least one space, a menu name of one word, " > " and the
            // caption, as in "F2  Help > Search for Item". Shortcut and caption are escaped
            // because the plus sign in Ctrl+S would otherwise act as a repeat.
            EXPECT_TRUE(help.contains(QRegularExpression(QRegularExpression::escape(shortcut) + " +\\w+ > " +
                                                         QRegularExpression::escape(caption))))
                << name.toStdString() << ": " << shortcut.toStdString() << ' ' << caption.toStdString();
        }
    }
}

}  // namespace
}  // namespace quillmoor::shell
