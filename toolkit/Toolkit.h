#pragma once

// What the windows need of the platform: message boxes, the open dialog, the
// busy pointer, the beep and the desktop shell. Each sits behind a small
// interface, so a test can answer dialogs and record beeps without a person.

#include "opensave/Message.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace quillmoor::toolkit {

// Reload only where the message offers it (MessageButtons::YesNoReload and
// SaveMineOverwriteReload); SaveMine, Overwrite and Cancel only in the latter.
enum class Answer { Ok, Yes, No, Reload, SaveMine, Overwrite, Cancel };

// The three ways out of the question about unsaved edits.
enum class SaveChoice { Save, Discard, Cancel };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Modal; blocks until answered and returns the button pressed.
    virtual Answer show(QWidget* parent, const opensave::Message& message) = 0;
    // Modal question with Save, Discard and Cancel, Save the default; closing
    // it counts as Cancel.
    virtual SaveChoice askSaveChanges(QWidget* parent, const QString& title, const QString& text) = 0;
};

struct OpenDialogRequest {
    QString title;               // empty: the system's own title
    QString filterDescription;   // shown in the file type list
    QString filterPattern;       // the files listed, e.g. "*.zs*"
    QString startFolder;         // where the dialog starts; empty: where it last was
    bool offerAllFiles = false;  // "All Files (*)" after the filters
    // More entries of the file type list after the first: description and
    // pattern, as above.
    QList<QPair<QString, QString>> moreFilters = {};
    // A dialog to save into: its button says so; a file that exists is not
    // questioned there (the save asks its own question).
    bool forSaving = false;
};

class OpenFileDialog {
public:
    virtual ~OpenFileDialog() = default;
    // The full path chosen, or an empty text when the user cancelled.
    virtual QString chooseFile(QWidget* parent, const OpenDialogRequest& request) = 0;
};

class BusyPointer {
public:
    virtual ~BusyPointer() = default;
    // The hourglass over the whole window while busy; the normal pointer otherwise.
    virtual void setBusy(QWidget* window, bool busy) = 0;
};

class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void beep() = 0;
};

class DesktopShell {
public:
    virtual ~DesktopShell() = default;
    // Opens a document with the user's default application; false on failure,
    // a missing file included.
    virtual bool openDocument(const QString& fullPath) = 0;
    // Opens a web or "mailto:" address with the default handler.
    virtual bool openAddress(const QString& address) = 0;
    // Starts a program file by its full path as a separate process with these
    // arguments, without a shell and without searching PATH; false when it
    // cannot be started.
    virtual bool startProgram(const QString& fullPath, const QStringList& arguments) = 0;
};

// Tells a window when the file it shows may have changed on disk: written in
// place, or another file renamed over its path. It only tells; the window
// looks at the file to know whether anything it shows changed.
class FileWatch {
public:
    virtual ~FileWatch() = default;
    // From now on `changed` runs on the window's thread, a moment after each
    // change to the file at `path` has settled; a new call for the same owner
    // takes the place of the last, an empty path watches nothing. Ends with
    // the owner.
    virtual void watch(QObject* owner, const QString& path, std::function<void()> changed) = 0;
};

// Asks for one line of text: the host and port of a running game.
class TextQuestion {
public:
    virtual ~TextQuestion() = default;
    // Modal; the text typed, or nothing when cancelled. `name` is the dialog's
    // object name, `label` the prompt its field is labelled by.
    virtual std::optional<QString> askText(QWidget* parent, const QString& name, const QString& title,
                                           const QString& label, const QString& suggested) = 0;
};

struct Toolkit {
    MessageBoxes& messages;
    OpenFileDialog& openDialog;
    BusyPointer& pointer;
    Beeper& beeper;
    DesktopShell& desktop;
    FileWatch& fileWatch;
    // File > Open Running Game's question; without it the command asks nothing
    // and does nothing.
    TextQuestion* textQuestion = nullptr;
};

// The real platform operations.
Toolkit& systemToolkit();

}  // namespace quillmoor::toolkit
