/*
 * Fills one character's frame with a check box for each entry of character::kTalents, all in the
 * constructor. The index into kTalents is also the index into boxes_ and the number talentChanged
 * carries, so one order serves the table, the grid and the listeners.
 */
#include "mainwindow/TalentsPanel.h"

#include "mainwindow/ControlNames.h"
#include "mainwindow/TwipScale.h"

#include <QCheckBox>
#include <QGridLayout>

#include <algorithm>

namespace quillmoor::mainwindow {

namespace {
constexpr int kRowsPerColumn = 5;
}

TalentsPanel::TalentsPanel(int characterIndex, const TwipScale& scale, QWidget* parent)
    : QGroupBox(QStringLiteral("Talents"), parent)
{
    setObjectName(indexedName(QStringLiteral("famTalents"), characterIndex));
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(scale.px(240));

    // The first five talents down the left column, the other five down the right.
    for (int i = 0; i < character::kTalentCount; ++i) {
        const auto& talent = character::kTalents[static_cast<std::size_t>(i)];
        auto* box = new QCheckBox(QString::fromLatin1(talent.caption.data(), talent.caption.size()), this);
        // "Sense of Taste" gives "chkSenseofTaste_4".
        box->setObjectName(indexedName(arrayName("chk", talent.caption), characterIndex));
        box->setMinimumWidth(scale.px(1575));
        // Index 7 gives row 7 % 5 = 2 and column 7 / 5 = 1.
        grid->addWidget(box, i % kRowsPerColumn, i / kRowsPerColumn);
        boxes_[static_cast<std::size_t>(i)] = box;
        connect(box, &QCheckBox::toggled, this, [this, i](bool checked) { emit talentChanged(i, checked); });
    }
    // The row pitch includes the box's own height, so only the remainder becomes spacing; the
    // floor of 0 matters because Qt reads a negative spacing as the style's default.
    grid->setVerticalSpacing(std::max(0, scale.px(360) - boxes_[0]->sizeHint().height()));
}

}  // namespace quillmoor::mainwindow
