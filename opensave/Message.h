#pragma once

#include <ostream>
#include <string>

namespace quillmoor::opensave {

enum class MessageIcon { Error, Warning, Information, Question };
// YesNoReload: a question whose third way out reads the file again.
// SaveMineOverwriteReload: the changed-file question's Save My Changes (the
// default), Overwrite, Reload and Cancel.
enum class MessageButtons { Ok, YesNo, YesNoReload, SaveMineOverwriteReload };
enum class DefaultButton { Yes, No };

// A modal message as the windows show it: the system's own texts live in
// Messages.h, the windows only display them.
struct Message {
    std::string text;
    std::string title;
    MessageIcon icon = MessageIcon::Error;
    MessageButtons buttons = MessageButtons::Ok;
    // The button Enter presses in a Yes/No question.
    DefaultButton defaultButton = DefaultButton::Yes;
    // The details under the text: which value failed and why.
    std::string informativeText = {};

    friend bool operator==(const Message&, const Message&) = default;
};

// Readable in test failures.
inline std::ostream& operator<<(std::ostream& out, const Message& message)
{
    out << '"' << message.text << "\" (" << message.title << ')';
    if (!message.informativeText.empty()) out << " [" << message.informativeText << ']';
    return out;
}

}  // namespace quillmoor::opensave
