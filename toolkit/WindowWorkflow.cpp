#include "toolkit/WindowWorkflow.h"

#include "formats/SaveStateFormats.h"
#include "opensave/Messages.h"
#include "retroarch/RetroArchGame.h"
#include "safekeeping/Backups.h"
#include "safekeeping/DiskStore.h"
#include "safekeeping/GameBackups.h"
#include "safekeeping/GameMemoryStore.h"
#include "state/PlausibilityCheck.h"
#include "toolkit/SharedSettings.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <utility>

namespace quillmoor::toolkit {

namespace {

// The one local file a drag carries, or an empty text: several files, a web
// address or text are not a save state to open.
QString draggedFile(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls()) return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.constFirst().isLocalFile()) return {};
    return urls.constFirst().toLocalFile();
}

// Watches the whole program: a drag over the window, wherever the pointer is
// (text fields included), is taken only when it carries one file; and after
// any input that may have changed a value, the caption's mark is checked once
// the input has been handled.
class WindowEvents final : public QObject {
public:
    WindowEvents(QWidget& window, std::function<void(const QString&)> openDropped,
                 std::function<void()> editsMayHaveChanged)
        : QObject(&window),
          window_(window),
          openDropped_(std::move(openDropped)),
          editsMayHaveChanged_(std::move(editsMayHaveChanged))
    {
        markCheck_.setSingleShot(true);
        markCheck_.setInterval(0);
        QObject::connect(&markCheck_, &QTimer::timeout, this, [this] { editsMayHaveChanged_(); });
        window.setAcceptDrops(true);
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: return onWindow(watched) && handleDrag(static_cast<QDropEvent*>(event));
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
        case QEvent::InputMethod:
            if (!markCheck_.isActive()) markCheck_.start();
            return false;
        default: return false;
        }
    }

private:
    bool onWindow(QObject* watched) const
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget != nullptr && widget->window() == &window_;
    }

    bool handleDrag(QDropEvent* event)
    {
        const QString file = draggedFile(event->mimeData());
        if (file.isEmpty()) {
            // Refused: the pointer shows that nothing can be dropped here.
            event->ignore();
            return true;
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
        if (event->type() == QEvent::Drop) {
            // Opened once the drop has finished, so the program the file came
            // from is not kept waiting behind the open's messages.
            QTimer::singleShot(0, this, [this, file] { openDropped_(file); });
        }
        return true;
    }

    QWidget& window_;
    std::function<void(const QString&)> openDropped_;
    std::function<void()> editsMayHaveChanged_;
    QTimer markCheck_;
};

// Counts an operation for as long as it runs.
class Operating {
public:
    explicit Operating(int& depth) : depth_(depth) { ++depth_; }
    ~Operating() { --depth_; }
    Operating(const Operating&) = delete;
    Operating& operator=(const Operating&) = delete;

private:
    int& depth_;
};

}  // namespace

WindowWorkflow::WindowWorkflow(Toolkit& toolkit, QWidget& window, opensave::ProgramIdentity program,
                               opensave::SaveStateContent& content, View view)
    : toolkit_(toolkit),
      window_(window),
      view_(std::move(view)),
      programName_(QString::fromStdString(program.name)),
      saveSucceeded_(program.saveSucceeded),
      workflow_(std::move(program), *this, content)
{
    // A window's save locks the file, keeps a backup and checks what it wrote.
    workflow_.setSafeSaving(true);
    events_ = new WindowEvents(
        window_, [this](const QString& file) { openChosenFile(file); }, [this] { updateUnsavedMark(); });
    // A field's typing is one step until the focus leaves it.
    sealOnFocusChange_ = QObject::connect(qApp, &QApplication::focusChanged, events_, [this](QWidget* old, QWidget*) {
        if (old != nullptr && old->window() == &window_) history_.seal();
    });
    history_.setOnChanged([this] { updateEditActions(); });
    noticeTimer_ = new QTimer(events_);
    noticeTimer_->setSingleShot(true);
    noticeTimer_->setInterval(5000);
    QObject::connect(noticeTimer_, &QTimer::timeout, events_, [this] {
        notice_.clear();
        updateUnsavedMark();
    });
}

// The window's controls outlive this (they go with the window after its
// members), and the focus moves while they are taken down.
WindowWorkflow::~WindowWorkflow() { QObject::disconnect(sealOnFocusChange_); }

void WindowWorkflow::connectMenu(QAction& fileOpen, QAction& fileSave, QMenu& openRecent)
{
    QObject::connect(&fileOpen, &QAction::triggered, &window_, [this] { openCommand(); });
    QObject::connect(&fileSave, &QAction::triggered, &window_, [this] { saveCommand(); });
    // Read when shown: the other program may have opened a file meanwhile,
    // and a start does not wait for the settings.
    QObject::connect(&openRecent, &QMenu::aboutToShow, &window_, [this, &openRecent] { fillRecentMenu(openRecent); });
    // Until it is first shown the submenu holds only the unavailable "Clear List".
    QAction* clear = openRecent.addAction(QStringLiteral("Clear List"));
    clear->setObjectName(QStringLiteral("mnuFileOpenRecentClear"));
    clear->setEnabled(false);
}

void WindowWorkflow::connectReload(QAction& fileReload)
{
    fileReload_ = &fileReload;
    fileReload.setEnabled(workflow_.hasSaveTarget());
    QObject::connect(&fileReload, &QAction::triggered, &window_, [this] { reloadCommand(); });
}

void WindowWorkflow::connectSaveAs(QAction& fileSaveAs)
{
    fileSaveAs_ = &fileSaveAs;
    fileSaveAs.setEnabled(workflow_.hasSaveTarget());
    QObject::connect(&fileSaveAs, &QAction::triggered, &window_, [this] { saveAsCommand(); });
}

void WindowWorkflow::connectBackups(QAction& fileBackups, std::function<void()> show)
{
    fileBackups_ = &fileBackups;
    fileBackups.setEnabled(workflow_.hasSaveTarget());
    QObject::connect(&fileBackups, &QAction::triggered, &window_, [this, show = std::move(show)] {
        if (game_) {
            showRunningGameBackups();
        } else if (workflow_.hasSaveTarget()) {
            show();
        }
    });
}

struct WindowWorkflow::RunningGame {
    std::unique_ptr<retroarch::RetroArchGame> memory;
    std::unique_ptr<safekeeping::GameMemoryStore> store;
    QString place;  // "retroarch:127.0.0.1:55355"
};

void WindowWorkflow::connectRunningGame(QAction& fileOpenRunningGame)
{
    QObject::connect(&fileOpenRunningGame, &QAction::triggered, &window_, [this] { openRunningGameCommand(); });
}

void WindowWorkflow::openRunningGameCommand()
{
    if (toolkit_.textQuestion == nullptr || !settleUnsavedEdits()) return;
    const auto settings = sharedSettings();
    const QString suggested =
        settings->value(QStringLiteral("runningGame/place"), QStringLiteral("127.0.0.1:55355")).toString();
    const auto typed = toolkit_.textQuestion->askText(
        &window_, QStringLiteral("dlgOpenRunningGame"), QString::fromUtf8(opensave::messages::kRunningGameTitle),
        QString::fromUtf8(opensave::messages::kRunningGamePrompt), suggested);
    if (!typed) return;
    const std::string text = typed->trimmed().toStdString();
    std::string error;
    const auto endpoint = retroarch::parsePlace("retroarch:" + text, error);
    if (!endpoint || text.empty()) {
        const std::string why = error.empty() ? "nothing typed" : error.substr(error.rfind(": ") + 2);
        toolkit_.messages.show(&window_, opensave::messages::notAPlace(text, why));
        return;
    }
    auto game = std::make_unique<RunningGame>();
    setBusy(true);
    game->memory = retroarch::RetroArchGame::connect(*endpoint, error);
    if (game->memory) {
        game->place = QString::fromStdString(retroarch::placeName(*endpoint));
        game->store = std::make_unique<safekeeping::GameMemoryStore>(*game->memory, game->place.toStdString());
        bool readOnly = false;
        if (!game->store->open(game->store->name(), storage::OpenPurpose::Read, readOnly)) {
            error = game->store->lastError();
        }
    }
    setBusy(false);
    if (!error.empty()) {
        toolkit_.messages.show(&window_, opensave::messages::runningGameNotReached(error));
        return;
    }
    settings->setValue(QStringLiteral("runningGame/place"), QString::fromStdString(text));
    const QString place = game->place;
    game_ = std::move(game);
    workflow_.setFileStore(*game_->store);
    openFile(place);
}

bool WindowWorkflow::runningGameAnswers()
{
    if (!game_) return true;
    setBusy(true);
    const auto now = game_->store->identityOf(game_->store->name());
    setBusy(false);
    if (!now) {
        toolkit_.messages.show(&window_, opensave::messages::runningGameNotReached(game_->store->lastError()));
        return false;
    }
    return true;
}

void WindowWorkflow::leaveRunningGame()
{
    if (!game_) return;
    workflow_.setFileStore(safekeeping::diskStore());
    game_.reset();
}

void WindowWorkflow::showRunningGameBackups()
{
    const auto& game = game_->store->game();
    if (!game) return;
    std::vector<std::string> kept;
    for (const auto& backup : safekeeping::listGameBackups(*game))
        kept.push_back(backup.time + "  " + backup.path.string());
    toolkit_.messages.show(&window_,
                           opensave::messages::runningGameBackups(game->content, game_->place.toStdString(), kept));
}

void WindowWorkflow::updateFileActions()
{
    if (fileReload_ != nullptr) fileReload_->setEnabled(workflow_.hasSaveTarget());
    if (fileBackups_ != nullptr) fileBackups_->setEnabled(workflow_.hasSaveTarget());
    // A running game's values go into a file by the command line's copy.
    if (fileSaveAs_ != nullptr) fileSaveAs_->setEnabled(workflow_.hasSaveTarget() && !game_);
}

void WindowWorkflow::connectEditMenu(QAction& undo, QAction& redo)
{
    undo_ = &undo;
    redo_ = &redo;
    QObject::connect(&undo, &QAction::triggered, &window_, [this] { undoCommand(); });
    QObject::connect(&redo, &QAction::triggered, &window_, [this] { redoCommand(); });
    updateEditActions();
}

void WindowWorkflow::updateEditActions()
{
    if (undo_ != nullptr) undo_->setEnabled(history_.canUndo());
    if (redo_ != nullptr) redo_->setEnabled(history_.canRedo());
}

void WindowWorkflow::fillRecentMenu(QMenu& menu)
{
    menu.clear();
    const QStringList files = recent_.files();
    for (int i = 0; i < files.size(); ++i) {
        const QString& file = files[i];
        // "&1" to "&8" choose an entry from the keyboard.
        QAction* entry = menu.addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(file));
        entry->setObjectName(QStringLiteral("mnuFileOpenRecent%1").arg(i));
        entry->setEnabled(QFileInfo(file).isFile());
        QObject::connect(entry, &QAction::triggered, &window_, [this, file] { openChosenFile(file); });
    }
    if (!files.isEmpty()) menu.addSeparator();
    QAction* clear = menu.addAction(QStringLiteral("Clear List"));
    clear->setObjectName(QStringLiteral("mnuFileOpenRecentClear"));
    clear->setEnabled(!files.isEmpty());
    QObject::connect(clear, &QAction::triggered, &window_, [this] { recent_.clear(); });
}

OpenDialogRequest WindowWorkflow::saveStateDialog() const
{
    // Every save state the editors open at once, then each emulator's; the
    // file's content, not its name, decides how it is read.
    OpenDialogRequest request{view_.openDialogTitle,
                              QString::fromStdString(formats::allFormatsFilterName()),
                              QString::fromStdString(formats::allFormatsFilterPatterns()),
                              recent_.lastFolder(),
                              true,
                              {}};
    for (const auto& format : formats::saveStateFormats()) {
        request.moreFilters.append(
            {QString::fromUtf8(format.filterName.data(), qsizetype(format.filterName.size())) + QStringLiteral(" (") +
                 QString::fromUtf8(format.shownPatterns.data(), qsizetype(format.shownPatterns.size())) +
                 QStringLiteral(")"),
             QString::fromUtf8(format.filterPatterns.data(), qsizetype(format.filterPatterns.size()))});
    }
    return request;
}

void WindowWorkflow::openCommand()
{
    if (!settleUnsavedEdits()) return;
    const QString chosen = toolkit_.openDialog.chooseFile(&window_, saveStateDialog());
    if (chosen.isEmpty()) return;
    openFile(chosen);
}

void WindowWorkflow::saveAsCommand()
{
    if (!workflow_.hasSaveTarget() || game_) return;
    OpenDialogRequest request = saveStateDialog();
    request.title = QStringLiteral("Save As");
    request.startFolder = QFileInfo(currentFile()).absolutePath();
    request.forSaving = true;
    const QString chosen = toolkit_.openDialog.chooseFile(&window_, request);
    if (chosen.isEmpty()) return;
    history_.seal();
    reloadAsked_ = false;
    opensave::SaveOutcome saved;
    {
        const Operating operating(operating_);
        saved = workflow_.saveAs(std::filesystem::path(QFile::encodeName(chosen).toStdString()));
    }
    if (saved.result == opensave::SaveResult::Saved) {
        // The window edits the file it saved into from now on.
        recent_.add(QFileInfo(chosen).absoluteFilePath());
        if (saved.failedSteps == 0) history_.markSaved();
        changedOnDisk_ = false;
        notice_.clear();
    }
    updateFileActions();
    watchFile();
    updateUnsavedMark();
    checkPendingChange();
}

void WindowWorkflow::saveCommand()
{
    if (!runningGameAnswers()) return;
    save();
    reloadIfAsked();
}

opensave::SaveOutcome WindowWorkflow::save()
{
    // The text being typed is a step of its own before the save.
    history_.seal();
    reloadAsked_ = false;
    opensave::SaveOutcome saved;
    {
        const Operating operating(operating_);
        saved = workflow_.saveChanges();
    }
    // Only a save that wrote every value makes the file match the window.
    if (saved.result == opensave::SaveResult::Saved && saved.failedSteps == 0) {
        history_.markSaved();
        changedOnDisk_ = false;
        notice_.clear();
    }
    // A compressed save state written anew is a new file to watch.
    watchFile();
    updateUnsavedMark();
    checkPendingChange();
    return saved;
}

// "File Changed" answered with Reload: the file as the other program left it,
// in place of the window's edits.
void WindowWorkflow::reloadIfAsked()
{
    if (!reloadAsked_) return;
    reloadAsked_ = false;
    openFile(currentFile());
}

void WindowWorkflow::reloadCommand()
{
    if (!workflow_.hasSaveTarget()) return;
    const QString file = currentFile();
    if (!settleUnsavedEdits() || !runningGameAnswers()) return;
    openFile(file);
}

bool WindowWorkflow::restoreCommand(const std::filesystem::path& backup, const QString& time)
{
    if (!workflow_.hasSaveTarget()) return false;
    const QString file = currentFile();
    if (!settleUnsavedEdits()) return false;
    const opensave::Message question{opensave::messages::restoreQuestion(time.toStdString(), file.toStdString())};
    if (toolkit_.messages.show(&window_, question) != Answer::Yes) return false;

    setBusy(true);
    safekeeping::RestoreResult restored;
    {
        const Operating operating(operating_);
        restored = safekeeping::restoreBackup(workflow_.saveTarget(), backup, false);
    }
    setBusy(false);
    if (restored.outcome != safekeeping::RestoreOutcome::Restored) {
        toolkit_.messages.show(&window_, restored.outcome == safekeeping::RestoreOutcome::Busy
                                             ? opensave::messages::fileBusy(file.toStdString())
                                             : opensave::messages::restoreFailed(file.toStdString(), restored.detail));
        return false;
    }
    // The window shows the file as the backup left it, with a new history.
    openFile(file);
    return true;
}

void WindowWorkflow::undoCommand()
{
    if (history_.undo()) showHistoryStep();
}

void WindowWorkflow::redoCommand()
{
    if (history_.redo()) showHistoryStep();
}

void WindowWorkflow::showHistoryStep() { refreshView(); }

void WindowWorkflow::openChosenFile(const QString& path)
{
    if (!settleUnsavedEdits()) return;
    openFile(path);
}

void WindowWorkflow::openStartFile(const QString& path) { openFile(QFileInfo(path).absoluteFilePath()); }

opensave::OpenResult WindowWorkflow::openFile(const QString& path)
{
    // A file opened after a running game is the disk's again.
    if (game_ && path != game_->place) leaveRunningGame();
    // A state whose values are not the game's asks before it is shown; the
    // file the window holds was asked about when it was first opened, and
    // reading it again (Reload, a restore, a change on disk) asks nothing.
    const bool again =
        workflow_.hasSaveTarget() && QFileInfo(path).absoluteFilePath() == QFileInfo(currentFile()).absoluteFilePath();
    workflow_.setPlausibilityCheck(again || !askAboutImplausibleValues_ ? nullptr : state::plausibilityCheck());
    opensave::OpenOutcome outcome;
    {
        const Operating operating(operating_);
        outcome = workflow_.openSaveState(std::filesystem::path(QFile::encodeName(path).toStdString()));
    }
    if (outcome.result == opensave::OpenResult::Loaded && !game_) recent_.add(QFileInfo(path).absoluteFilePath());
    // An open that read into the window, all the way or until stopped, starts
    // a new history; one that was refused leaves the window and its history.
    if (outcome.result == opensave::OpenResult::Loaded || outcome.result == opensave::OpenResult::Stopped) {
        history_.clear();
        changedOnDisk_ = false;
        notice_.clear();
    }
    updateFileActions();
    watchFile();
    updateUnsavedMark();
    checkPendingChange();
    return outcome.result;
}

void WindowWorkflow::watchFile()
{
    // A running game changes all the time and is no file to watch: its save
    // asks about what it changed in the fields.
    toolkit_.fileWatch.watch(&window_, game_ ? QString() : currentFile(), [this] { fileChangedOnDisk(); });
}

void WindowWorkflow::checkPendingChange()
{
    if (!changePending_ || operating_ > 0) return;
    changePending_ = false;
    QTimer::singleShot(0, events_, [this] { fileChangedOnDisk(); });
}

void WindowWorkflow::fileChangedOnDisk()
{
    // Not in the middle of an open or a save, nor behind a dialog: looked at
    // again once it is over.
    if (operating_ > 0) {
        changePending_ = true;
        return;
    }
    if (QApplication::activeModalWidget() != nullptr) {
        QTimer::singleShot(500, events_, [this] { fileChangedOnDisk(); });
        return;
    }
    const opensave::DiskChange change = workflow_.checkOnDisk();
    if (change == opensave::DiskChange::Unchanged) return;
    if (change == opensave::DiskChange::Changed && !hasUnsavedEdits()) {
        quiet_ = true;
        const opensave::OpenResult reopened = openFile(currentFile());
        quiet_ = false;
        if (reopened == opensave::OpenResult::Loaded) {
            showNotice(QStringLiteral(" (reloaded: the file changed on disk)"));
            return;
        }
    }
    // The values shown stay; the save asks about the file as it is then.
    changedOnDisk_ = true;
    notice_.clear();
    updateUnsavedMark();
}

void WindowWorkflow::showNotice(const QString& notice)
{
    notice_ = notice;
    noticeTimer_->start();
    updateUnsavedMark();
}

bool WindowWorkflow::hasUnsavedEdits() const
{
    return workflow_.hasSaveTarget() && view_.hasUnsavedEdits && view_.hasUnsavedEdits();
}

QString WindowWorkflow::currentFile() const
{
    if (!workflow_.hasSaveTarget()) return {};
    return QFile::decodeName(QByteArray::fromStdString(workflow_.saveTarget().string()));
}

bool WindowWorkflow::settleUnsavedEdits()
{
    updateUnsavedMark();
    if (!hasUnsavedEdits()) return true;
    const QString fileName = QFileInfo(currentFile()).fileName();
    switch (toolkit_.messages.askSaveChanges(&window_, programName_,
                                             QStringLiteral("Save the changes to %1 first?").arg(fileName))) {
    case SaveChoice::Save: {
        const opensave::SaveOutcome saved = save();
        if (reloadAsked_) {
            // The player chose the file's values over the window's: the
            // command that asked stops here, the window showing the file.
            reloadIfAsked();
            return false;
        }
        // Goes on only when every value reached the file.
        return saved.result == opensave::SaveResult::Saved && saved.failedSteps == 0;
    }
    case SaveChoice::Discard: return true;
    case SaveChoice::Cancel: return false;
    }
    return false;
}

void WindowWorkflow::updateUnsavedMark()
{
    if (caption_.isEmpty()) return;
    QString caption = caption_;
    if (!notice_.isEmpty()) {
        caption += notice_;
    } else if (changedOnDisk_) {
        caption += QStringLiteral(" (changed on disk)");
    }
    if (hasUnsavedEdits()) caption += QLatin1Char('*');
    if (window_.windowTitle() != caption) window_.setWindowTitle(caption);
}

void WindowWorkflow::showMessage(const opensave::Message& message)
{
    // The watch's reading again tells in the caption, never in a box.
    if (quiet_) return;
    // The windows tell the player where the copy of the file before the save
    // went, so it can be found again without a terminal.
    if (message == saveSucceeded_ && !workflow_.lastBackup().empty()) {
        toolkit_.messages.show(&window_, opensave::messages::withBackupLine(message, workflow_.lastBackup().string()));
        return;
    }
    toolkit_.messages.show(&window_, message);
}

bool WindowWorkflow::askYesNo(const opensave::Message& message)
{
    // A step of the watch's reading that fails stops it; the caption says
    // the file changed, and File > Reload asks as usual.
    if (quiet_) return false;
    const Answer answer = toolkit_.messages.show(&window_, message);
    // Reload does not save: the workflow hears No, the window reloads after.
    if (answer == Answer::Reload) reloadAsked_ = true;
    return answer == Answer::Yes;
}

opensave::ChangedFileChoice WindowWorkflow::askChangedFile(const opensave::ChangedFile& changed)
{
    switch (toolkit_.messages.show(&window_, opensave::changedFileQuestion(changed))) {
    case Answer::SaveMine: return opensave::ChangedFileChoice::SaveMyChanges;
    // Yes is the older question's answer, of the same meaning.
    case Answer::Overwrite:
    case Answer::Yes: return opensave::ChangedFileChoice::Overwrite;
    case Answer::Reload:
        // Reload does not save: the window reads the file after the save ends.
        reloadAsked_ = true;
        return opensave::ChangedFileChoice::Reload;
    default: return opensave::ChangedFileChoice::Cancel;
    }
}

void WindowWorkflow::setBusy(bool busy) { toolkit_.pointer.setBusy(&window_, busy); }

void WindowWorkflow::enableEditing() { view_.enableEditing(); }

void WindowWorkflow::setCaption(const std::string& caption)
{
    caption_ = QString::fromStdString(caption);
    // A running game is named by the game RetroArch runs.
    if (game_ && game_->store->game()) {
        caption_ =
            programName_ + QStringLiteral(" - RetroArch: ") + QString::fromStdString(game_->store->game()->content);
    }
    window_.setWindowTitle(caption_);
    updateUnsavedMark();
}

void WindowWorkflow::refreshView()
{
    {
        // What the controls do while they catch up with the record is no
        // step of the player's.
        const state::EditHistory::Pause pause(history_);
        view_.refreshView();
    }
    updateUnsavedMark();
}

}  // namespace quillmoor::toolkit
