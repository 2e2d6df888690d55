/*
 * Lays out one character's technique check boxes and keeps the button's caption in step with them.
 * A change of a box, by click, by setLearned or by the button, reaches the same handler, which
 * settles the caption before it emits learnedChanged. The button reads its caption to choose a
 * direction and then sets the boxes through that same path.
 */
#include "mainwindow/TechniquesPanel.h"

#include "mainwindow/ControlNames.h"
#include "toolkit/TwipScale.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>

#include <algorithm>

namespace quillmoor::mainwindow {

namespace {

const QString kCheckAll = QStringLiteral("Check All");
const QString kUncheckAll = QStringLiteral("Uncheck All");

// Tech 1 and 2 share the top row with the button; Tech 3 to 32 fill five
// columns of six, top to bottom.
struct GridPlace {
    int row;
    int column;
};

// Technique 9 gives n = 6, so row 1, column 1; technique 32 gives n = 29, so row 6, column 4.
GridPlace placeOf(int technique)
{
    if (technique <= 2) return {0, technique - 1};
    const int n = technique - 3;
    return {1 + n % 6, n / 6};
}

}  // namespace

TechniquesPanel::TechniquesPanel(int characterIndex, const toolkit::TwipScale& scale, QWidget* parent)
    : QGroupBox(QStringLiteral("Techniques"), parent)
{
    setObjectName(indexedName(QStringLiteral("famTechniques"), characterIndex));
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(scale.px(200));

    // Character 4 gets the button number 400 and the boxes 401 to 432; the step of 100 keeps the
    // characters' names apart.
    const int buttonNumber = characterIndex * 100;
    for (int k = 1; k <= character::kTechniqueCount; ++k) {
        auto* box = new QCheckBox(QStringLiteral("Tech %1").arg(k), this);
        box->setObjectName(indexedName(QStringLiteral("chkTech"), buttonNumber + k));
        box->setMinimumWidth(scale.px(975));
        const GridPlace place = placeOf(k);
        grid->addWidget(box, place.row, place.column);
        boxes_[static_cast<std::size_t>(k - 1)] = box;
        connect(box, &QCheckBox::toggled, this, [this, k](bool checked) {
            applyCaptionRule();
            emit learnedChanged(k, checked);
        });
    }
    checkAll_ = new QPushButton(kCheckAll, this);
    checkAll_->setObjectName(indexedName(QStringLiteral("cmdCheckAll"), buttonNumber));
    checkAll_->setMinimumWidth(scale.px(2055));
    // Spans columns 2 to 4, the part of the top row that Tech 1 and 2 leave free.
    grid->addWidget(checkAll_, 0, 2, 1, 3, Qt::AlignHCenter);
    connect(checkAll_, &QPushButton::clicked, this, &TechniquesPanel::onButtonClicked);

    // Rows as close as the drawn 240 twips allow.
    grid->setVerticalSpacing(std::max(0, scale.px(240) - boxes_[0]->sizeHint().height()));
}

void TechniquesPanel::setLearned(int technique, bool learned) { box(technique)->setChecked(learned); }

// The direction must be read before the loop, because the first box that changes already rewrites
// the caption. A box already in the wanted state emits nothing.
void TechniquesPanel::onButtonClicked()
{
    // The caption decides, not a count of the boxes.
    const bool check = checkAll_->text() == kCheckAll;
    emit checkAllStarted();
    for (QCheckBox* box : boxes_) box->setChecked(check);
    checkAll_->setText(check ? kUncheckAll : kCheckAll);
    emit checkAllFinished();
}

void TechniquesPanel::applyCaptionRule()
{
    const bool all = std::all_of(boxes_.begin(), boxes_.end(), [](const QCheckBox* box) { return box->isChecked(); });
    checkAll_->setText(all ? kUncheckAll : kCheckAll);
}

}  // namespace quillmoor::mainwindow
