#pragma once

#include "opensave/OpenSaveWorkflow.h"
#include "state/EditHistory.h"
#include "toolkit/RecentFiles.h"
#include "toolkit/Toolkit.h"

#include <QMetaObject>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QObject;
class QTimer;
class QWidget;

namespace quillmoor::toolkit {

// An editor window's File > Open and File > Save: the open and save workflow
// on the window's content, its messages, questions and busy pointer through
// the toolkit, and the window's caption. What the window shows of the data
// it does itself, through the calls of its view. Files dropped on the window
// and the recent files open the same way as the dialog's choice.
class WindowWorkflow final : private opensave::FrontEnd {
public:
    struct View {
        QString openDialogTitle;                // empty: the system's own title
        std::function<void()> enableEditing;    // the editing controls and File > Save
        std::function<void()> refreshView;      // show the content's values
        std::function<bool()> hasUnsavedEdits;  // a value was set since the last open or save
    };

    WindowWorkflow(Toolkit& toolkit, QWidget& window, opensave::ProgramIdentity program,
                   opensave::SaveStateContent& content, View view);
    ~WindowWorkflow() override;

    // Runs the commands when their menu entries are chosen and fills the
    // recent files' menu each time it opens.
    void connectMenu(QAction& fileOpen, QAction& fileSave, QMenu& openRecent);
    // File > Reload, available once a file is open.
    void connectReload(QAction& fileReload);
    // File > Save As…, available once a file is open.
    void connectSaveAs(QAction& fileSaveAs);
    // File > Backups…, available once a file is open; `show` opens the dialog.
    void connectBackups(QAction& fileBackups, std::function<void()> show);
    // Edit > Undo and Edit > Redo, each available while it has a step to take.
    void connectEditMenu(QAction& undo, QAction& redo);
    // File > Open Running Game...
    void connectRunningGame(QAction& fileOpenRunningGame);

    // File > Open Running Game...: after the unsaved edits are settled, asks
    // for RetroArch's host and port (the last one given, 127.0.0.1:55355 at
    // first), reaches the game and opens its work memory as the window's
    // save state: Save writes into the game, Reload reads it again, Backups...
    // lists its kept work memories. A RetroArch that does not answer is a
    // message, and the window keeps what it shows.
    void openRunningGameCommand();
    // Whether the window has a running game open rather than a file.
    bool hasRunningGame() const { return game_ != nullptr; }

    // File > Open: after the unsaved edits are settled, the open dialog, then
    // the workflow on the file chosen.
    void openCommand();
    // File > Save.
    void saveCommand();
    // File > Save As…: the save dialog, then the window's values written
    // into the file chosen, which the window edits from then on.
    void saveAsCommand();
    // A file chosen other than by the dialog (a recent file, a drop): after
    // the unsaved edits are settled, the same open as the dialog's choice.
    void openChosenFile(const QString& path);
    // The file given at start: the same open, a relative path taken from the
    // current folder. Nothing can be unsaved yet.
    void openStartFile(const QString& path);
    // File > Reload: after the unsaved edits are settled, the open file read
    // again into the window, with a new history.
    void reloadCommand();
    // Puts a backup (made at `time`) back into the open file: after the
    // unsaved edits are settled and the player agreed, through the same safe
    // restore as the command line's, then reads the file again. True when
    // the backup was put back.
    bool restoreCommand(const std::filesystem::path& backup, const QString& time);
    // Edit > Undo and Edit > Redo: one step of the history, shown at once.
    void undoCommand();
    void redoCommand();

    // Every change the player makes to the window's record goes through it.
    state::EditHistory& history() { return history_; }

    // With unsaved edits, asks whether to save them first. True when the
    // caller may go on: nothing was unsaved, the user discarded the edits, or
    // the save they asked for completed.
    bool settleUnsavedEdits();
    bool hasUnsavedEdits() const;
    // The file the window saves to, empty before an open passed its checks.
    QString currentFile() const;
    // Puts the caption's mark in step with the edits.
    void updateUnsavedMark();

    // Whether an open asks about a file whose values are not the game's
    // (on unless a test of odd values turns it off).
    void setAskAboutImplausibleValues(bool ask) { askAboutImplausibleValues_ = ask; }
    opensave::OpenSaveWorkflow& workflow() { return workflow_; }

    // The watch told that the open file may have changed on disk: without
    // unsaved edits the window reads it again and says so in its caption for
    // a few seconds; with them the caption says the file changed, and the
    // save asks. A change the window's own save made is no change.
    void fileChangedOnDisk();

private:
    opensave::OpenResult openFile(const QString& path);
    void watchFile();
    void showNotice(const QString& notice);
    // After an operation: the watch's call that came during it.
    void checkPendingChange();
    struct RunningGame;
    // Whether the running game answers and is the one opened; a message
    // when not.
    bool runningGameAnswers();
    void leaveRunningGame();
    void showRunningGameBackups();
    opensave::SaveOutcome save();
    void reloadIfAsked();
    void showHistoryStep();
    void updateEditActions();
    void updateFileActions();
    void fillRecentMenu(QMenu& menu);
    OpenDialogRequest saveStateDialog() const;

    void showMessage(const opensave::Message& message) override;
    bool askYesNo(const opensave::Message& message) override;
    opensave::ChangedFileChoice askChangedFile(const opensave::ChangedFile& changed) override;
    void setBusy(bool busy) override;
    void enableEditing() override;
    void setCaption(const std::string& caption) override;
    void refreshView() override;

    Toolkit& toolkit_;
    QWidget& window_;
    View view_;
    QString programName_;
    opensave::Message saveSucceeded_;
    bool askAboutImplausibleValues_ = true;
    opensave::OpenSaveWorkflow workflow_;
    RecentFiles recent_;
    QString caption_;  // the workflow's caption, without the mark
    state::EditHistory history_;
    QAction* fileReload_ = nullptr;
    QAction* fileBackups_ = nullptr;
    QAction* fileSaveAs_ = nullptr;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    bool reloadAsked_ = false;  // "File Changed" was answered with Reload
    bool quiet_ = false;        // reading the file again for the watch: no boxes
    int operating_ = 0;         // an open, a save or a restore is running
    bool changePending_ = false;
    bool changedOnDisk_ = false;  // seen by the watch while edits were unsaved
    QString notice_;              // after the caption for a few seconds
    QTimer* noticeTimer_ = nullptr;
    QMetaObject::Connection sealOnFocusChange_;
    QObject* events_ = nullptr;          // drops and edits seen anywhere in the program; owned by the window
    std::unique_ptr<RunningGame> game_;  // while a running game is open
};

}  // namespace quillmoor::toolkit
