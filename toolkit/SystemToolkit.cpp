/*
 * Carries out the toolkit's dialogs, pointer, beep, desktop and file watch services with Qt.
 * systemToolkit() makes one object for each service on first use and hands them out together, so
 * the last chosen file and the busy flag are shared by all windows that use it. The file watch
 * instead keeps its state in a child object of each owner. Message boxes, the file dialog and the
 * text question run their own event loop and return once the user has answered.
 */
#include "toolkit/SystemToolkit.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS) && !defined(Q_OS_ANDROID)
#include "toolkit/DesktopViewer.h"

#include <QMimeDatabase>
#endif

namespace quillmoor::toolkit {

namespace {

// The switch has no default, so a compiler can warn when an icon is added to the enumeration and
// not handled here. The return after it covers a value outside the enumeration.
QMessageBox::Icon qtIcon(opensave::MessageIcon icon)
{
    switch (icon) {
    case opensave::MessageIcon::Error: return QMessageBox::Critical;
    case opensave::MessageIcon::Warning: return QMessageBox::Warning;
    case opensave::MessageIcon::Information: return QMessageBox::Information;
    case opensave::MessageIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

// Builds one of three layouts: Ok alone, the three ways to settle a save plus Cancel, or Yes and
// No with an optional Reload. The button pointers stay null for buttons that are not added. Added
// buttons are recognised by clickedButton(), because the result of exec() names standard buttons
// only.
Answer QtMessageBoxes::show(QWidget* parent, const opensave::Message& message)
{
    QMessageBox box(qtIcon(message.icon), QString::fromStdString(message.title), QString::fromStdString(message.text),
                    QMessageBox::NoButton, parent);
    // Without this Qt guesses the format, and a text that looks like HTML would be shown as
    // markup.
    box.setTextFormat(Qt::PlainText);
    if (!message.informativeText.empty()) box.setInformativeText(QString::fromStdString(message.informativeText));
    QPushButton* reload = nullptr;
    QPushButton* saveMine = nullptr;
    QPushButton* overwrite = nullptr;
    auto addReload = [&] {
        reload = box.addButton(QStringLiteral("&Reload"), QMessageBox::ActionRole);
        reload->setObjectName(QStringLiteral("cmdReload"));
        reload->setAccessibleName(QStringLiteral("Reload"));
        reload->setAccessibleDescription(QStringLiteral("Read the file again, in place of the changes made here"));
    };
    if (message.buttons == opensave::MessageButtons::Ok) {
        box.setStandardButtons(QMessageBox::Ok);
    } else if (message.buttons == opensave::MessageButtons::SaveMineOverwriteReload) {
        saveMine = box.addButton(QStringLiteral("&Save My Changes"), QMessageBox::AcceptRole);
        saveMine->setObjectName(QStringLiteral("cmdSaveMyChanges"));
        saveMine->setAccessibleName(QStringLiteral("Save My Changes"));
        saveMine->setAccessibleDescription(
            QStringLiteral("Write only the values changed here onto the file as it is now"));
        overwrite = box.addButton(QStringLiteral("&Overwrite"), QMessageBox::DestructiveRole);
        overwrite->setObjectName(QStringLiteral("cmdOverwrite"));
        overwrite->setAccessibleName(QStringLiteral("Overwrite"));
        overwrite->setAccessibleDescription(QStringLiteral("Write every value shown here over the file"));
        addReload();
        QPushButton* cancel = box.addButton(QMessageBox::Cancel);
        cancel->setObjectName(QStringLiteral("cmdCancel"));
        box.setDefaultButton(saveMine);
        // Escape and closing the box count as Cancel, so neither of them can choose an answer that
        // writes.
        box.setEscapeButton(cancel);
    } else {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(message.defaultButton == opensave::DefaultButton::No ? QMessageBox::No : QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        if (message.buttons == opensave::MessageButtons::YesNoReload) addReload();
    }
    // The busy pointer belongs to the window behind, not to the question.
    const bool overridden = QGuiApplication::overrideCursor() != nullptr;
    // Qt keeps override cursors on a stack: the arrow goes on top for the question, and taking it
    // off brings the busy pointer back. The flag is read beforehand so that there is exactly one
    // restore for one set.
    if (overridden) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    const int pressed = box.exec();
    if (overridden) QGuiApplication::restoreOverrideCursor();
    if (message.buttons == opensave::MessageButtons::Ok) return Answer::Ok;
    // Has to come before the Yes or No answer: the result for this button is not Yes, so a press
    // on Reload would be returned as No.
    if (reload != nullptr && box.clickedButton() == reload) return Answer::Reload;
    if (message.buttons == opensave::MessageButtons::SaveMineOverwriteReload) {
        if (box.clickedButton() == saveMine) return Answer::SaveMine;
        if (box.clickedButton() == overwrite) return Answer::Overwrite;
        return Answer::Cancel;
    }
    return pressed == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

// Escape and closing the box give Cancel, which also takes any result other than Save or Discard.
SaveChoice QtMessageBoxes::askSaveChanges(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                    parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save: return SaveChoice::Save;
    case QMessageBox::Discard: return SaveChoice::Discard;
    default: return SaveChoice::Cancel;
    }
}

// Returns an empty string when the dialog is cancelled, and the remembered choice then stays as it
// was.
QString QtOpenFileDialog::chooseFile(QWidget* parent, const OpenDialogRequest& request)
{
    QFileDialog dialog(parent, request.title);
    dialog.setFileMode(QFileDialog::AnyFile);  // a name may be typed that does not exist yet
    dialog.setAcceptMode(request.forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The dialog does not ask about replacing an existing file; that question is left to the
    // caller.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The list shows the description as it stands while the pattern selects
    // the files; the details in the last parentheses stay hidden.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    QStringList filters{request.filterDescription + " (" + request.filterPattern + ")"};
    for (const auto& [description, pattern] : request.moreFilters) filters << description + " (" + pattern + ")";
    // The doubled parentheses are needed because the last pair is hidden: the list shows "All
    // Files (*)".
    if (request.offerAllFiles) filters << QStringLiteral("All Files (*) (*)");
    dialog.setNameFilters(filters);
    // The last choice is preselected when no start folder is given or when it lies directly in
    // that folder. After /saves/a, a start folder of /saves/ selects the file again, as both paths
    // reduce to /saves, while /other opens that folder instead.
    const bool lastChoiceIsThere =
        !lastChosen_.isEmpty() && (request.startFolder.isEmpty() ||
                                   QFileInfo(lastChosen_).absolutePath() == QDir(request.startFolder).absolutePath());
    if (lastChoiceIsThere) {
        dialog.selectFile(lastChosen_);
    } else if (!request.startFolder.isEmpty() && QFileInfo(request.startFolder).isDir()) {
        dialog.setDirectory(request.startFolder);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    lastChosen_ = QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
    return lastChosen_;
}

void QtBusyPointer::setBusy(QWidget*, bool busy)
{
    // Override cursors stack up, so two calls with true and one with false would leave the wait
    // cursor on. Letting through changes of the flag alone keeps one restore for each set. The
    // flag is one for all windows; the window passed in is not used.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

void QtBeeper::beep() { QApplication::beep(); }

bool QtDesktopShell::openDocument(const QString& fullPath)
{
    const QFileInfo file(fullPath);
    if (!file.exists() || !file.isFile()) return false;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS) && !defined(Q_OS_ANDROID)
    // The desktop's opener runs apart from us and reports nothing back: with
    // no application set for the document's type it fails unseen. Ask the
    // desktop's lists first, so that the caller can show the text itself.
    const QString type = QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension).name();
    // The type was judged by the file's name alone, without reading its content. The environment
    // and the lists are read anew on each call, so a viewer installed while the program runs is
    // noticed.
    if (!hasDesktopViewer(type, DesktopViewerEnvironment::fromProcess())) return false;
#endif
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

bool QtDesktopShell::openAddress(const QString& address)
{
    // Strict mode refuses a malformed address, such as one with a space in it, where Qt's default
    // mode would quietly repair it. An empty address is not valid either.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) return false;
    return QDesktopServices::openUrl(url);
}

// A relative path is refused, so the current directory and PATH have no say in which program
// starts. The arguments go over as a list without a shell, so spaces in them need no quoting. The
// program runs detached, with its own folder as working directory.
bool QtDesktopShell::startProgram(const QString& fullPath, const QStringList& arguments)
{
    const QFileInfo file(fullPath);
    if (!file.isAbsolute() || !file.exists() || !file.isFile() || !file.isExecutable()) return false;
    return QProcess::startDetached(file.absoluteFilePath(), arguments, file.absolutePath());
}

namespace {

// One window's watch: the file's change and its folder's both wait for the
// writes to settle, then tell the window once.
class FileWatcher final : public QObject {
public:
    // The owner is the parent, so the watch ends when the owner is destroyed. QtFileWatch::watch()
    // finds this object again by its name. The class has no meta-object of its own, so the name
    // alone tells it from other children: no other direct child of an owner may be called
    // "fileWatch".
    explicit FileWatcher(QObject* owner) : QObject(owner)
    {
        setObjectName(QStringLiteral("fileWatch"));
        settle_.setSingleShot(true);
        // An emulator writes a state in several writes, or a new file then a rename.
        settle_.setInterval(300);
        // Each signal starts the 300 ms afresh: writes at 0, 100 and 250 ms lead to one call at
        // about 550 ms. The folder's signal also comes for other entries in it, so a call does not
        // prove that this file changed.
        connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { settle_.start(); });
        connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { settle_.start(); });
        connect(&settle_, &QTimer::timeout, this, [this] {
            // A file renamed over the path is a new file to watch.
            if (!path_.isEmpty() && !watcher_.files().contains(path_) && QFileInfo(path_).isFile()) {
                // Qt stops watching a file that is removed or replaced, while the folder's watch
                // goes on and leads here. If nothing stands at the path yet, a later change in the
                // folder gives another chance.
                watcher_.addPath(path_);
            }
            // Called also when the file is gone, so the receiver has to cope with a missing file.
            if (changed_) changed_();
        });
    }

    void watch(const QString& path, std::function<void()> changed)
    {
        // Qt prints a warning when asked to remove an empty list of paths, hence the checks.
        if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
        if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
        path_ = path;
        changed_ = std::move(changed);
        // An empty path ends the watch: the old paths are already removed and the old callback
        // replaced.
        if (path.isEmpty()) return;
        watcher_.addPath(path);
        watcher_.addPath(QFileInfo(path).absolutePath());
    }

private:
    QFileSystemWatcher watcher_;
    QTimer settle_;
    QString path_;
    std::function<void()> changed_;
};

}  // namespace

// Each owner has one watcher, made at the first call and reused, so a further call replaces the
// earlier path and callback instead of adding to them. The search stays with direct children, so
// that the watcher of an object nested in the owner is not taken for its own. The owner must not
// be null.
void QtFileWatch::watch(QObject* owner, const QString& path, std::function<void()> changed)
{
    auto* watcher = owner->findChild<FileWatcher*>(QStringLiteral("fileWatch"), Qt::FindDirectChildrenOnly);
    if (watcher == nullptr) watcher = new FileWatcher(owner);
    watcher->watch(path, std::move(changed));
}

// No value means the dialog was cancelled; an empty string means the user accepted an empty field,
// so callers can tell the two apart.
std::optional<QString> QtTextQuestion::askText(QWidget* parent, const QString& name, const QString& title,
                                               const QString& label, const QString& suggested)
{
    QInputDialog dialog(parent);
    dialog.setObjectName(name);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(suggested);
    // The field is named for screen readers by the prompt above it.
    if (auto* field = dialog.findChild<QLineEdit*>()) {
        field->setObjectName(name + QStringLiteral("Place"));
        field->setAccessibleName(label);
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

// The objects are made at the first call and last until the program ends. The toolkit is declared
// last because it is built from the others, and so it is also destroyed before them.
Toolkit& systemToolkit()
{
    static QtMessageBoxes messages;
    static QtOpenFileDialog openDialog;
    static QtBusyPointer pointer;
    static QtBeeper beeper;
    static QtDesktopShell desktop;
    static QtFileWatch fileWatch;
    static QtTextQuestion textQuestion;
    static Toolkit toolkit{messages, openDialog, pointer, beeper, desktop, fileWatch, &textQuestion};
    return toolkit;
}

}  // namespace quillmoor::toolkit
