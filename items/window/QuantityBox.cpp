#include "items/window/QuantityBox.h"

#include "items/InventoryRecord.h"
#include "toolkit/Toolkit.h"

#include <QKeyEvent>
#include <QValidator>

#include <algorithm>

namespace quillmoor::items {

namespace {

bool allDigits(const QString& text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') return false;
    }
    return true;
}

// Text that reaches the box other than by a typed key (a paste, a drop) gets
// in only when it is all digits; anything else is refused with a beep.
class DigitsOnly final : public QValidator {
public:
    DigitsOnly(toolkit::Beeper& beeper, QObject* parent) : QValidator(parent), beeper_(beeper) {}

    State validate(QString& input, int&) const override
    {
        if (allDigits(input)) return Acceptable;
        beeper_.beep();
        return Invalid;
    }

private:
    toolkit::Beeper& beeper_;
};

// Keys that edit the box without typing a character of their own.
bool isEditingShortcut(const QKeyEvent* event)
{
    for (const auto key : {QKeySequence::Paste, QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Undo,
                           QKeySequence::Redo, QKeySequence::SelectAll, QKeySequence::Delete,
                           QKeySequence::DeleteEndOfWord, QKeySequence::DeleteStartOfWord}) {
        if (event->matches(key)) return true;
    }
    return false;
}

}  // namespace

QuantityBox::QuantityBox(toolkit::Beeper& beeper, QWidget* parent) : QLineEdit(parent), beeper_(beeper)
{
    setMaxLength(kQuantityLength);
    setValidator(new DigitsOnly(beeper, this));
    connect(this, &QLineEdit::textChanged, this, &QuantityBox::applyChangeRule);
}

void QuantityBox::keyPressEvent(QKeyEvent* event)
{
    // The window's undo keys: the box keeps no history of its own.
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
        event->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y)) {
        event->accept();
        return;
    }
    const QString typed = event->text();
    const bool typesCharacter = !typed.isEmpty() && event->key() != Qt::Key_Delete && !isEditingShortcut(event);
    const QList<uint> characters = typed.toUcs4();
    const bool refused = std::any_of(characters.begin(), characters.end(),
                                     [](uint c) { return !filterQuantityKey(static_cast<char32_t>(c)); });
    if (typesCharacter && refused) {
        // Enter included: the character never reaches the box.
        beeper_.beep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void QuantityBox::applyChangeRule(const QString& text)
{
    if (const auto limited = clampQuantity(text.toStdString())) {
        setText(QString::fromStdString(*limited));  // reports the limited text itself
        return;
    }
    Q_EMIT quantityChanged(text);
}

}  // namespace quillmoor::items
