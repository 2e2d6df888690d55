/*
 * Builds the menu bar of an editor window and connects the commands that both programs share:
 * leaving, help, starting the other editor and the About dialog. installEditorMenus creates the
 * entries, wireShellCommands connects them, and two event filters owned by the window then take
 * over its shortcuts and its closing. Exit and closing the window are separate paths that run the
 * same steps: ask mayEnd, call remember, call endProgram. The handlers and filters keep their own
 * copies of the environment's functions, so its defaults must be filled in before any of them is
 * made. The toolkit is held by reference and must outlive the window's use of it.
 */
#include "shell/EditorMenus.h"

#include "shell/AboutDialog.h"
#include "shell/HelpTextWindow.h"
#include "shell/ProgramFiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace quillmoor::shell {

namespace {

// Text fields claim some standard keys (Ctrl+X, Ctrl+A, ...) before the
// window's shortcuts see them. The menus of these programs come first: an
// available menu entry's shortcut acts as that entry, whatever has focus.
class MenuShortcutsFirst final : public QObject {
public:
    // The window is the parent, so the filter goes when the window does. The entries are guarded
    // pointers that turn null if an action is deleted first.
    MenuShortcutsFirst(QMainWindow& window, QList<QPointer<QAction>> entries)
        : QObject(&window), window_(window), entries_(std::move(entries))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt sends ShortcutOverride to the focused widget before it tries shortcuts; a widget that
        // accepts it gets the key as ordinary input instead.
        if (event->type() != QEvent::ShortcutOverride) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // The filter sits on the whole application and sees events for every object, so keys
        // pressed in other windows, such as dialogs, are let through untouched.
        if (widget == nullptr || widget->window() != &window_) return false;
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (const QPointer<QAction>& entry : entries_) {
            // Availability is checked at each key press. While Edit > Undo is disabled, Ctrl+Z is
            // left to the text field; once it is enabled, the same key runs the menu entry. All of
            // an entry's shortcuts count, not just the first.
            if (entry && entry->isEnabled() && entry->shortcuts().contains(pressed)) {
                // Unaccepted and kept from the field, the key goes on to the menu.
                event->ignore();
                return true;
            }
        }
        return false;
    }

private:
    QMainWindow& window_;
    QList<QPointer<QAction>> entries_;
};

// Closing the main window ends the program even while other windows of it
// are open, unless mayEnd keeps it (unsaved edits the user did not let go).
class EndOnClose final : public QObject {
public:
    EndOnClose(QMainWindow& window, std::function<void()> endProgram, std::function<bool()> mayEnd,
               std::function<void()> remember)
        : QObject(&window),
          endProgram_(std::move(endProgram)),
          mayEnd_(std::move(mayEnd)),
          remember_(std::move(remember))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only the close request matters here; other events go on to the window.
        if (event->type() != QEvent::Close) return false;
        // Ignoring the event keeps the window open, and returning true stops the window from
        // handling it and accepting it after all.
        if (mayEnd_ && !mayEnd_()) {
            event->ignore();
            return true;
        }
        // Called while the window is still open and before the program is told to end, so that its
        // place can still be read.
        if (remember_) remember_();
        endProgram_();
        // Returning false lets the window carry on with its own close handling.
        return false;
    }

private:
    std::function<void()> endProgram_;
    std::function<bool()> mayEnd_;
    std::function<void()> remember_;
};

// An empty key sequence gives an entry without a shortcut, which installEditorMenus later leaves
// out of the shortcut filter.
QAction* addEntry(QMenu* menu, const char* objectName, const QString& caption, const QKeySequence& shortcut)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(objectName));
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

// What the entry does, for the status line and assistive technology.
void describe(QAction* action, const char* description)
{
    action->setStatusTip(QString::fromLatin1(description));
    action->setWhatsThis(QString::fromLatin1(description));
}

QAction* addSeparator(QMenu* menu, const char* objectName)
{
    QAction* separator = menu->addSeparator();
    separator->setObjectName(QString::fromLatin1(objectName));
    return separator;
}

// The kind is put before the closing " file.", so "exe" makes the text end in "the same folder as
// the exe file."
opensave::Message notFound(const QString& fileName, const char* kind)
{
    return opensave::Message{
        fileName.toStdString() +
            " couldn't be found. To fix this problem check to see if the file is in the same folder as the " + kind +
            " file.",
        "Error", opensave::MessageIcon::Error, opensave::MessageButtons::Ok};
}

// Called once the entries exist, since it connects to them directly. The environment is only
// borrowed for this call, so each handler copies the parts it needs.
void wireShellCommands(QMainWindow& window, EditorProgram program, toolkit::Toolkit& toolkit, const EditorMenus& menus,
                       const ShellEnvironment& environment)
{
    // The folder is looked up when a command runs: it is where the program
    // file is, wherever that has been moved to.
    auto folder = [given = environment.programFolder] {
        return given.isEmpty() ? QCoreApplication::applicationDirPath() : given;
    };

    // Exit does not go through the window's close event. With the default endProgram no window is
    // asked to close, so mayEnd is asked just once on this path too.
    QObject::connect(
        menus.fileExit, &QAction::triggered, &window,
        [endProgram = environment.endProgram, mayEnd = environment.mayEnd, remember = environment.remember] {
            if (mayEnd && !mayEnd()) return;
            if (remember) remember();
            endProgram();
        });

    QObject::connect(menus.helpHelp, &QAction::triggered, &window, [&window, &toolkit, program, folder] {
        const QString name = helpTextFileName(program);
        const QString path = folder() + QLatin1Char('/') + name;
        // With no viewer on the desktop for it, the text shows in a window of
        // our own; only a text that cannot be read is reported missing.
        if (!toolkit.desktop.openDocument(path) && !showHelpTextWindow(path, &window)) {
            toolkit.messages.show(&window, notFound(name, "text"));
        }
    });

    QObject::connect(menus.editorsOther, &QAction::triggered, &window,
                     [&window, &toolkit, program, folder, currentFile = environment.currentFile] {
                         // Every use starts another process, also when one is running already;
                         // it opens the file this window has open.
                         const QString name = programFileName(otherProgram(program));
                         // Asked at the moment of use, so a file opened after the menus were built
                         // is the one passed on. With no function or an empty name, the other
                         // program starts without arguments.
                         const QString file = currentFile ? currentFile() : QString();
                         const QStringList arguments = file.isEmpty() ? QStringList() : QStringList{file};
                         if (!toolkit.desktop.startProgram(folder() + QLatin1Char('/') + name, arguments)) {
                             toolkit.messages.show(&window, notFound(name, "exe"));
                         }
                     });

    QObject::connect(menus.helpAbout, &QAction::triggered, &window, [&window, &toolkit] {
        // The dialog lives on the stack: exec() returns once it is closed, and it is destroyed
        // right after.
        AboutDialog about(toolkit.desktop, &window);
        about.exec();
    });
}

}  // namespace

// The empty environment selects the defaults: the running program's folder, no question before
// ending, no file to pass on and nothing to remember.
EditorMenus installEditorMenus(QMainWindow& window, EditorProgram program, toolkit::Toolkit& toolkit)
{
    return installEditorMenus(window, program, toolkit, {});
}

EditorMenus installEditorMenus(QMainWindow& window, EditorProgram program, toolkit::Toolkit& toolkit,
                               ShellEnvironment environment)
{
    // This has to come before the wiring and the close filter, because both copy endProgram and
    // call it without checking that it is set.
    if (!environment.endProgram) {
        // Leaves every running event loop at once: no window is asked to close.
        environment.endProgram = [] { QCoreApplication::exit(0); };
    }

    // Selects what differs between the programs: the Exit shortcut, the entry under Editors, the
    // object name of that menu, and whether Help has a search entry.
    const bool main = program == EditorProgram::Main;
    EditorMenus menus;
    QMenuBar* bar = window.menuBar();

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    menus.fileOpen = addEntry(file, "mnuFileOpen", QStringLiteral("&Open"), QKeySequence(Qt::CTRL | Qt::Key_O));
    menus.fileOpenRecent = file->addMenu(QStringLiteral("Open &Recent"));
    menus.fileOpenRecent->setObjectName(QStringLiteral("mnuFileOpenRecent"));
    // A submenu and the action that stands for it in the parent menu are separate objects, so the
    // name is set on both.
    menus.fileOpenRecent->menuAction()->setObjectName(QStringLiteral("mnuFileOpenRecent"));
    menus.fileOpenRunningGame =
        addEntry(file, "mnuFileOpenRunningGame", QStringLiteral("Open Runnin&g Game…"), QKeySequence());
    menus.fileBackups = addEntry(file, "mnuFileBackups", QStringLiteral("&Backups…"), QKeySequence());
    menus.fileBackups->setEnabled(false);
    menus.fileReload = addEntry(file, "mnuFileReload", QStringLiteral("Re&load"), QKeySequence(Qt::CTRL | Qt::Key_R));
    menus.fileReload->setEnabled(false);
    menus.fileSave = addEntry(file, "mnuFileSave", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    menus.fileSave->setEnabled(false);
    menus.fileSaveAs =
        addEntry(file, "mnuFileSaveAs", QStringLiteral("Save &As…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    menus.fileSaveAs->setEnabled(false);
    addSeparator(file, "mnuFileDash");
    // The main editor exits on Ctrl+X and the item editor on Ctrl+E. Ctrl+X is also Cut in text
    // fields, so in the main editor the shortcut filter makes it mean Exit there as well.
    menus.fileExit =
        addEntry(file, "mnuFileExit", QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | (main ? Qt::Key_X : Qt::Key_E)));

    // "&Editors" has the E: Alt+D opens this one.
    QMenu* edit = bar->addMenu(QStringLiteral("E&dit"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    menus.editUndo = addEntry(edit, "mnuEditUndo", QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    menus.editRedo = addEntry(edit, "mnuEditRedo", QStringLiteral("&Redo"), QKeySequence(Qt::CTRL | Qt::Key_Y));
    // Replaces the single shortcut given above. The first in the list is the one the menu shows;
    // Ctrl+Shift+Z works beside it.
    menus.editRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    menus.editUndo->setEnabled(false);
    menus.editRedo->setEnabled(false);
    describe(menus.fileOpenRunningGame, "Open the party and inventory of a game running in RetroArch");
    describe(menus.fileBackups, "List the open file's backups, compare them with the window and put one back");
    describe(menus.fileReload, "Read the open file again, in place of what the window shows");
    describe(menus.fileSaveAs, "Write the values shown into another save state, new or of any emulator, and edit it");
    describe(menus.editUndo, "Take back the last change");
    describe(menus.editRedo, "Make the change taken back again");

    QMenu* editors = bar->addMenu(QStringLiteral("&Editors"));
    editors->setObjectName(main ? QStringLiteral("mnuEditor") : QStringLiteral("mnuEditors"));
    // Each program offers only the other one: F6 starts the item editor from the main one, and F5
    // the main editor from the item one.
    menus.editorsOther = main ? addEntry(editors, "mnuEditorsItem", QStringLiteral("&Item"), QKeySequence(Qt::Key_F6))
                              : addEntry(editors, "mnuEditorsMain", QStringLiteral("&Main"), QKeySequence(Qt::Key_F5));

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    menus.helpHelp = addEntry(help, "mnuHelpHelp", QStringLiteral("&Help"), QKeySequence(Qt::Key_F1));
    // In the main program helpSearchForItem stays null, so code that shares this struct must check
    // it before use.
    if (!main) {
        menus.helpSearchForItem =
            addEntry(help, "mnuHelpSearchForItem", QStringLiteral("&Search for Item"), QKeySequence(Qt::Key_F2));
    }
    addSeparator(help, "mnuHelpDash");
    menus.helpAbout = addEntry(help, "mnuHelpAbout", QStringLiteral("&About"), QKeySequence(Qt::CTRL | Qt::Key_A));

    wireShellCommands(window, program, toolkit, menus, environment);

    // The list is fixed here and covers entries directly in these four menus. Separators and
    // entries with no shortcut yet are left out, so an action added or first given a shortcut
    // later does not get precedence over text fields.
    QList<QPointer<QAction>> entries;
    for (QMenu* menu : {file, edit, editors, help}) {
        for (QAction* action : menu->actions()) {
            if (!action->shortcut().isEmpty()) entries << action;
        }
    }
    // Installed on the application because the focused widget, not the window, receives the event
    // first. The close filter needs only the window itself.
    QCoreApplication::instance()->installEventFilter(new MenuShortcutsFirst(window, std::move(entries)));
    window.installEventFilter(new EndOnClose(window, environment.endProgram, environment.mayEnd, environment.remember));
    return menus;
}

}  // namespace quillmoor::shell
