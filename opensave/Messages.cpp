/*
 * Builds the texts and button sets that opening, saving, restoring and the running game show the
 * user. Functions that return a Message fill the struct by position: text, title, icon, buttons
 * and, where given, the default button. withBackupLine and withDetails instead take a finished
 * message and add to it, so they run last. Nothing here shows a window or keeps state between
 * calls: the workflow hands the result to its front end and acts on the answer. Names and reasons
 * go into the sentences as passed, so callers must word them to fit.
 */
#include "opensave/Messages.h"

#include "formats/SaveStateFormats.h"

#include <algorithm>
#include <string>

namespace quillmoor::opensave::messages {

namespace {
// The title does not follow the icon: otherVersion and the interrupted-save messages use it with a
// Warning icon.
constexpr const char* kErrorTitle = "Error";
constexpr const char* kSuccessTitle = "Success";
}  // namespace

Message notAPlace(const std::string& typed, const std::string& why)
{
    // `why` sits in parentheses in mid-sentence, so it reads right only without a full stop of its
    // own.
    return {"\"" + typed + "\" is not a host and port of RetroArch's network commands (" + why +
                "). Type them as HOST:PORT, for example 127.0.0.1:55355.",
            kErrorTitle, MessageIcon::Error, MessageButtons::Ok};
}

Message runningGameNotReached(const std::string& why)
{
    // `why` opens the text and gets its full stop here, so it must be worded as the start of a
    // sentence.
    return {why + ".\n\nNothing was read or written; the window keeps its values.", kErrorTitle, MessageIcon::Error,
            MessageButtons::Ok};
}

Message runningGameBackups(const std::string& game, const std::string& place, const std::vector<std::string>& kept)
{
    std::string text;
    // With nothing kept, the restore command is left out, as there is no backup it could name.
    if (kept.empty()) {
        text = "No work memory of " + game + " has been kept yet: the first save into the running game keeps one.";
    } else {
        text = "Kept work memories of " + game + ", newest first:\n";
        // The lines appear in the order passed, so the caller must sort them newest first. Each
        // brings its own line break in front, which leaves a blank line under the heading.
        for (const auto& line : kept) text += "\n" + line;
        // [BACKUP] is shown literally, for the user to replace; only `place` is filled in.
        text += "\n\nPut one back with: quillmoor-state restore " + place + " [BACKUP]";
    }
    return {text, "Backups", MessageIcon::Information, MessageButtons::Ok};
}

Message emptyFile(const std::string& path)
{
    // Two spaces before "is": the text has always read this way.
    return {"The file, " + path + "  is empty.", kErrorTitle, MessageIcon::Error, MessageButtons::Ok};
}

Message fileNotFound(const std::string& path)
{
    return {"The file, " + path + " couldn't be found.", kErrorTitle, MessageIcon::Error, MessageButtons::Ok};
}

Message notARegularFile(const std::string& path, const std::string& whatItIs)
{
    // `whatItIs` needs its article: "a folder" gives "is a folder, not a save state file."
    return {"The file, " + path + " is " + whatItIs + ", not a save state file.", kErrorTitle, MessageIcon::Error,
            MessageButtons::Ok};
}

Message shortFile(const std::string& path, unsigned long long length)
{
    // Ok is the only button because this does not stop the open: the workflow goes on to load the
    // values.
    return {"The file, " + path + " is shorter than a save state (" + std::to_string(length) +
                " bytes). Values past its end show as 0 and cannot be saved.",
            "Warning", MessageIcon::Warning, MessageButtons::Ok};
}

Message notASaveState(const std::string& path)
{
    return {"The file, " + path + " is not a valid ZSNES Save State File.", kErrorTitle, MessageIcon::Error,
            MessageButtons::Ok};
}

// The qualifier matters: an unqualified call would find this function itself and recurse without
// end.
std::string supportedEmulators() { return formats::supportedEmulators(); }

Message unsupportedSaveState(const std::string& path, const std::string& whatItIs)
{
    return {
        "The file, " + path + " is " + whatItIs + ". The editors open the save states of " + supportedEmulators() + ".",
        kErrorTitle, MessageIcon::Error, MessageButtons::Ok};
}

Message otherVersion(const std::string& path)
{
    // This informs and does not ask: after Ok the open continues, with the outcome marked as
    // another version.
    return {"The file, " + path +
                " isn't the same version of the save states in ZSNES that this editor was tested in. You can "
                "still continue and edit the file if you want, but some things might mess up in the loading and "
                "saving and some things can mess up in the game.",
            kErrorTitle, MessageIcon::Warning, MessageButtons::Ok};
}

Message openSucceeded()
{
    return {"Opening the file was successful!", kSuccessTitle, MessageIcon::Information, MessageButtons::Ok};
}

Message loadErrorQuestion()
{
    // No default button is given, so the struct's Yes applies and Enter continues past the failed
    // step. The text is general; withDetails adds which value failed and why.
    return {"An error has occured when recieving the data off of the save state. Do you want to continue on?",
            kErrorTitle, MessageIcon::Error, MessageButtons::YesNo};
}

Message saveQuestion()
{
    return {"Are you sure you want to save changes?", "Save Changes?", MessageIcon::Question, MessageButtons::YesNo};
}

Message saveErrorQuestion()
{
    return {"An error has occured while saving changes. Do you want to continue on?", kErrorTitle, MessageIcon::Error,
            MessageButtons::YesNo};
}

Message restoreQuestion(const std::string& time, const std::string& file)
{
    // No is the default, so a stray Enter does not start the restore.
    return {"Put the backup of " + time + " back into " + file + "? The file as it is now is kept as a backup first.",
            "Restore", MessageIcon::Question, MessageButtons::YesNo, DefaultButton::No};
}

Message restoreFailed(const std::string& file, const std::string& detail)
{
    return {"The backup could not be put back into " + file + ": " + detail + ".", "Restore", MessageIcon::Error,
            MessageButtons::Ok};
}

Message withBackupLine(Message succeeded, const std::string& backup)
{
    // `succeeded` is this function's own copy, so the caller's message stays as it was. Only the
    // text grows; title, icon and buttons are kept.
    succeeded.text += "\nA copy of the file as it was is kept as " + backup + ".";
    return succeeded;
}

Message mainSaveSucceeded()
{
    return {"Saving was successful.", kSuccessTitle, MessageIcon::Information, MessageButtons::Ok};
}

Message itemSaveSucceeded()
{
    return {"Saving the data into the file was successful.", kSuccessTitle, MessageIcon::Information,
            MessageButtons::Ok};
}

Message backupFailedQuestion(const std::string& file, const std::string& reason)
{
    return {"A backup copy of " + file + " could not be made (" + reason + "). Save without a backup?", kErrorTitle,
            MessageIcon::Warning, MessageButtons::YesNo, DefaultButton::No};
}

Message fileBusy(const std::string& file)
{
    return {file + " is being written by another program; try again in a moment.", kErrorTitle, MessageIcon::Error,
            MessageButtons::Ok};
}

Message interruptedSaveUndone(const std::string& file)
{
    return {"The last save of " + file + " was interrupted; the values it was writing were put back from the backup.",
            kErrorTitle, MessageIcon::Warning, MessageButtons::Ok};
}

Message interruptedSaveNotUndone(const std::string& file, const std::string& reason)
{
    // The parentheses are written even around an empty reason, which is why openSaveState passes
    // "no reason given" in that case.
    return {"The last save of " + file +
                " was interrupted, and the values it was writing could not be put back from "
                "the backup (" +
                reason + "). The values shown may be partly from that save.",
            kErrorTitle, MessageIcon::Warning, MessageButtons::Ok};
}

Message interruptedSaveStale(const std::string& file, const std::string& keptAside)
{
    // An empty `keptAside` drops only the " as ..." part, so the sentence ends "was kept aside."
    return {"The last save of " + file +
                " was interrupted, but another program has written the file since: nothing was put back, so that "
                "what it wrote stays. The save's journal was kept aside" +
                (keptAside.empty() ? std::string() : " as " + keptAside) + ".",
            kErrorTitle, MessageIcon::Warning, MessageButtons::Ok};
}

Message fileReplacedDuringSave(const std::string& file)
{
    return {file +
                " was replaced by another file while it was being saved. The changes went into the file that "
                "was opened, which is no longer at that path.",
            kErrorTitle, MessageIcon::Error, MessageButtons::Ok};
}

Message fileChanged(const std::string& file, const std::vector<std::string>& changed, std::size_t count)
{
    std::string text = "The file, " + file + " was changed by another program since it was read here:\n";
    for (const auto& value : changed) text += value + "\n";
    // `count` is the total and `changed` only the named ones: 14 with 10 named gives "and 4 more".
    // The test also keeps the unsigned subtraction from wrapping when `count` is the smaller.
    if (count > changed.size()) text += "and " + std::to_string(count - changed.size()) + " more\n";
    text += "Saving now puts the values shown here over them. Save anyway?";
    // FrontEnd::askChangedFile turns Yes into Overwrite and anything else into Cancel, so the
    // default No leaves the other program's values in place.
    return {text, "File Changed", MessageIcon::Warning, MessageButtons::YesNoReload, DefaultButton::No};
}

Message implausibleValues(const std::string& file, int count, const std::vector<std::string>& examples)
{
    std::string text =
        "The file, " + file + " holds " + std::to_string(count) + " values that Quillmoor never writes, among them:\n";
    // The examples need no "and more" line, since the total already stands in the first sentence.
    for (const auto& example : examples) text += example + "\n";
    text +=
        "It may be a save state of another game. Changing it could damage that game's save. Open it "
        "anyway?";
    // No ends the open before the workflow changes its save target, so a file opened earlier stays
    // the one that is saved.
    return {text, "Another Game's Save State?", MessageIcon::Warning, MessageButtons::YesNo, DefaultButton::No};
}

namespace {

// "3 value(s) could not be read: Character 5, HP, Fol, …" with at most ten named.
std::string failedValuesText(const std::vector<std::string>& values, const char* verb)
{
    // `verb` must be a participle that follows "could not be", such as "read". An empty list would
    // leave nothing after the colon; the workflow's failedValues always supplies at least one
    // entry.
    std::string text = std::to_string(values.size()) + " value(s) could not be " + verb + ": ";
    // Twelve values give ten names and then "; and 2 more". The template argument is needed
    // because size() and the literal 10 have different types.
    const std::size_t named = std::min<std::size_t>(values.size(), 10);
    // Semicolons part the entries because a value's name can hold a comma itself, as "Character 5,
    // HP" does.
    for (std::size_t i = 0; i < named; ++i) text += (i == 0 ? "" : "; ") + values[i];
    if (values.size() > named) text += "; and " + std::to_string(values.size() - named) + " more";
    return text + ".";
}

}  // namespace

Message openFinishedWithFailures(const std::vector<std::string>& values)
{
    // Takes the place of openSucceeded as soon as one step has failed.
    return {"Opening finished, but " + failedValuesText(values, "read"), "Warning", MessageIcon::Warning,
            MessageButtons::Ok};
}

Message saveFinishedWithFailures(const std::vector<std::string>& values)
{
    return {"Saving finished, but " + failedValuesText(values, "written"), "Warning", MessageIcon::Warning,
            MessageButtons::Ok};
}

Message withDetails(Message question, const StepFailure& failure)
{
    // Either half may be empty: the workflow names no value when opening the file or reading its
    // length fails. The separate cases avoid a stray ": " at either end, and with both empty the
    // details stay empty.
    if (failure.what.empty()) {
        question.informativeText = failure.reason;
    } else if (failure.reason.empty()) {
        question.informativeText = failure.what;
    } else {
        question.informativeText = failure.what + ": " + failure.reason;
    }
    return question;
}

Message fileChangedChoice(const std::string& file, const std::vector<std::string>& changed, std::size_t count)
{
    std::string text = "The file, " + file + " was changed by another program since it was read here:\n";
    for (const auto& value : changed) text += value + "\n";
    // Same rule as in fileChanged: `count` covers all changed values, `changed` only those listed.
    if (count > changed.size()) text += "and " + std::to_string(count - changed.size()) + " more\n";
    text +=
        "Save My Changes writes only the values changed here onto the file as it is now; Overwrite puts every "
        "value shown here over the file; Reload shows the file instead.";
    // Unlike fileChanged, the default here is the button that saves, because Save My Changes keeps
    // what the other program wrote wherever nothing was edited here.
    return {text, "File Changed", MessageIcon::Warning, MessageButtons::SaveMineOverwriteReload, DefaultButton::Yes};
}

std::string changedHereToo(const std::string& line)
{
    // Only the four-button question uses this mark; the Yes/No form lists its lines without it, as
    // it offers no Save My Changes.
    return line + " (changed here too: Save My Changes writes yours)";
}

Message saveAsFailed(const std::string& file, const std::string& reason)
{
    // saveAs shows this when the copy fails, before any save starts, and then returns to its
    // earlier target.
    return {"The file, " + file + " could not be made (" + reason + "). Nothing was written.", kErrorTitle,
            MessageIcon::Error, MessageButtons::Ok};
}

Message saveTargetNoLongerASaveState(const std::string& file, const std::string& what)
{
    // `what` completes "now names", so "nothing: the file is gone" fits as well as "a folder".
    return {"The file, " + file + " is no longer a save state this editor reads: the path now names " + what +
                ". Nothing was written.",
            "File Changed", MessageIcon::Warning, MessageButtons::Ok};
}

}  // namespace quillmoor::opensave::messages
