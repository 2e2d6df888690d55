#pragma once

// A stand-in for the platform that tests script: it answers message boxes and
// the open dialog from queues and records everything the windows asked of it.

#include "toolkit/Toolkit.h"

#include <QObject>
#include <QStringList>

#include <deque>
#include <vector>

namespace quillmoor::toolkit {

class ScriptedToolkit final : private MessageBoxes,
                              private OpenFileDialog,
                              private BusyPointer,
                              private Beeper,
                              private DesktopShell,
                              private FileWatch,
                              private TextQuestion {
public:
    ScriptedToolkit();
    Toolkit& toolkit() { return toolkit_; }

    // Answers for the coming Yes/No questions, in order. A question with no
    // answer left is answered No and counted in unscriptedQuestions.
    void answer(std::initializer_list<Answer> answers);
    // Answers for the coming questions about unsaved edits, in order. With none
    // left, the edits are discarded and the question counted in
    // unscriptedSaveChanges: tests about other things go on as they would
    // over a window without edits.
    void answerSaveChanges(std::initializer_list<SaveChoice> choices);
    // Paths the coming open dialogs return; an empty text is a cancel. With
    // none left, the dialog is cancelled.
    void chooseFiles(const QStringList& paths);
    // Texts the coming text questions return; an empty text is a cancel.
    // With none left, the question is cancelled.
    void typeTexts(const QStringList& texts);
    struct TextAsked {
        QString name;
        QString suggested;
    };
    std::vector<TextAsked> textQuestions;

    std::vector<opensave::Message> shownMessages;  // every message box, questions included, without details
    std::vector<std::string> shownDetails;         // each box's details (which value failed and why), in order
    int unscriptedQuestions = 0;
    int unscriptedSaveChanges = 0;
    int beeps = 0;
    std::vector<bool> pointerChanges;  // true: busy, false: normal
    bool busy = false;
    std::vector<OpenDialogRequest> openDialogRequests;
    QStringList openedDocuments;
    QStringList openedAddresses;
    QStringList startedPrograms;
    std::vector<QStringList> startedArguments;  // one list per started program
    struct SaveChangesQuestion {
        QString title;
        QString text;
    };
    std::vector<SaveChangesQuestion> saveChangesQuestions;
    bool desktopSucceeds = true;  // what openDocument, openAddress and startProgram report

    // The file at this path changed on disk: tells every window that watches
    // it, at once (no settling: a test says when the writes are done).
    void fileChanged(const QString& path);
    // What each window watches now, by its owner.
    QString watchedBy(const QObject* owner) const;

    // Whether a message with this text was shown.
    bool showed(const std::string& text) const;

private:
    Answer show(QWidget* parent, const opensave::Message& message) override;
    SaveChoice askSaveChanges(QWidget* parent, const QString& title, const QString& text) override;
    QString chooseFile(QWidget* parent, const OpenDialogRequest& request) override;
    void setBusy(QWidget* window, bool busy) override;
    void beep() override;
    bool openDocument(const QString& fullPath) override;
    bool openAddress(const QString& address) override;
    bool startProgram(const QString& fullPath, const QStringList& arguments) override;
    void watch(QObject* owner, const QString& path, std::function<void()> changed) override;
    std::optional<QString> askText(QWidget* parent, const QString& name, const QString& title, const QString& label,
                                   const QString& suggested) override;

    std::deque<Answer> answers_;
    std::deque<SaveChoice> saveChoices_;
    std::deque<QString> files_;
    struct Watch {
        const QObject* owner;
        QString path;
        std::function<void()> changed;
    };
    std::vector<Watch> watches_;
    QObject context_;
    std::deque<QString> texts_;
    Toolkit toolkit_;
};

}  // namespace quillmoor::toolkit
