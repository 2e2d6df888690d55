// Tooltips on the controls whose value shows otherwise than the file stores it.

#include "character/EquipmentCode.h"
#include "mainwindow/tests/MainWindowHarness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>

namespace quillmoor::mainwindow::testing {
namespace {

using character::NumberField;
using toolkit::Answer;

// Writes past the window's own limits on purpose: no maximum is applied, so a fixture can store a
// value such as 32767 that the window shows as 1000. The position and width come from the
// character layout.
void putNumberField(Bytes& bytes, NumberField field, int c, std::int64_t value)
{
    putNumber(bytes, character::numberOffset(field, c), character::layoutOf(field).encoding, value);
}

// Character index 2 holds one odd value in each kind of field; index 3 only
// ordinary ones.
Bytes oddFixture()
{
    Bytes bytes = quillmoor::testing::realisticSaveState();
    const int c = 2;
    // Three ways of being above the maximum of 1000: a plain excess, the smallest one (1001) and
    // the largest signed 16-bit number.
    putNumberField(bytes, NumberField::Stamina, c, 1200);
    putNumberField(bytes, NumberField::Evade, c, 1001);
    putNumberField(bytes, NumberField::Intelligence, c, 32767);
    putNumberField(bytes, NumberField::Strength, c, 1200);  // no maximum: shown as stored
    quillmoor::testing::putU8(bytes, character::characterOffset(character::kStatusOffset, c), 0x03);
    const auto weapon = character::equipmentCodeByteOffset(character::EquipmentPlace::Weapon, c);
    quillmoor::testing::putU8(bytes, weapon, 0x12);
    // The item byte comes first and its bank flag right after it. The flag 0x05 is what makes the
    // pair unknown, so the note has to quote both bytes.
    quillmoor::testing::putU8(bytes, weapon + 1, 0x05);
    // Techniques 7 and 8 form a pair: both show as learned, but only 0x81 differs from the plain
    // 0x01 that a checked box stands for, so only technique 7 gets a note.
    quillmoor::testing::putU8(bytes, character::techniqueOffset(c, 7), 0x81);
    quillmoor::testing::putU8(bytes, character::techniqueOffset(c, 8), 0x01);
    // 0x0D is binary 00001101. Bit 0 is the Sixth Sense box; bits 2 and 3 have no box, and they
    // cause the note.
    quillmoor::testing::putU8(bytes, character::characterOffset(character::kSecondTalentByteOffset, c), 0x0D);
    const std::array<std::uint8_t, 8> name{39, 0, 37, 91, 0, 0, 0, 0};  // "G", gap, "E", no character
    for (std::uint32_t k = 0; k < 8; ++k) {
        quillmoor::testing::putU8(bytes, character::characterOffset(character::kNameOffset, c) + k, name[k]);
    }
    // Exactly 1000 is the boundary: it is shown as stored, so it must get no note. The status byte
    // 0x04 below is likewise one the editor knows.
    for (NumberField field : {NumberField::Stamina, NumberField::Evade}) putNumberField(bytes, field, 3, 1000);
    quillmoor::testing::putU8(bytes, character::characterOffset(character::kStatusOffset, 3), 0x04);
    return bytes;
}

TEST(StoredValueNotes, EachOddValueSaysWhatIsStoredAndWhatASaveWrites)
{
    MainWindowHarness harness;
    harness.open(harness.write("odd.zst", oddFixture()));

    // An empty tip means that the control must have no note. These rows matter as much as the
    // others, since they catch a note given to an ordinary value or to the wrong character.
    const std::pair<const char*, QString> expected[] = {
        {"txtStamina_2", "Stored in the file: 1200.\nShown and saved as 1000, this field's maximum."},
        {"lblStamina_2", "Stored in the file: 1200.\nShown and saved as 1000, this field's maximum."},
        {"txtEvade_2", "Stored in the file: 1001.\nShown and saved as 1000, this field's maximum."},
        {"txtIntelligence_2", "Stored in the file: 32767.\nShown and saved as 1000, this field's maximum."},
        {"txtStrength_2", ""},
        {"cmbStatus_2",
         "Stored in the file: status byte 0x03, which this editor does not recognise.\nShown as Normal; the byte "
         "stays in the file unless you change the status."},
        {"cmbWeapon_2",
         "Stored in the file: item byte 0x12 with bank flag 0x05, which this editor does not recognise.\nShown as "
         "item code 0; the bytes stay in the file unless you change the item."},
        {"cmbBody_2", ""},
        {"chkTech_207",
         "Stored in the file: technique byte 0x81.\nShown as learned; the byte stays in the file unless you change "
         "this box."},
        {"chkTech_208", ""},
        {"chkSixthSense_2",
         "Stored in the file: second talent byte 0x0D.\nIts bits 7 to 2 hold no talent this editor shows; every "
         "save keeps them as they are."},
        {"chkOriginality_2", ""},
        {"txtName_2",
         "Stored in the file: name codes 0x27 0x00 0x25 0x5B 0x00 0x00 0x00 0x00.\nShown as \"GE\"; codes without "
         "a character leave no gap.\nThey stay in the file unless you change the name."},
        {"txtStamina_3", ""},
        {"cmbStatus_3", ""},
        {"txtName_3", ""},
    };
    // No page is switched before this loop, so the notes must be set by the open itself, also on
    // pages that have not been shown yet.
    for (const auto& [name, tip] : expected) {
        EXPECT_EQ(harness.control<QWidget>(QString::fromLatin1(name))->toolTip(), tip) << name;
    }

    // The player's change makes the shown value the one a save writes.
    harness.showCharacter(2);
    // From here three noted values are changed in three ways: typed text, a list index set from
    // code and a mouse click. Each must clear its own note.
    harness.retype(harness.field(QStringLiteral("txtStamina"), 2), QStringLiteral("900"));
    harness.control<QComboBox>(QStringLiteral("cmbStatus_2"))->setCurrentIndex(1);
    QTest::mouseClick(harness.control<QCheckBox>(QStringLiteral("chkTech_207")), Qt::LeftButton);
    // lblStamina_2 is in the list because the label carries the same note as its field, and the
    // two must be cleared together.
    for (const char* name : {"txtStamina_2", "lblStamina_2", "cmbStatus_2", "chkTech_207"}) {
        EXPECT_EQ(harness.control<QWidget>(QString::fromLatin1(name))->toolTip(), QString()) << name;
    }
    EXPECT_FALSE(harness.control<QWidget>(QStringLiteral("txtEvade_2"))->toolTip().isEmpty()) << "others stay";

    // After a completed save the file holds the lowered values; kept bytes stay noted.
    harness.save({Answer::Yes});
    // The save wrote 1000 over 1001, so the stored and the shown value now agree and the note
    // would be false.
    EXPECT_EQ(harness.control<QWidget>(QStringLiteral("txtEvade_2"))->toolTip(), QString());
    // The weapon bytes were not changed by the player, so the save left 0x12 and 0x05 in the file
    // and the note is still true.
    EXPECT_FALSE(harness.control<QWidget>(QStringLiteral("cmbWeapon_2"))->toolTip().isEmpty());

    // Every open puts the notes back for what the file now holds.
    harness.open(harness.write("odd2.zst", oddFixture()));
    // The notes on these two controls were cleared by the edits above. The new file holds the odd
    // values again, so the open must set them anew.
    EXPECT_FALSE(harness.control<QWidget>(QStringLiteral("txtStamina_2"))->toolTip().isEmpty());
    EXPECT_FALSE(harness.control<QWidget>(QStringLiteral("cmbStatus_2"))->toolTip().isEmpty());
}

}  // namespace
}  // namespace quillmoor::mainwindow::testing
