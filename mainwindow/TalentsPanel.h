#pragma once

#include "character/Talents.h"

#include <QGroupBox>

#include <array>

class QCheckBox;

namespace quillmoor::toolkit {
class TwipScale;
}

namespace quillmoor::mainwindow {

// The "Talents" frame of one character: ten boxes that toggle freely.
class TalentsPanel final : public QGroupBox {
    Q_OBJECT
public:
    TalentsPanel(int characterIndex, const toolkit::TwipScale& scale, QWidget* parent = nullptr);

    // talentIndex follows the order of character::kTalents
    QCheckBox* box(int talentIndex) const { return boxes_[static_cast<std::size_t>(talentIndex)]; }

signals:
    void talentChanged(int talentIndex, bool checked);

private:
    std::array<QCheckBox*, character::kTalentCount> boxes_{};
};

}  // namespace quillmoor::mainwindow
