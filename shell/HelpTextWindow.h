#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace quillmoor::shell {

// The help text in a plain window of the program, for when the desktop has
// no viewer that shows it. Read-only; Esc, Close or the close box closes it.
class HelpTextWindow final : public QDialog {
    Q_OBJECT
public:
    HelpTextWindow(const QString& fileName, const QString& text, QWidget* parent = nullptr);

    QPlainTextEdit* textView() const { return text_; }

private:
    QPlainTextEdit* text_;
};

// Reads the help text at this path and shows it in a new window over the
// parent, not modally; the window is deleted when closed. False, and no
// window, when the text cannot be read.
bool showHelpTextWindow(const QString& fullPath, QWidget* parent);

}  // namespace quillmoor::shell
