#pragma once

#include <QLineEdit>

namespace quillmoor::toolkit {
class Beeper;
}

namespace quillmoor::items {

// The quantity box of an inventory slot: it takes digits and Backspace, at
// most two characters, and never shows a number above 20. A refused key or
// paste only beeps.
class QuantityBox final : public QLineEdit {
    Q_OBJECT
public:
    QuantityBox(toolkit::Beeper& beeper, QWidget* parent);

Q_SIGNALS:
    // The text after every change, typed or set, once the limit to 20 has run.
    void quantityChanged(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyChangeRule(const QString& text);

    toolkit::Beeper& beeper_;
};

}  // namespace quillmoor::items
