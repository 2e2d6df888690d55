// File > Save: the bytes it writes, and when it writes nothing.

#include "character/EquipmentCode.h"
#include "mainwindow/tests/MainWindowHarness.h"
#include "opensave/Messages.h"
#include "safekeeping/Backups.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace quillmoor::mainwindow::testing {
namespace {

using character::NumberField;
using toolkit::Answer;

// What a save right after an open writes over the stored bytes: the values
// above 1000 that the open clamped.
// The success message a window shows after a save that kept a backup: the
// newest backup of the file named on its second line.
opensave::Message savedWithBackup(const std::filesystem::path& file)
{
    // Called once the save is done, since the expected text names the backup that this very save
    // made. Each later save may add a newer one, so a value computed earlier would name the wrong
    // file.
    const auto backups = safekeeping::listBackups(file);
    EXPECT_FALSE(backups.empty());
    // EXPECT_FALSE records a failure but lets the function go on, so this return is what keeps
    // front() from being called on an empty list. The plain success message it hands back has no
    // backup line.
    if (backups.empty()) return opensave::messages::mainSaveSucceeded();
    return opensave::messages::withBackupLine(opensave::messages::mainSaveSucceeded(), backups.front().path.string());
}

// The bytes come in by value, so the caller's original stays as it was and can still be compared
// with the result.
Bytes withOpenClamps(Bytes bytes)
{
    for (int c = 0; c < character::kCharacterCount; ++c) {
        // These three fields are the ones an open lowers to 1000. Strength, by contrast, can hold
        // 1200 and show it unchanged, so adding a field here would make the expected bytes wrong.
        for (NumberField field : {NumberField::Stamina, NumberField::Evade, NumberField::Intelligence}) {
            const auto offset = character::numberOffset(field, c);
            const auto encoding = character::layoutOf(field).encoding;
            // The test is strictly greater: 1001 becomes 1000, while 1000, smaller and negative
            // values keep their stored bytes. Offset and encoding both come from the layout, so
            // the number is read and written at its own width.
            if (numberAt(bytes, offset, encoding) > 1000) putNumber(bytes, offset, encoding, 1000);
        }
    }
    return bytes;
}

// Edits the expected bytes in place, taking both the position and the encoding from the character
// layout. No maximum is applied here; a caller that wants a clamped result must pass the clamped
// value.
void putNumberField(Bytes& bytes, NumberField field, int c, std::int64_t value)
{
    putNumber(bytes, character::numberOffset(field, c), character::layoutOf(field).encoding, value);
}

// Every edit made through the window is mirrored by hand in expected, and the two are compared as
// whole files at the end. A byte that a save touched without an edit therefore fails the test just
// as a missing edit does.
TEST(SaveChanges, WritesExactlyTheEditedBytesAndNothingElse)
{
    MainWindowHarness harness;
    const Bytes original = quillmoor::testing::randomSaveState(11);
    const auto path = harness.write("state.zs2", original);
    // The answer has to be queued before the open, because the question comes up while open() is
    // still running.
    harness.scripted().answer({Answer::Yes});  // open it, though its values are not the game's
    harness.open(path);
    // The clamped copy is the starting point, not the original: the save writes the lowered values
    // along with the edits, for all characters and not just the edited ones.
    Bytes expected = withOpenClamps(original);

    harness.showCharacter(0);
    harness.retype(harness.field(QStringLiteral("txtLevel"), 0), QStringLiteral("42"));
    putNumberField(expected, NumberField::Level, 0, 42);
    // An emptied number field counts as 0. The file gets a 0, and after the save the field itself
    // shows "0" instead of staying blank.
    harness.retype(harness.field(QStringLiteral("txtStrength"), 0), QString());
    putNumberField(expected, NumberField::Strength, 0, 0);

    harness.showCharacter(2);
    harness.retype(harness.field(QStringLiteral("txtName"), 2), QStringLiteral("Zed"));
    // Each letter's code here is its ASCII value minus 32: 'Z' is 90 and gives 58, 'e' is 101 and
    // gives 69, 'd' is 100 and gives 68. The zeros matter as well, since all eight name bytes are
    // replaced and nothing of the random old name may remain.
    const std::array<std::uint8_t, 8> zed{58, 69, 68, 0, 0, 0, 0, 0};
    std::copy(zed.begin(), zed.end(), expected.begin() + character::characterOffset(character::kNameOffset, 2));
    auto* status = harness.control<QComboBox>(QStringLiteral("cmbStatus_2"));
    status->setFocus();
    // The random status byte leaves the starting entry unknown. Home goes to the first entry
    // whatever was selected, so one Down lands on the second, Death, which is stored as 0x01.
    QTest::keyClick(status, Qt::Key_Home);
    QTest::keyClick(status, Qt::Key_Down);
    EXPECT_EQ(status->currentText(), QStringLiteral("Death"));
    expected[character::characterOffset(character::kStatusOffset, 2)] = 0x01;
    auto* body = harness.control<QComboBox>(QStringLiteral("cmbBody_2"));
    body->setFocus();
    QTest::keyClick(body, Qt::Key_End);
    // End selects the last entry, index 511, and the loop presses Up 211 times, for i from 511
    // down to 301, which gives 511 - 211 = 300.
    for (int i = 511; i > 300; --i) QTest::keyClick(body, Qt::Key_Up);
    EXPECT_EQ(body->currentIndex(), 300);
    // Item 300 is 0x012C, stored as two bytes: the item byte 0x2C first, then the bank flag 0x01.
    expected[0x7E92] = 0x2C;
    expected[0x7E93] = 0x01;

    harness.showCharacter(3);
    QTest::mouseClick(harness.control<QPushButton>(QStringLiteral("cmdCheckAll_300")), Qt::LeftButton);
    // The range holds 32 bytes, one for each technique of character index 3. Each must become
    // exactly 0x01, whatever random value it had before.
    for (std::uint32_t offset = 0x9054; offset <= 0x9073; ++offset) expected[offset] = 0x01;
    // The box starts checked or unchecked depending on the random byte, so the click is mirrored
    // by flipping bit 0 with XOR instead of setting it.
    QTest::mouseClick(harness.control<QCheckBox>(QStringLiteral("chkSixthSense_3")), Qt::LeftButton);
    // Bits 7 to 2 of the second talent byte hold nothing the window shows: they stay.
    expected[0x7FCB] = static_cast<std::uint8_t>(original[0x7FCB] ^ 0x01);

    harness.retype(harness.control<QLineEdit>(QStringLiteral("txtFol")), QStringLiteral("1234567"));
    putNumber(expected, character::kFolOffset, character::kFolEncoding, 1234567);
    harness.retype(harness.control<QLineEdit>(QStringLiteral("txtEncounters")), QStringLiteral("65535"));
    // 65535 is 0xFFFF, the largest value two unsigned bytes can hold, so both bytes are 0xFF.
    expected[0x0EEE] = 0xFF;
    expected[0x0EEF] = 0xFF;

    harness.save({Answer::Yes});
    const Bytes saved = quillmoor::testing::readFile(path);
    // The comparison is wrapped in EXPECT_TRUE so that a failure prints the list of differences
    // instead of two whole files. The streamed part is evaluated only when the check fails.
    EXPECT_TRUE(saved == expected) << describeDifferences(expected, saved);
    EXPECT_EQ(harness.field(QStringLiteral("txtStrength"), 0)->text(), QStringLiteral("0"));
    EXPECT_EQ(harness.scripted().shownMessages.back(), savedWithBackup(path));
    // savedWithBackup builds its message with the program's own functions, so a changed wording
    // would pass the line above. The literal text here pins the wording itself.
    EXPECT_TRUE(
        harness.scripted().shownMessages.back().text.starts_with("Saving was successful.\nA copy of the file "
                                                                 "as it was is kept as "));
}

// No field is edited between the open and the save, so every byte that differs from the original
// beyond the clamped ones is a value the window failed to carry through.
TEST(SaveChanges, RightAfterAnOpenChangesOnlyTheClampedValues)
{
    MainWindowHarness harness;
    // Random bytes hold every unusual value: status combinations, bank flags
    // above 1, technique bytes such as 0x81, name codes without a character.
    const Bytes original = quillmoor::testing::randomSaveState(5);
    const auto path = harness.write("state.zst", original);
    harness.scripted().answer({Answer::Yes});  // open it, though its values are not the game's
    harness.open(path);
    harness.save({Answer::Yes});
    const Bytes expected = withOpenClamps(original);
    // Without a value above 1000 the test would pass even if nothing were ever clamped. ASSERT
    // stops here in that case, as the checks below would then prove less than they claim.
    ASSERT_NE(expected, original);  // the fixture has values to clamp
    Bytes saved = quillmoor::testing::readFile(path);
    EXPECT_TRUE(saved == expected) << describeDifferences(expected, saved);

    // A second save must leave the bytes as they are: after the first one no clamped field is
    // above 1000, so there is nothing left to lower.
    harness.save({Answer::Yes});
    saved = quillmoor::testing::readFile(path);
    EXPECT_TRUE(saved == expected) << describeDifferences(expected, saved);
}

// Ctrl+S is tried twice, before any open and after a refused one. In both cases it must stay
// silent: no question, no message and no write.
TEST(SaveChanges, IsUnavailableUntilAnOpenPassesTheChecks)
{
    MainWindowHarness harness;
    QTest::keyClick(&harness.window(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(harness.scripted().shownMessages.empty());

    const auto junk = harness.write("junk.zst", Bytes(300, 'x'));
    harness.open(junk);
    // The whole list is compared, so this also shows that the first Ctrl+S added nothing and that
    // the refusal is the only message so far.
    EXPECT_EQ(harness.scripted().shownMessages,
              (std::vector<opensave::Message>{opensave::messages::notASaveState(junk.string())}));
    EXPECT_FALSE(harness.window().menus().fileSave->isEnabled());
    QTest::keyClick(&harness.window(), Qt::Key_S, Qt::ControlModifier);
    // Still one message, the refusal from the open. A save question would have made it two.
    EXPECT_EQ(harness.scripted().shownMessages.size(), 1U);
    EXPECT_EQ(quillmoor::testing::readFile(junk), Bytes(300, 'x'));
}

// The key goes to the line edit that has just been typed into, not to the window, so this covers
// the shortcut while a field has the focus and holds a fresh edit.
TEST(SaveChanges, CtrlSSavesFromInsideATextField)
{
    MainWindowHarness harness;
    const auto path = harness.write("state.zst", quillmoor::testing::realisticSaveState());
    harness.open(path);
    QLineEdit* hp = harness.field(QStringLiteral("txtHP"), 4);
    harness.retype(hp, QStringLiteral("77"));

    harness.scripted().answer({Answer::Yes});
    QTest::keyClick(hp, Qt::Key_S, Qt::ControlModifier);
    // The list covers the whole run in order: the open's success, the save question, then the
    // save's success. The realistic fixture opens without a question, which is why only one answer
    // was queued.
    EXPECT_EQ(harness.scripted().shownMessages,
              (std::vector<opensave::Message>{opensave::messages::openSucceeded(), opensave::messages::saveQuestion(),
                                              savedWithBackup(path)}));
    EXPECT_EQ(hp->text(), QStringLiteral("77"));
    EXPECT_EQ(harness.scripted().beeps, 0);
    // HP of character index 4 is a signed 16-bit number at 0x8042. Reading it from the file shows
    // that the typed text reached the save without the field being left first.
    EXPECT_EQ(numberAt(quillmoor::testing::readFile(path), 0x8042, character::Encoding::Signed16), 77);
}

TEST(SaveChanges, NoToTheQuestionWritesNothingAndShowsNoBusyPointer)
{
    MainWindowHarness harness;
    const Bytes original = quillmoor::testing::realisticSaveState();
    const auto path = harness.write("state.zst", original);
    harness.open(path);
    harness.retype(harness.field(QStringLiteral("txtHP"), 4), QStringLiteral("77"));
    // The count is taken after the open, which may change the pointer itself. Only changes made
    // from here on belong to the save.
    const auto pointerChanges = harness.scripted().pointerChanges;

    harness.save({Answer::No});
    EXPECT_EQ(quillmoor::testing::readFile(path), original);
    EXPECT_EQ(harness.scripted().pointerChanges, pointerChanges);
    // The question is still the last message, so No was followed neither by a success nor by an
    // error.
    EXPECT_EQ(harness.scripted().shownMessages.back(), opensave::messages::saveQuestion());
}

TEST(SaveChanges, ARejectedOpenLeavesTheFirstFileAsTheSaveTarget)
{
    MainWindowHarness harness;
    const auto first = harness.write("first.zst", quillmoor::testing::realisticSaveState());
    harness.open(first);
    // This edit is both the proof that the refused open below leaves the window's values alone and
    // the value that the later save must write.
    harness.retype(harness.field(QStringLiteral("txtLevel"), 4), QStringLiteral("9"));

    const Bytes notASaveState(1000, 0x20);
    const auto second = harness.write("second.zst", notASaveState);
    harness.open(second);
    EXPECT_EQ(harness.scripted().shownMessages.back(), opensave::messages::notASaveState(second.string()));
    // The edit is still there, unsaved: the caption keeps its mark.
    EXPECT_EQ(harness.window().windowTitle(), QStringLiteral("Quillmoor Save State Editor - Main - first.zst*"));
    EXPECT_EQ(harness.field(QStringLiteral("txtLevel"), 4)->text(), QStringLiteral("9"));

    harness.save({Answer::Yes});
    EXPECT_EQ(harness.scripted().shownMessages.back(), savedWithBackup(first));
    // The Level of character index 4 is a single byte at 0x804E, so one byte is enough to see that
    // the edit went to the first file.
    EXPECT_EQ(quillmoor::testing::readFile(first)[0x804E], 9);
    // The second file must keep all its bytes: had the refused open made it the save target, the
    // save would have landed here.
    EXPECT_EQ(quillmoor::testing::readFile(second), notASaveState);
}

}  // namespace
}  // namespace quillmoor::mainwindow::testing
