// File > Open: what each stored value shows as, on all eight pages, and what
// the window looks like before and after.

#include "character/EquipmentCode.h"
#include "character/StatusCodes.h"
#include "character/Talents.h"
#include "mainwindow/tests/MainWindowHarness.h"
#include "opensave/Messages.h"

#include <sys/stat.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

namespace quillmoor::mainwindow::testing {
namespace {

using character::EquipmentBytes;
using character::kCharacterCount;
using character::kEquipmentPlaceCount;
using character::kNumberFieldCount;
using character::kTalentCount;
using character::kTechniqueCount;
using character::NumberField;

// One character as raw file content, before any decoding. Everything starts at zero, so a case
// sets just the bytes it is about.
struct StoredCharacter {
    std::array<std::uint8_t, 8> name{};
    std::array<std::int64_t, kNumberFieldCount> numbers{};
    std::uint8_t status = 0;
    std::array<EquipmentBytes, kEquipmentPlaceCount> equipment{};
    std::uint8_t firstTalentByte = 0;
    std::uint8_t secondTalentByte = 0;
    std::array<std::uint8_t, kTechniqueCount> techniques{};
};

// Talents in the order of the window: Originality, Sense of Taste, Manual
// Dexterity, Design Sense, Writing Ability, Rhythmic Sense, Pitch Sense, Love
// of Animals, Sixth Sense, Blessing of Mana.
struct ShownCharacter {
    QString name;
    std::array<QString, kNumberFieldCount> numbers;
    // -1 is the index of a combo box with no selection, so a case that forgets to set the status
    // can't match a real entry by accident.
    int status = -1;
    std::array<int, kEquipmentPlaceCount> items{};
    std::array<bool, kTalentCount> talents{};
    std::array<bool, kTechniqueCount> techniques{};
    QString checkAll;
};

// Input and expectation are kept side by side and written out separately, so the test doesn't
// derive what should be shown from the code it checks.
struct CharacterCase {
    StoredCharacter stored;
    ShownCharacter shown;
};

// Turns a field into its index in the numbers arrays; stored and shown values both go through it
// and so stay in step.
std::size_t at(NumberField field) { return static_cast<std::size_t>(field); }

// Plain values that differ from character to character.
CharacterCase ordinaryCharacter(int c)
{
    CharacterCase value;
    // "Hero" and a digit: capitals, small letters and digits of the name codes.
    value.stored.name = {40, 69, 82, 79, static_cast<std::uint8_t>(17 + c), 0, 0, 0};
    // Code 17 is the digit 1, so character index 2 stores 19 as its fifth code and shows as
    // "Hero3".
    value.shown.name = QStringLiteral("Hero%1").arg(c + 1);
    for (int i = 0; i < kNumberFieldCount; ++i) {
        // The character index moves the whole row by 20: field 0 holds 1 for character 0 and 41
        // for character 2. A value read from the wrong page or the wrong field therefore shows up
        // as a mismatch.
        value.stored.numbers[static_cast<std::size_t>(i)] = 20 * c + i + 1;
        value.shown.numbers[static_cast<std::size_t>(i)] = QString::number(20 * c + i + 1);
    }
    // The position in this array is the expected list entry: byte 0x04 stands at position 3 and
    // must select entry 3. With eight characters the five bytes wrap round, so character 7 gets
    // 0x02 and entry 2.
    const std::array<std::uint8_t, 5> statusBytes{0x00, 0x01, 0x02, 0x04, 0x08};
    value.stored.status = statusBytes[static_cast<std::size_t>(c % 5)];
    value.shown.status = c % 5;
    for (int place = 0; place < kEquipmentPlaceCount; ++place) {
        // The code is also the expected list index. Character 0 starts at 5, in the lower bank;
        // character 5 starts at 305, which needs the bank flag because it is above 255.
        const int code = 60 * c + 7 * place + 5;  // both banks among them
        value.stored.equipment[static_cast<std::size_t>(place)] = character::equipmentBytesOf(code);
        value.shown.items[static_cast<std::size_t>(place)] = code;
    }
    // One bit per character, so each of the eight bits is tested alone: character 3 stores 0x08
    // and only talent 3 of the first eight is checked.
    value.stored.firstTalentByte = static_cast<std::uint8_t>(1 << c);
    value.shown.talents[static_cast<std::size_t>(c)] = true;
    value.stored.secondTalentByte = static_cast<std::uint8_t>(c % 4);
    // The last two talents come from bits 0 and 1 of the second byte. Over four characters c % 4
    // runs through neither, the first, the second and both.
    value.shown.talents[8] = (c % 4) & 1;
    value.shown.talents[9] = (c % 4) & 2;
    for (int k = 1; k <= kTechniqueCount; ++k) {
        // Learns every third technique, shifted by one for each character: character 0 knows 3, 6,
        // 9 and character 1 knows 2, 5, 8. Techniques count from 1, the arrays from 0.
        const bool learned = (k + c) % 3 == 0;
        value.stored.techniques[static_cast<std::size_t>(k - 1)] = learned ? 0x01 : 0x00;
        value.shown.techniques[static_cast<std::size_t>(k - 1)] = learned;
    }
    // Some techniques are unlearned in this pattern, so the button still offers to check them.
    value.shown.checkAll = QStringLiteral("Check All");
    return value;
}

// Starts from eight ordinary characters and overwrites single values in three of them. Each
// override has to change both the stored and the shown side, or the two no longer describe the
// same character.
std::array<CharacterCase, kCharacterCount> partyWithEdgeCases()
{
    std::array<CharacterCase, kCharacterCount> party;
    for (int c = 0; c < kCharacterCount; ++c) party[static_cast<std::size_t>(c)] = ordinaryCharacter(c);

    CharacterCase& first = party[0];
    // Code 33 is A and 34 is B. The zero between them is skipped and doesn't end the name, so the
    // B still shows.
    first.stored.name = {33, 0, 34, 0, 0, 0, 0, 0};  // a gap between the letters
    first.shown.name = QStringLiteral("AB");
    first.stored.numbers[at(NumberField::HP)] = -1;  // 0xFF 0xFF
    first.shown.numbers[at(NumberField::HP)] = QStringLiteral("-1");
    // The highest value of one byte has to show as 255 and not as -1.
    first.stored.numbers[at(NumberField::Level)] = 255;
    first.shown.numbers[at(NumberField::Level)] = QStringLiteral("255");
    first.stored.numbers[at(NumberField::Experience)] = 1000000;  // 0x40 0x42 0x0F 0x00
    first.shown.numbers[at(NumberField::Experience)] = QStringLiteral("1000000");
    // 0x03 joins the bits of 0x01 and 0x02. It matches none of the single conditions, so the first
    // entry is expected and not entry 1 or 2.
    first.stored.status = 0x03;  // two conditions at once
    first.shown.status = 0;
    // Bank flag 1 adds 256 to the code byte: 256 + 16 = 272.
    first.stored.equipment[0] = {0x10, 0x01};
    first.shown.items[0] = 272;
    // With bank flag 5 the code byte 0x10 is not used at all; the list falls back to entry 0
    // instead of 16 or 272.
    first.stored.equipment[1] = {0x10, 0x05};  // no such bank
    first.shown.items[1] = 0;
    // 0x81 sets bits 0 and 7, hence talents 0 and 7. In 0xFE bit 0 is clear and bit 1 set, so
    // talent 9 is checked and talent 8 is not; the six higher bits must have no effect on the
    // window.
    first.stored.firstTalentByte = 0x81;
    first.stored.secondTalentByte = 0xFE;
    first.shown.talents = {true, false, false, false, false, false, false, true, false, true};
    first.stored.techniques.fill(0x01);
    // Bit 0 alone decides whether a technique is learned, so 0x81 still counts. The second
    // character has the opposite case, 0x02, which does not.
    first.stored.techniques[6] = 0x81;
    first.shown.techniques.fill(true);
    // The caption changes only because all techniques are learned. One unlearned technique, as in
    // the second character, keeps "Check All".
    first.shown.checkAll = QStringLiteral("Uncheck All");

    CharacterCase& second = party[1];
    // Eight zero codes give an empty field.
    second.stored.name = {};
    second.shown.name = QString();
    second.stored.numbers[at(NumberField::Experience)] = 123456789;  // longer than can be typed
    second.shown.numbers[at(NumberField::Experience)] = QStringLiteral("123456789");
    // The lowest signed 16-bit value, stored as 0x00 0x80; it checks that the sign survives at the
    // far end of the range.
    second.stored.numbers[at(NumberField::MaxHP)] = -32768;
    second.shown.numbers[at(NumberField::MaxHP)] = QStringLiteral("-32768");
    second.stored.techniques.fill(0x01);
    second.stored.techniques[19] = 0x02;
    second.shown.techniques.fill(true);
    second.shown.techniques[19] = false;

    CharacterCase& last = party[7];
    // The highest code that two banks can hold: 256 + 255 = 511.
    last.stored.equipment[6] = {0xFF, 0x01};
    last.shown.items[6] = 511;
    return party;
}

// Writes one character over an existing save state and leaves the other bytes as they were. The
// bytes must already have the full length of a save state, since the plain indexing here neither
// grows the vector nor checks the offset.
void store(Bytes& bytes, int c, const StoredCharacter& stored)
{
    for (int k = 0; k < character::kNameLength; ++k) {
        bytes[character::characterOffset(character::kNameOffset, c) + static_cast<std::uint32_t>(k)] =
            stored.name[static_cast<std::size_t>(k)];
    }
    for (const auto& layout : character::kNumberLayouts) {
        // The layout supplies offset and encoding, and putNumber splits the value into bytes, so
        // field widths are not repeated here.
        putNumber(bytes, character::numberOffset(layout.field, c), layout.encoding, stored.numbers[at(layout.field)]);
    }
    bytes[character::characterOffset(character::kStatusOffset, c)] = stored.status;
    for (const auto& layout : character::kEquipmentLayouts) {
        // Code byte and bank flag have separate offsets, so an item is written in two steps; with
        // one of them left out, the old byte would give a different code.
        const auto& item = stored.equipment[static_cast<std::size_t>(layout.place)];
        bytes[character::equipmentCodeByteOffset(layout.place, c)] = item.codeByte;
        bytes[character::equipmentBankFlagOffset(layout.place, c)] = item.bankFlag;
    }
    bytes[character::characterOffset(character::kFirstTalentByteOffset, c)] = stored.firstTalentByte;
    bytes[character::characterOffset(character::kSecondTalentByteOffset, c)] = stored.secondTalentByte;
    for (int k = 1; k <= kTechniqueCount; ++k) {
        bytes[character::techniqueOffset(c, k)] = stored.techniques[static_cast<std::size_t>(k - 1)];
    }
}

// Builds the object name by which a control is found: the prefix, the field name without its
// spaces, an underscore and the index. "chk", "Sense of Taste" and 3 give "chkSenseofTaste_3". The
// spelling must match the names the window gives its controls, or the lookup fails the test.
QString nameOf(std::string_view prefix, std::string_view fieldName, int index)
{
    QString name = QString::fromLatin1(prefix.data(), static_cast<qsizetype>(prefix.size()));
    for (const char ch : fieldName) {
        if (ch != ' ') name += QLatin1Char(ch);
    }
    return name + QLatin1Char('_') + QString::number(index);
}

void expectShown(MainWindowHarness& harness, int c, const ShownCharacter& shown)
{
    // The trace adds the character index to each failure below, since the same checks run for
    // eight characters.
    SCOPED_TRACE("character index " + std::to_string(c));
    EXPECT_EQ(harness.field(QStringLiteral("txtName"), c)->text(), shown.name);
    for (const auto& layout : character::kNumberLayouts) {
        EXPECT_EQ(harness.control<QLineEdit>(nameOf("txt", layout.name, c))->text(), shown.numbers[at(layout.field)])
            << layout.name;
    }
    EXPECT_EQ(harness.control<QComboBox>(nameOf("cmb", "Status", c))->currentIndex(), shown.status);
    for (const auto& layout : character::kEquipmentLayouts) {
        EXPECT_EQ(harness.control<QComboBox>(nameOf("cmb", layout.name, c))->currentIndex(),
                  shown.items[static_cast<std::size_t>(layout.place)])
            << layout.name;
    }
    for (int i = 0; i < kTalentCount; ++i) {
        const auto& talent = character::kTalents[static_cast<std::size_t>(i)];
        EXPECT_EQ(harness.control<QCheckBox>(nameOf("chk", talent.caption, c))->isChecked(),
                  shown.talents[static_cast<std::size_t>(i)])
            << talent.caption;
    }
    for (int k = 1; k <= kTechniqueCount; ++k) {
        // Technique boxes are numbered by 100 times the character index plus the technique:
        // technique 5 of character 2 is "chkTech_205". Number 0 of each hundred is left for the
        // Check All button, which is "cmdCheckAll_200" there.
        EXPECT_EQ(harness.control<QCheckBox>(nameOf("chkTech", "", 100 * c + k))->isChecked(),
                  shown.techniques[static_cast<std::size_t>(k - 1)])
            << "Tech " << k;
    }
    EXPECT_EQ(harness.control<QPushButton>(nameOf("cmdCheckAll", "", 100 * c))->text(), shown.checkAll);
}

// Every text field, list, check box, button, label and frame of the window,
// the pages not shown so far made first.
QList<QWidget*> editingControls(MainWindow& window)
{
    // Pages make their controls late, so without this call the search below would miss the pages
    // that have not been shown.
    window.buildEveryPage();
    QList<QWidget*> controls;
    for (QWidget* control : window.centralWidget()->findChildren<QWidget*>()) {
        if (qobject_cast<QTabBar*>(control->parentWidget()) != nullptr) continue;  // the strip's scroll arrows
        // QAbstractButton covers check boxes as well as push buttons. Containers and other helper
        // widgets match none of these types and are left out.
        if (qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control) ||
            qobject_cast<QAbstractButton*>(control) || qobject_cast<QLabel*>(control) ||
            qobject_cast<QGroupBox*>(control)) {
            controls << control;
        }
    }
    return controls;
}

// Enabled as far as the control itself decides: a hidden page disables what
// it holds, whatever the controls' own state.
bool enabledApartFromItsPage(QWidget* control)
{
    for (QWidget* ancestor = control->parentWidget(); ancestor != nullptr; ancestor = ancestor->parentWidget()) {
        // isEnabledTo looks at the control and the parents below the page but not at the page
        // itself, so a control on a hidden page can still count as enabled.
        if (ancestor->objectName().startsWith(QLatin1String("ptrGroup_"))) return control->isEnabledTo(ancestor);
    }
    // Reached by controls that lie outside the character pages, where no hidden page can
    // interfere.
    return control->isEnabled();
}

// Lays the party over a realistic save state, opens it through the window and compares all eight
// pages with the expected side of each case. The two numbers that belong to no character are set
// and checked apart.
TEST(OpenSaveState, ShowsEveryKindOfFieldOnAllEightPages)
{
    MainWindowHarness harness;
    // Another save state first: the second open must replace every value.
    harness.open(harness.write("earlier.zst", quillmoor::testing::randomSaveState(7)));

    Bytes bytes = quillmoor::testing::realisticSaveState();
    const auto party = partyWithEdgeCases();
    for (int c = 0; c < kCharacterCount; ++c) store(bytes, c, party[static_cast<std::size_t>(c)].stored);
    putNumber(bytes, character::kFolOffset, character::kFolEncoding, 1234567);
    // 40000 is above 32767, so it would show as negative if it were read as a signed 16-bit
    // number.
    putNumber(bytes, character::kEncountersOffset, character::kEncountersEncoding, 40000);
    harness.open(harness.write("party.zst", bytes));

    for (int c = 0; c < kCharacterCount; ++c) expectShown(harness, c, party[static_cast<std::size_t>(c)].shown);
    EXPECT_EQ(harness.control<QLineEdit>(QStringLiteral("txtFol"))->text(), QStringLiteral("1234567"));
    EXPECT_EQ(harness.control<QLineEdit>(QStringLiteral("txtEncounters"))->text(), QStringLiteral("40000"));
    // Both opens add to the list of messages; the last one belongs to the party file.
    EXPECT_EQ(harness.scripted().shownMessages.back(), opensave::messages::openSucceeded());
}

// Checks the window before any file is opened. The first tab belongs to character index 4, as
// tabOfCharacter(4) is (4 + 4) % 8 + 1 = 1.
TEST(OpenSaveState, StartsEmptyAndDisabledOnThePageOfCharacterIndexFour)
{
    MainWindowHarness harness;
    MainWindow& window = harness.window();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Main"));
    EXPECT_FALSE(window.menus().fileSave->isEnabled());
    EXPECT_TRUE(window.menus().fileOpen->isEnabled());
    EXPECT_EQ(harness.control<QTabBar>(QStringLiteral("TabStrip1"))->currentIndex(), 0);
    EXPECT_EQ(harness.visiblePage(), 4);
    // The tab strip is the exception to the disabled controls: pages can be changed without a
    // file.
    EXPECT_TRUE(harness.control<QTabBar>(QStringLiteral("TabStrip1"))->isEnabled());

    const QList<QWidget*> controls = editingControls(window);
    // Guards the loop below, which would pass without checking anything if the search found no
    // controls; the bound stands for 80 controls on each of eight pages.
    EXPECT_GT(controls.size(), 8 * 80);
    for (QWidget* control : controls) {
        EXPECT_FALSE(enabledApartFromItsPage(control)) << control->objectName().toStdString();
        // The type decides what empty means. Labels and frames match no branch and are only
        // checked for being disabled.
        if (auto* field = qobject_cast<QLineEdit*>(control)) {
            EXPECT_TRUE(field->text().isEmpty());
        } else if (auto* list = qobject_cast<QComboBox*>(control)) {
            EXPECT_EQ(list->currentIndex(), -1);
        } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
            EXPECT_FALSE(box->isChecked());
        } else if (auto* button = qobject_cast<QPushButton*>(control)) {
            EXPECT_EQ(button->text(), QStringLiteral("Check All"));
        }
    }
}

TEST(OpenSaveState, EnablesEditingNamesTheFileAndLeavesThePageAlone)
{
    MainWindowHarness harness;
    // Moves away from the starting page, index 4, so that a page reset by the open would be
    // noticed.
    harness.showCharacter(2);
    const auto path = harness.write("game.zs1", quillmoor::testing::realisticSaveState());
    harness.open(path);

    MainWindow& window = harness.window();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quillmoor Save State Editor - Main - game.zs1"));
    EXPECT_TRUE(window.menus().fileSave->isEnabled());
    EXPECT_EQ(harness.visiblePage(), 2);
    for (QWidget* control : editingControls(window)) {
        EXPECT_TRUE(enabledApartFromItsPage(control)) << control->objectName().toStdString();
    }

    const auto& scripted = harness.scripted();
    // An assertion that stops the test, because the next lines read element 0.
    ASSERT_EQ(scripted.openDialogRequests.size(), 1U);
    EXPECT_TRUE(scripted.openDialogRequests[0].title.isEmpty());
    EXPECT_EQ(scripted.openDialogRequests[0].filterDescription,
              QStringLiteral("All Save State Files (*.zs, *.000-*.009, *.frz, *.state, *.bst, *.mss)"));
    // Exactly two changes in this order: the one made for the open is taken back once it is done.
    EXPECT_EQ(scripted.pointerChanges, (std::vector<bool>{true, false}));
    // Comparing the whole list also rules out a second message.
    EXPECT_EQ(scripted.shownMessages, (std::vector<opensave::Message>{opensave::messages::openSucceeded()}));
}

// The dialog starts on the entry for every save state: a folder of other
// emulators' states is not empty in it, and the ZSNES entry is still there.
TEST(OpenSaveState, TheOpenDialogFirstListsEverySaveStateTheEditorsRead)
{
    MainWindowHarness harness;
    // No file is scripted, so the dialog is cancelled; its request is recorded all the same, and
    // that is what this test needs.
    QTest::keyClick(&harness.window(), Qt::Key_O, Qt::ControlModifier);
    const auto& scripted = harness.scripted();
    ASSERT_EQ(scripted.openDialogRequests.size(), 1U);
    const auto& request = scripted.openDialogRequests[0];

    QTemporaryDir folder;
    const QStringList saveStates = {"game.zst",   "game.zs3",    "game.000",        "game.009",  "game.frz",
                                    "game.state", "game.state4", "game.state.auto", "quick.bst", "game_1.mss"};
    // The last three names are no save states and must be filtered out. The files stay empty
    // because only their names are matched.
    for (const QString& name : saveStates + QStringList{"notes.txt", "game.sfc", "game.srm"}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The patterns as the dialog applies them, space-separated wildcards.
    const QDir listed(folder.path(), {}, QDir::Name, QDir::Files);
    // entryList takes a file that matches at least one of the wildcards. Sorting here and in the
    // expected list makes the comparison independent of the order in which the folder is listed.
    const auto selects = [&](const QString& patterns) {
        QStringList names = listed.entryList(patterns.split(QLatin1Char(' ')));
        names.sort();
        return names;
    };
    QStringList expected = saveStates;
    expected.sort();
    EXPECT_EQ(selects(request.filterPattern), expected);

    ASSERT_FALSE(request.moreFilters.isEmpty());
    EXPECT_EQ(request.moreFilters[0].first, QStringLiteral("ZSNES Save State Files (*.zs)"));
    // The ZSNES entry takes just the two .zs files; "game.zs3" comes first because a digit sorts
    // before a letter.
    EXPECT_EQ(selects(request.moreFilters[0].second), (QStringList{"game.zs3", "game.zst"}));
    EXPECT_TRUE(request.offerAllFiles);
}

// A cancel ends before the pointer is changed or a message is shown, and saving stays disabled
// because no file was loaded.
TEST(OpenSaveState, CancelledDialogDoesNothing)
{
    MainWindowHarness harness;
    QTest::keyClick(&harness.window(), Qt::Key_O, Qt::ControlModifier);  // no file scripted: a cancel
    EXPECT_EQ(harness.scripted().openDialogRequests.size(), 1U);
    EXPECT_TRUE(harness.scripted().shownMessages.empty());
    EXPECT_TRUE(harness.scripted().pointerChanges.empty());
    EXPECT_FALSE(harness.window().menus().fileSave->isEnabled());
}

// Takes the maximum of 1000 from both sides. 1200 and 1001 are lowered to it with one beep each,
// while 1000 itself and the negative -5 stay as they are and make no sound, which leaves two beeps
// in all.
TEST(OpenSaveState, StoredValuesAboveTheirMaximumShowClampedWithABeepEach)
{
    MainWindowHarness harness;
    Bytes bytes = quillmoor::testing::realisticSaveState();
    const auto s16 = character::Encoding::Signed16;
    putNumber(bytes, character::numberOffset(NumberField::Stamina, 2), s16, 1200);
    putNumber(bytes, character::numberOffset(NumberField::Stamina, 3), s16, -5);
    putNumber(bytes, character::numberOffset(NumberField::Evade, 5), s16, 1001);
    putNumber(bytes, character::numberOffset(NumberField::Intelligence, 6), s16, 1000);
    const auto path = harness.write("clamped.zst", bytes);
    harness.open(path);

    EXPECT_EQ(harness.field(QStringLiteral("txtStamina"), 2)->text(), QStringLiteral("1000"));
    EXPECT_EQ(harness.field(QStringLiteral("txtStamina"), 3)->text(), QStringLiteral("-5"));
    EXPECT_EQ(harness.field(QStringLiteral("txtEvade"), 5)->text(), QStringLiteral("1000"));
    EXPECT_EQ(harness.field(QStringLiteral("txtIntelligence"), 6)->text(), QStringLiteral("1000"));
    EXPECT_EQ(harness.scripted().beeps, 2);

    // A save writes what the window shows: the clamped values, and nothing else changes.
    harness.save({toolkit::Answer::Yes});
    // Starts from the bytes as they were opened and changes just the two clamped fields, so the
    // comparison of whole files also catches a stray write anywhere else.
    Bytes expected = bytes;
    putNumber(expected, character::numberOffset(NumberField::Stamina, 2), s16, 1000);
    putNumber(expected, character::numberOffset(NumberField::Evade, 5), s16, 1000);
    const Bytes saved = quillmoor::testing::readFile(path);
    EXPECT_TRUE(saved == expected) << describeDifferences(expected, saved);
}

// A named pipe the user may read but not write: File > Open returns at once
// with a message instead of waiting for a writer that never comes.
TEST(OpenSaveState, ANamedPipeIsRefusedAtOnceWithAMessage)
{
    MainWindowHarness harness;
    // Writing an empty placeholder yields a path inside the harness's folder, and the pipe is made
    // next to it.
    const auto pipe = harness.write("placeholder.zs1", {}).parent_path() / "pipe.zs1";
    // Mode 0400 lets the owner read only. Opening a pipe for reading normally blocks until a
    // writer appears, so the kind of file has to be found out before a plain open.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0400), 0);
    harness.open(pipe);

    EXPECT_EQ(
        harness.scripted().shownMessages,
        (std::vector<opensave::Message>{opensave::messages::notARegularFile(pipe.string(), "a named pipe (FIFO)")}));
    EXPECT_FALSE(harness.window().menus().fileSave->isEnabled());
    // The refusal comes before the pointer is changed, as with a cancelled dialog.
    EXPECT_TRUE(harness.scripted().pointerChanges.empty());
}

}  // namespace
}  // namespace quillmoor::mainwindow::testing
