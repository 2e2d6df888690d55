/*
 * Plays the desktop for a test from queues the test fills beforehand, and writes down what the
 * windows ask for in public records it can read afterwards. A question takes the front entry of
 * its queue, so answers have to be queued before the asking code runs and in the order of asking.
 * An empty queue does not block: the question gets a fixed default such as No, Discard or a
 * cancel. File watches work apart from the queues: watch() keeps at most one per owner, and
 * fileChanged() runs the matching callbacks directly.
 */
#include "toolkit/testing/ScriptedToolkit.h"

#include <algorithm>

#include <QObject>

namespace quillmoor::toolkit {

// The interfaces are private bases, so these conversions compile only inside the class. toolkit_
// refers back to this same object, and toolkit() hands it to the windows.
ScriptedToolkit::ScriptedToolkit()
    : toolkit_{static_cast<MessageBoxes&>(*this), static_cast<OpenFileDialog&>(*this), static_cast<BusyPointer&>(*this),
               static_cast<Beeper&>(*this),       static_cast<DesktopShell&>(*this),   static_cast<FileWatch&>(*this),
               static_cast<TextQuestion*>(this)}
{
}

void ScriptedToolkit::answer(std::initializer_list<Answer> answers)
{
    answers_.insert(answers_.end(), answers.begin(), answers.end());
}

void ScriptedToolkit::answerSaveChanges(std::initializer_list<SaveChoice> choices)
{
    saveChoices_.insert(saveChoices_.end(), choices.begin(), choices.end());
}

void ScriptedToolkit::chooseFiles(const QStringList& paths)
{
    for (const auto& path : paths) files_.push_back(path);
}

void ScriptedToolkit::watch(QObject* owner, const QString& path, std::function<void()> changed)
{
    // The owner's earlier watch goes first, so a second call replaces it and an empty path merely
    // ends it. `known` remembers that there was one, whose destroyed connection still stands and
    // need not be made twice.
    const bool known = std::erase_if(watches_, [owner](const Watch& w) { return w.owner == owner; }) > 0;
    if (path.isEmpty()) return;
    watches_.push_back({owner, path, std::move(changed)});
    // Through a context of ours, so a toolkit gone first is never called.
    if (!known) {
        QObject::connect(owner, &QObject::destroyed, &context_, [this, owner] {
            std::erase_if(watches_, [owner](const Watch& w) { return w.owner == owner; });
        });
    }
}

void ScriptedToolkit::fileChanged(const QString& path)
{
    // Copied: a window told may watch anew (after its reload).
    const std::vector<Watch> told = watches_;
    for (const auto& w : told) {
        if (w.path == path && w.changed) w.changed();
    }
}

QString ScriptedToolkit::watchedBy(const QObject* owner) const
{
    for (const auto& w : watches_) {
        if (w.owner == owner) return w.path;
    }
    return {};
}

void ScriptedToolkit::typeTexts(const QStringList& texts)
{
    for (const auto& text : texts) texts_.push_back(text);
}

std::optional<QString> ScriptedToolkit::askText(QWidget*, const QString& name, const QString&, const QString&,
                                                const QString& suggested)
{
    // Recorded before the queue is looked at, so a cancelled question is in the record too. After
    // typeTexts({"", "A"}) the first question uses up the empty text and is cancelled, and the
    // second returns A.
    textQuestions.push_back({name, suggested});
    if (texts_.empty()) return std::nullopt;
    QString text = texts_.front();
    texts_.pop_front();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

bool ScriptedToolkit::showed(const std::string& text) const
{
    return std::any_of(shownMessages.begin(), shownMessages.end(),
                       [&](const opensave::Message& message) { return message.text == text; });
}

Answer ScriptedToolkit::show(QWidget*, const opensave::Message& shown)
{
    // Kept apart so a test can check the message and what it names.
    shownDetails.push_back(shown.informativeText);
    opensave::Message message = shown;
    message.informativeText.clear();
    shownMessages.push_back(message);
    // A plain message returns before the queue is touched. With the answers Yes and No queued, a
    // question, an Ok box and another question give Yes, Ok and No.
    if (message.buttons == opensave::MessageButtons::Ok) return Answer::Ok;
    if (answers_.empty()) {
        ++unscriptedQuestions;
        return Answer::No;
    }
    const Answer next = answers_.front();
    answers_.pop_front();
    return next;
}

SaveChoice ScriptedToolkit::askSaveChanges(QWidget*, const QString& title, const QString& text)
{
    saveChangesQuestions.push_back({title, text});
    if (saveChoices_.empty()) {
        ++unscriptedSaveChanges;
        return SaveChoice::Discard;
    }
    const SaveChoice next = saveChoices_.front();
    saveChoices_.pop_front();
    return next;
}

QString ScriptedToolkit::chooseFile(QWidget*, const OpenDialogRequest& request)
{
    openDialogRequests.push_back(request);
    if (files_.empty()) return {};
    QString next = files_.front();
    files_.pop_front();
    return next;
}

void ScriptedToolkit::setBusy(QWidget*, bool isBusy)
{
    busy = isBusy;
    pointerChanges.push_back(isBusy);
}

void ScriptedToolkit::beep() { ++beeps; }

bool ScriptedToolkit::openDocument(const QString& fullPath)
{
    openedDocuments << fullPath;
    return desktopSucceeds;
}

bool ScriptedToolkit::openAddress(const QString& address)
{
    openedAddresses << address;
    return desktopSucceeds;
}

bool ScriptedToolkit::startProgram(const QString& fullPath, const QStringList& arguments)
{
    startedPrograms << fullPath;
    startedArguments.push_back(arguments);
    return desktopSucceeds;
}

}  // namespace quillmoor::toolkit
