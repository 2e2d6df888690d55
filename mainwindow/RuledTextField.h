#pragma once

#include "character/FieldRules.h"

#include <QLineEdit>

namespace quillmoor::toolkit {
class Beeper;
}

namespace quillmoor::mainwindow {

// A one-line text field that keeps what reaches it within its field's rules:
// the key rule for every typed character, the longest text for typed and
// pasted text, and the clamp after every change of the text, the program's
// own changes included.
//
// The longest text applies to what the user adds only: a value the program
// shows (a stored Experience of ten digits, an HP of -32768) is never cut.
class RuledTextField final : public QLineEdit {
    Q_OBJECT
public:
    RuledTextField(const character::TextFieldRule& rule, toolkit::Beeper& beeper, QWidget* parent = nullptr);

    const character::TextFieldRule& rule() const { return rule_; }

    // The drawn width, or more when the font needs it to show the longest
    // text whole (with a minus sign in a numeric field).
    int widthFor(int drawnWidth) const;

    // Inserts text as a paste does, under the field's paste rule.
    void pasteByRule(const QString& pasted);

signals:
    // The text after a change, once the clamp has had its say: what the
    // data model takes.
    void textSettled(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Verdict { Pass, Refuse, RefuseWithBeep };

    Verdict judgeTypedCharacter(char32_t character, int roomLeft) const;
    int room() const;  // characters that may still be added in place of the selection
    void pasteFromClipboard();
    void onTextChanged(const QString& text);

    character::TextFieldRule rule_;
    toolkit::Beeper& beeper_;
};

}  // namespace quillmoor::mainwindow
