/*
 * Builds the dialogs of the open and save workflow as values: text, title, icon and buttons.
 * Nothing is shown here; the caller passes a Message to the window, as a notice when it has an Ok
 * button and as a question when it has Yes and No. For the questions, Yes means going on.
 */
#include "savestate/Messages.h"

namespace quillmoor::savestate::messages {

namespace {
constexpr const char* kErrorTitle = "Error";
constexpr const char* kSuccessTitle = "Success";
}  // namespace

Message emptyFile(const std::string& path)
{
    // Two spaces before "is": the text has always read this way.
    return {"The file, " + path + "  is empty.", kErrorTitle, MessageIcon::Error, MessageButtons::Ok};
}

Message notASaveState(const std::string& path)
{
    return {"The file, " + path + " is not a valid ZSNES Save State File.", kErrorTitle, MessageIcon::Error,
            MessageButtons::Ok};
}

// Only a warning with Ok: the workflow loads the file after it without asking.
Message otherVersion(const std::string& path)
{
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

// Asked from the open's step callback, whose result is the answer.
Message loadErrorQuestion()
{
    return {"An error has occured when recieving the data off of the save state. Do you want to continue on?",
            kErrorTitle, MessageIcon::Error, MessageButtons::YesNo};
}

Message saveQuestion()
{
    return {"Are you sure you want to save changes?", "Save Changes?", MessageIcon::Question, MessageButtons::YesNo};
}

// The save's counterpart of the load question, asked from its own step callback.
Message saveErrorQuestion()
{
    return {"An error has occured while saving changes. Do you want to continue on?", kErrorTitle, MessageIcon::Error,
            MessageButtons::YesNo};
}

// The workflow doesn't call this itself: it shows whichever success message its ProgramIdentity
// carries.
Message mainSaveSucceeded()
{
    return {"Saving was successful.", kSuccessTitle, MessageIcon::Information, MessageButtons::Ok};
}

Message itemSaveSucceeded()
{
    return {"Saving the data into the file was successful.", kSuccessTitle, MessageIcon::Information,
            MessageButtons::Ok};
}

// The reason goes into the text as it comes, within parentheses, so it should be a phrase without
// a closing full stop.
Message backupFailedQuestion(const std::string& file, const std::string& reason)
{
    return {"A backup copy of " + file + " could not be made (" + reason + "). Save without a backup?", kErrorTitle,
            MessageIcon::Warning, MessageButtons::YesNo};
}

Message fileBusy(const std::string& file)
{
    return {file + " is being written by another program; try again in a moment.", kErrorTitle, MessageIcon::Error,
            MessageButtons::Ok};
}

// By the time this is shown the bytes are already written, and the save ends as Stopped, not
// Saved.
Message fileReplacedDuringSave(const std::string& file)
{
    return {file +
                " was replaced by another file while it was being saved. The changes went into the file that "
                "was opened, which is no longer at that path.",
            kErrorTitle, MessageIcon::Error, MessageButtons::Ok};
}

}  // namespace quillmoor::savestate::messages
