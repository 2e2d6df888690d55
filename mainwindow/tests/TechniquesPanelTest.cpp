// The techniques button and its caption, and the talent boxes beside it.

#include "mainwindow/tests/MainWindowHarness.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

namespace quillmoor::mainwindow::testing {
namespace {

constexpr int kShown = 4;  // the page shown after start

// Each test starts from a freshly opened ordinary state in which the techniques of all characters
// are unchecked. The helpers reach the controls by name, and record() reads the window's data, so
// a test can check that both agree.
class TechniquesPanel : public ::testing::Test {
protected:
    void SetUp() override { harness.open(harness.write("state.zst", quillmoor::testing::realisticSaveState())); }

    // The number in the name is 100 times the character index plus the technique, which counts
    // from 1: technique 17 of character 4 is chkTech_417. The button uses the bare hundred,
    // cmdCheckAll_400.
    QCheckBox* technique(int c, int k)
    {
        return harness.control<QCheckBox>(QStringLiteral("chkTech_%1").arg(100 * c + k));
    }
    QPushButton* button(int c) { return harness.control<QPushButton>(QStringLiteral("cmdCheckAll_%1").arg(100 * c)); }
    QCheckBox* talent(const char* name, int c)
    {
        return harness.control<QCheckBox>(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(c));
    }
    const character::CharacterRecord& record(int c)
    {
        return harness.window().party().characters[static_cast<std::size_t>(c)];
    }

    MainWindowHarness harness;
};

TEST_F(TechniquesPanel, TheCaptionTurnsWithTheLastBoxCheckedByHand)
{
    // Stops at 31 so that one box is still open: the caption may turn only with the last one.
    for (int k = 1; k < 32; ++k) QTest::mouseClick(technique(kShown, k), Qt::LeftButton);
    EXPECT_EQ(button(kShown)->text(), QStringLiteral("Check All"));
    QTest::mouseClick(technique(kShown, 32), Qt::LeftButton);
    EXPECT_EQ(button(kShown)->text(), QStringLiteral("Uncheck All"));
    // A single box unchecked in the middle is enough to turn the caption back, and the data must
    // follow that box alone.
    QTest::mouseClick(technique(kShown, 17), Qt::LeftButton);
    EXPECT_EQ(button(kShown)->text(), QStringLiteral("Check All"));
    EXPECT_FALSE(record(kShown).technique(17).shown);
    EXPECT_TRUE(record(kShown).technique(32).shown);
}

TEST_F(TechniquesPanel, CheckAllChecksTheRestThenASecondClickUnchecksAll)
{
    // One box is checked beforehand so that the button is seen to check the rest: if it flipped
    // each box instead, technique 3 would end up unchecked.
    QTest::mouseClick(technique(kShown, 3), Qt::LeftButton);
    // A checked and an unchecked talent are both looked at afterwards, to show that the button
    // leaves the talents alone in either state.
    QTest::mouseClick(talent("chkPitchSense", kShown), Qt::LeftButton);

    QTest::mouseClick(button(kShown), Qt::LeftButton);
    for (int k = 1; k <= 32; ++k) {
        EXPECT_TRUE(technique(kShown, k)->isChecked()) << k;
        EXPECT_TRUE(record(kShown).technique(k).shown) << k;
    }
    EXPECT_EQ(button(kShown)->text(), QStringLiteral("Uncheck All"));
    EXPECT_TRUE(talent("chkPitchSense", kShown)->isChecked());
    EXPECT_FALSE(talent("chkOriginality", kShown)->isChecked());
    // The other seven pages must be untouched, captions included, since each button works for its
    // own character only.
    for (int c = 0; c < 8; ++c) {
        if (c == kShown) continue;
        for (int k = 1; k <= 32; ++k) EXPECT_FALSE(technique(c, k)->isChecked()) << c << " " << k;
        EXPECT_EQ(button(c)->text(), QStringLiteral("Check All"));
    }

    QTest::mouseClick(button(kShown), Qt::LeftButton);
    for (int k = 1; k <= 32; ++k) EXPECT_FALSE(technique(kShown, k)->isChecked()) << k;
    EXPECT_EQ(button(kShown)->text(), QStringLiteral("Check All"));
}

TEST_F(TechniquesPanel, TalentsToggleFreelyIntoTheirBits)
{
    QTest::mouseClick(talent("chkLoveofAnimals", kShown), Qt::LeftButton);
    QTest::mouseClick(talent("chkOriginality", kShown), Qt::LeftButton);
    QTest::mouseClick(talent("chkBlessingofMana", kShown), Qt::LeftButton);
    // Love of Animals is bit 7 and Originality bit 0 of the first byte, together 0x81. Unchecking
    // the former leaves 0x01, so the boxes do not disturb each other.
    EXPECT_EQ(record(kShown).firstTalentByte.shown, 0x81);
    EXPECT_EQ(record(kShown).secondTalentByte.shown, 0x02);
    QTest::mouseClick(talent("chkLoveofAnimals", kShown), Qt::LeftButton);
    EXPECT_EQ(record(kShown).firstTalentByte.shown, 0x01);
    // Talents do not count towards the button: its caption depends on the techniques alone.
    EXPECT_EQ(button(kShown)->text(), QStringLiteral("Check All"));
}

}  // namespace
}  // namespace quillmoor::mainwindow::testing
