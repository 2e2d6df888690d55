// A character page makes its controls when it is first shown. What the user
// sees and what a save writes must not depend on when that happens.

#include "mainwindow/tests/MainWindowHarness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace quillmoor::mainwindow::testing {
namespace {

using character::NumberField;

QWidget* madeSoFar(MainWindowHarness& harness, const QString& name)
{
    return harness.window().findChild<QWidget*>(name);
}

TEST(PagesShownLater, APageFirstShownAfterAnOpenShowsTheOpenedValuesEnabled)
{
    MainWindowHarness harness;
    Bytes bytes = quillmoor::testing::realisticSaveState();
    putNumber(bytes, character::numberOffset(NumberField::HP, 2), character::Encoding::Signed16, 321);
    bytes[character::characterOffset(character::kStatusOffset, 2)] = 0x04;  // Stone
    bytes[character::equipmentCodeByteOffset(character::EquipmentPlace::Body, 2)] = 0x10;
    bytes[character::equipmentBankFlagOffset(character::EquipmentPlace::Body, 2)] = 0x01;
    for (int k = 1; k <= character::kTechniqueCount; ++k) bytes[character::techniqueOffset(2, k)] = 1;
    const auto path = harness.write("state.zst", bytes);
    harness.open(path);
    // The case under test: the page has not been made before the open.
    ASSERT_EQ(madeSoFar(harness, QStringLiteral("txtHP_2")), nullptr);

    harness.showCharacter(2);
    QLineEdit* hp = harness.field(QStringLiteral("txtHP"), 2);
    EXPECT_EQ(hp->text(), QStringLiteral("321"));
    EXPECT_TRUE(hp->isEnabled());
    auto* status = harness.control<QComboBox>(QStringLiteral("cmbStatus_2"));
    EXPECT_EQ(status->currentIndex(), 3);
    EXPECT_TRUE(status->isEnabled());
    EXPECT_EQ(harness.control<QComboBox>(QStringLiteral("cmbBody_2"))->currentIndex(), 0x110);
    EXPECT_TRUE(harness.control<QCheckBox>(QStringLiteral("chkTech_232"))->isChecked());
    auto* checkAll = harness.control<QPushButton>(QStringLiteral("cmdCheckAll_200"));
    EXPECT_EQ(checkAll->text(), QStringLiteral("Uncheck All"));
    EXPECT_TRUE(checkAll->isEnabled());
    EXPECT_TRUE(harness.control<QWidget>(QStringLiteral("famTalents_2"))->isEnabled());

    // Making the page is no edit: a save writes back the same bytes.
    harness.save({toolkit::Answer::Yes});
    const Bytes saved = quillmoor::testing::readFile(path);
    EXPECT_TRUE(saved == bytes) << describeDifferences(bytes, saved);
}

TEST(PagesShownLater, AStoredValueAboveItsMaximumIsClampedWithOneBeepWhetherOrNotItsPageIsMade)
{
    // Character index 4 is on the page shown at start, 2 on one not yet made.
    for (int c : {4, 2}) {
        SCOPED_TRACE("character index " + std::to_string(c));
        MainWindowHarness harness;
        Bytes bytes = quillmoor::testing::realisticSaveState();
        const auto s16 = character::Encoding::Signed16;
        putNumber(bytes, character::numberOffset(NumberField::Stamina, c), s16, 1200);
        const auto path = harness.write("clamped.zst", bytes);
        harness.open(path);
        EXPECT_EQ(harness.scripted().beeps, 1);

        // Saved before the page is ever shown: the clamped value is written.
        harness.save({toolkit::Answer::Yes});
        Bytes expected = bytes;
        putNumber(expected, character::numberOffset(NumberField::Stamina, c), s16, 1000);
        const Bytes saved = quillmoor::testing::readFile(path);
        EXPECT_TRUE(saved == expected) << describeDifferences(expected, saved);

        harness.showCharacter(c);
        EXPECT_EQ(harness.field(QStringLiteral("txtStamina"), c)->text(), QStringLiteral("1000"));
        EXPECT_EQ(harness.scripted().beeps, 1);
    }
}

}  // namespace
}  // namespace quillmoor::mainwindow::testing
