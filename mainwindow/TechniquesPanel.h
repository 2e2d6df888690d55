#pragma once

#include "character/CharacterLayout.h"

#include <QGroupBox>

#include <array>

class QCheckBox;
class QPushButton;

namespace quillmoor::toolkit {
class TwipScale;
}

namespace quillmoor::mainwindow {

// The "Techniques" frame of one character: 32 boxes and a button that checks
// or unchecks them all. The button's caption is its state: it says what a
// click will do, and after every change of a box it says "Uncheck All"
// exactly when all 32 are checked.
class TechniquesPanel final : public QGroupBox {
    Q_OBJECT
public:
    TechniquesPanel(int characterIndex, const toolkit::TwipScale& scale, QWidget* parent = nullptr);

    // technique runs from 1 to 32
    QCheckBox* box(int technique) const { return boxes_[static_cast<std::size_t>(technique - 1)]; }
    QPushButton* checkAllButton() const { return checkAll_; }
    // Sets a box as a click would: the caption rule runs when it changes.
    void setLearned(int technique, bool learned);

signals:
    void learnedChanged(int technique, bool learned);
    // Around the 32 changes of one click of the button.
    void checkAllStarted();
    void checkAllFinished();

private:
    void onButtonClicked();
    void applyCaptionRule();

    std::array<QCheckBox*, character::kTechniqueCount> boxes_{};
    QPushButton* checkAll_ = nullptr;
};

}  // namespace quillmoor::mainwindow
