// The controls of the window by name, their captions and labels, and whether
// they can be read and reached.

#include "character/Talents.h"
#include "mainwindow/tests/MainWindowHarness.h"
#include "toolkit/CatalogueListModel.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>
#include <QTest>

#include <array>

namespace quillmoor::mainwindow::testing {
namespace {

// Holds the names without the character index, which named() appends for each page. The order of
// the table's rows is itself checked: the Tab test expects the focus to visit the controls in that
// order.
struct LabelledControl {
    const char* control;
    const char* label;
    const char* caption;
};

// Every field and list of a page, with its label control and caption.
const std::vector<LabelledControl> kPageControls{
    {"txtHP", "lblHP", "HP:"},
    {"txtMaxHP", "lblMaxHP", "Max HP:"},
    {"txtPresentHP", "lblPresentHP", "Present HP:"},
    {"txtMP", "lblMP", "MP:"},
    {"txtMaxMP", "lblMaxMP", "Max MP:"},
    {"txtPresentMP", "lblPresentMP", "Present MP:"},
    {"txtName", "lblName", "Name:"},
    {"txtLevel", "lblLevel", "Level:"},
    {"txtStrength", "lblStrength", "Strength:"},
    {"txtIntelligence", "lblIntelligence", "Intelligence:"},
    {"txtAgility", "lblAgility", "Agility:"},
    {"txtConstitution", "lblConstitution", "Constitution:"},
    {"txtGuts", "lblGuts", "Guts:"},
    {"txtStamina", "lblStamina", "Stamina:"},
    {"txtEvade", "lblEvade", "Evade:"},
    {"txtSkillPoints", "lblSkillPoints", "Skill Points:"},
    {"txtExperience", "lblExperience", "Experience:"},
    {"cmbStatus", "lblStatus", "Status:"},
    {"cmbWeapon", "lblWeapon", "Weapon:"},
    {"cmbBody", "lblBody", "Body:"},
    {"cmbShield", "lblShield", "Shield:"},
    {"cmbHead", "lblHead", "Head:"},
    {"cmbLegs", "lblLegs", "Legs:"},
    {"cmbAccessory1", "lblAccessory1", "Accessory 1:"},
    {"cmbAccessory2", "lblAccessory2", "Accessory 2:"},
};

// The talent boxes' names, written out: the window derives them from the captions.
constexpr std::array<const char*, 10> kTalentBoxNames{
    "chkOriginality", "chkSenseofTaste", "chkManualDexterity", "chkDesignSense", "chkWritingAbility",
    "chkRhythmicSense", "chkPitchSense", "chkLoveofAnimals", "chkSixthSense", "chkBlessingofMana"};

// Gives for example txtHP_4 for character index 4. For techniques the caller passes 100 times the
// character index plus the technique, so chkTech_201 is the first one of index 2.
QString named(const char* name, int index) { return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index); }

// Asks Qt for the name that assistive programs are given, which can be missing even when the label
// looks right on screen. A widget without an accessible interface gives an empty string, so the
// comparison fails instead of crashing.
QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

void expectLabelled(MainWindowHarness& harness, const QString& controlName, const QString& labelName,
                    const QString& caption)
{
    auto* control = harness.control<QWidget>(controlName);
    auto* label = harness.control<QLabel>(labelName);
    // The checks below use both pointers, so a control that was not found ends this call and lets
    // the loop go on to the next one.
    if (control == nullptr || label == nullptr) return;
    EXPECT_EQ(label->text(), caption) << labelName.toStdString();
    // The buddy ties the label to its control in Qt. A label that merely stands beside the field
    // would pass the text check but not this one.
    EXPECT_EQ(label->buddy(), control) << labelName.toStdString();
    EXPECT_EQ(accessibleName(control), caption) << controlName.toStdString();
}

TEST(WindowStructure, EveryControlHasItsNameCaptionAndLabel)
{
    MainWindowHarness harness;
    auto& catalogue = toolkit::CatalogueListModel::shared();
    for (int c = 0; c < character::kCharacterCount; ++c) {
        SCOPED_TRACE("character index " + std::to_string(c));
        for (const auto& entry : kPageControls) {
            expectLabelled(harness, named(entry.control, c), named(entry.label, c), QLatin1String(entry.caption));
        }
        auto* status = harness.control<QComboBox>(named("cmbStatus", c));
        QStringList statuses;
        for (int i = 0; i < status->count(); ++i) statuses << status->itemText(i);
        EXPECT_EQ(statuses, (QStringList{"Normal", "Death", "Paralysis", "Stone", "Poison"}));
        for (const char* list : {"cmbWeapon", "cmbBody", "cmbShield", "cmbHead", "cmbLegs", "cmbAccessory1", "cmbAccessory2"}) {
            // Compares addresses, not contents: all seven item lists of each page must use the one
            // shared model instead of filling a copy of their own.
            EXPECT_EQ(harness.control<QComboBox>(named(list, c))->model(), &catalogue) << list;
        }

        EXPECT_EQ(harness.control<QGroupBox>(named("famTechniques", c))->title(), QStringLiteral("Techniques"));
        EXPECT_EQ(harness.control<QGroupBox>(named("famTalents", c))->title(), QStringLiteral("Talents"));
        for (int k = 1; k <= character::kTechniqueCount; ++k) {
            EXPECT_EQ(harness.control<QAbstractButton>(named("chkTech", 100 * c + k))->text(),
                      QStringLiteral("Tech %1").arg(k));
        }
        // Looks one past the last technique, for example chkTech_33 on the first page. findChild
        // is called directly because a null result is the wanted one here.
        EXPECT_EQ(harness.window().findChild<QWidget*>(named("chkTech", 100 * c + 33)), nullptr);
        EXPECT_EQ(harness.control<QAbstractButton>(named("cmdCheckAll", 100 * c))->text(), QStringLiteral("Check All"));
        // The names and the talent table are matched by position, so both must keep the same
        // order. A talent inserted in one of them shifts every pair after it.
        for (std::size_t i = 0; i < kTalentBoxNames.size(); ++i) {
            const auto& caption = character::kTalents[i].caption;
            // The caption is passed with its length, so the conversion does not depend on a
            // terminating zero.
            EXPECT_EQ(harness.control<QAbstractButton>(named(kTalentBoxNames[i], c))->text(),
                      QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size())));
        }
    }
    EXPECT_EQ(harness.control<QGroupBox>(QStringLiteral("Frame1"))->title(), QStringLiteral("Etc."));
    expectLabelled(harness, QStringLiteral("txtFol"), QStringLiteral("Label28"), QStringLiteral("Fol:"));
    expectLabelled(harness, QStringLiteral("txtEncounters"), QStringLiteral("Label27"), QStringLiteral("Encounters:"));

    auto* tabs = harness.control<QTabBar>(QStringLiteral("TabStrip1"));
    ASSERT_EQ(tabs->count(), 8);
    // Tab captions count from 1 while tab positions and character indices count from 0: the tab at
    // position 0 reads "Character 1".
    for (int t = 1; t <= 8; ++t) EXPECT_EQ(tabs->tabText(t - 1), QStringLiteral("Character %1").arg(t));
}

TEST(WindowStructure, NoCaptionIsClipped)
{
    MainWindowHarness harness;
    auto* tabs = harness.control<QTabBar>(QStringLiteral("TabStrip1"));
    for (int t = 0; t < tabs->count(); ++t) EXPECT_TRUE(tabs->tabRect(t).right() <= tabs->width()) << t;
    for (QWidget* widget : harness.window().centralWidget()->findChildren<QWidget*>()) {
        // Controls on pages that are not shown are skipped: a layout gives a hidden page no
        // reliable sizes, so only what is on screen can be measured.
        if (!widget->isVisible()) continue;
        if (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget) || qobject_cast<QGroupBox*>(widget)) {
            // minimumSizeHint is the size Qt works out from the widget's own text and font. A
            // narrower or lower widget would cut its caption.
            EXPECT_GE(widget->width(), widget->minimumSizeHint().width()) << widget->objectName().toStdString();
            EXPECT_GE(widget->height(), widget->minimumSizeHint().height()) << widget->objectName().toStdString();
        }
    }
    // The item lists show even the longest catalogue label whole.
    auto* weapon = harness.control<QComboBox>(QStringLiteral("cmbWeapon_4"));
    int widest = 0;
    for (int row = 0; row < weapon->count(); ++row) {
        widest = std::max(widest, weapon->fontMetrics().horizontalAdvance(weapon->itemText(row)));
    }
    // The width must be strictly greater, because the list also needs room for its frame and arrow
    // beside the text.
    EXPECT_GT(weapon->width(), widest);
}

TEST(WindowStructure, TabWalksThePageAsItReads)
{
    MainWindowHarness harness;
    harness.open(harness.write("state.zst", quillmoor::testing::realisticSaveState()));
    // The page shown at start, and one first shown after the open.
    for (int c : {4, 2}) {
        SCOPED_TRACE("character index " + std::to_string(c));
        // The page has to be on screen before setFocus, as a hidden widget cannot take the
        // keyboard focus.
        harness.showCharacter(c);
        QWidget* first = harness.control<QWidget>(named("txtHP", c));
        first->setFocus();
        QStringList walked{first->objectName()};
        // The expected walk has 25 fields and lists, 32 techniques, the button, 10 talents and 2
        // shared fields: 70 names. The first is noted before the loop, so 69 presses would do; the
        // 70th goes past the end and is cut off below.
        for (int i = 0; i < 70; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // The name is read from whatever has the focus after the key, so a control that is
            // skipped or visited out of turn shows up at its place in the list.
            walked << QApplication::focusWidget()->objectName();
        }
        QStringList expected;
        for (const auto& entry : kPageControls) expected << named(entry.control, c);
        for (int k = 1; k <= 32; ++k) expected << named("chkTech", 100 * c + k);
        expected << named("cmdCheckAll", 100 * c);
        for (const char* name : kTalentBoxNames) expected << named(name, c);
        // These two fields belong to the whole file, not to a character, so they have no index and
        // follow the controls of whichever page is shown.
        expected << QStringLiteral("txtFol") << QStringLiteral("txtEncounters");
        // Comparing only the first part leaves open where the focus goes after the Encounters
        // field.
        EXPECT_EQ(walked.mid(0, expected.size()), expected);
    }
}

}  // namespace
}  // namespace quillmoor::mainwindow::testing
