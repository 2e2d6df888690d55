// What typing and pasting can put into the text fields.

#include "mainwindow/tests/MainWindowHarness.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include <functional>

namespace quillmoor::mainwindow::testing {
namespace {

using character::NumberField;
using character::PartyRecord;

// The shown page is character index 4's until a tab is clicked.
constexpr int kShown = 4;

class InputRules : public ::testing::Test {
protected:
    // Opening a file fills the fields, so the beep count is reset afterwards and each test counts
    // only what its own keys cause.
    void SetUp() override
    {
        harness.open(harness.write("state.zst", quillmoor::testing::realisticSaveState()));
        harness.scripted().beeps = 0;
    }

    // A character's fields carry the index, as in txtHP_4, while the party's fields, such as
    // txtFol, do not. The indexed name is tried first and the plain name is used when there is
    // none.
    QLineEdit* field(const QString& name)
    {
        auto* byIndex = harness.window().findChild<QLineEdit*>(name + QStringLiteral("_%1").arg(kShown));
        return byIndex != nullptr ? byIndex : harness.control<QLineEdit>(name);
    }
    // Clearing the field is itself an edit, so the count is set to zero after it.
    QLineEdit* emptied(const QString& name)
    {
        QLineEdit* found = field(name);
        harness.retype(found, QString());
        harness.scripted().beeps = 0;
        return found;
    }
    // Shift+Insert is used because the digit fields and the name field both ignore Ctrl+V, so that
    // key could not test the paste rule.
    void pasteWithShiftInsert(QLineEdit* target, const QString& clipboard)
    {
        QGuiApplication::clipboard()->setText(clipboard);
        QTest::keyClick(target, Qt::Key_Insert, Qt::ShiftModifier);
    }
    int beeps() { return harness.scripted().beeps; }
    const PartyRecord& party() { return harness.window().party(); }

    MainWindowHarness harness;
};

TEST_F(InputRules, TypingAboveAMaximumClampsToItWithOneBeepAndTheModelTakesTheMaximum)
{
    struct Case {
        QString field;
        QString typed;
        QStringList textAfterEachKey;
        int beeps;
        std::function<std::string(const PartyRecord&)> modelValue;
    };
    // Captures the field by value, since the returned function is called after this one has ended.
    auto number = [](NumberField field) {
        return [field](const PartyRecord& party) { return party.characters[kShown].number(field).shown; };
    };
    // Typing 300 into Level passes through 3 and 30; the last key would make 300, so the text
    // becomes 255 with one beep. Typing 255 itself gives no beep, because the maximum is allowed.
    // The text is listed after each key to show that the clamp acts at once and not when the field
    // is left.
    const std::vector<Case> cases{
        {"txtLevel", "300", {"3", "30", "255"}, 1, number(NumberField::Level)},
        {"txtLevel", "255", {"2", "25", "255"}, 0, number(NumberField::Level)},
        {"txtGuts", "256", {"2", "25", "255"}, 1, number(NumberField::Guts)},
        {"txtStamina", "1001", {"1", "10", "100", "1000"}, 1, number(NumberField::Stamina)},
        {"txtStamina", "1000", {"1", "10", "100", "1000"}, 0, number(NumberField::Stamina)},
        {"txtEvade", "5000", {"5", "50", "500", "1000"}, 1, number(NumberField::Evade)},
        {"txtIntelligence", "1234", {"1", "12", "123", "1000"}, 1, number(NumberField::Intelligence)},
        {"txtEncounters",
         "99999",
         {"9", "99", "999", "9999", "65535"},
         1,
         [](const PartyRecord& party) { return party.encounters.shown; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.field + " " + c.typed).toStdString());
        QLineEdit* target = emptied(c.field);
        QStringList texts;
        for (const QChar key : c.typed) {
            QTest::keyClick(target, key.toLatin1());
            texts << target->text();
        }
        EXPECT_EQ(texts, c.textAfterEachKey);
        EXPECT_EQ(beeps(), c.beeps);
        // The model must hold the clamped text, not the digits that were typed.
        EXPECT_EQ(c.modelValue(party()), c.textAfterEachKey.constLast().toStdString());
    }
}

TEST_F(InputRules, DeletingEveryDigitOfAClampedFieldLeavesItEmptyWithoutABeep)
{
    QLineEdit* stamina = emptied(QStringLiteral("txtStamina"));
    QTest::keyClicks(stamina, QStringLiteral("1000"));
    for (int i = 0; i < 4; ++i) QTest::keyClick(stamina, Qt::Key_Backspace);
    EXPECT_TRUE(stamina->text().isEmpty());
    EXPECT_EQ(beeps(), 0);
    // An emptied field is stored as an empty text, so the clamp must not turn it into 0.
    EXPECT_EQ(party().characters[kShown].number(NumberField::Stamina).shown, "");
}

TEST_F(InputRules, DigitFieldsRefuseEveryOtherTypedKeyWithABeep)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const std::vector<Case> cases{
        {"letter", Qt::Key_A, {}},
        {"space", Qt::Key_Space, {}},
        {"minus", Qt::Key_Minus, {}},
        {"Enter", Qt::Key_Return, {}},
        {"Escape", Qt::Key_Escape, {}},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier},
    };  // Ctrl+Z is the window's Undo: the undo tests have it
    QLineEdit* hp = emptied(QStringLiteral("txtHP"));
    QTest::keyClicks(hp, QStringLiteral("12"));
    // With the 12 selected, a key that got through would replace it, a working Ctrl+V would leave
    // 5 in the field, and a working Ctrl+C would put 12 on the clipboard. The unchanged text and
    // clipboard therefore rule out all three.
    hp->selectAll();  // Ctrl+C would have something to copy
    QGuiApplication::clipboard()->setText(QStringLiteral("5"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = beeps();
        QTest::keyClick(hp, c.key, c.modifiers);
        EXPECT_EQ(hp->text(), QStringLiteral("12"));
        EXPECT_EQ(beeps(), before + 1);
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("5"));

    // Keys that type nothing keep their meaning, without a beep.
    QTest::keyClick(hp, Qt::Key_Home);
    // Home has dropped the selection and put the cursor in front, so Delete removes just the 1 and
    // leaves 2.
    QTest::keyClick(hp, Qt::Key_Delete);
    EXPECT_EQ(hp->text(), QStringLiteral("2"));
    QTest::keyClick(hp, Qt::Key_End);
    QTest::keyClick(hp, Qt::Key_Backspace);
    EXPECT_TRUE(hp->text().isEmpty());
    // One beep for each refused key and none for the digits or the editing keys.
    EXPECT_EQ(beeps(), static_cast<int>(cases.size()));
}

TEST_F(InputRules, TheNameFieldDropsOtherCharactersWithoutABeep)
{
    QLineEdit* name = emptied(QStringLiteral("txtName"));
    // The space, $, @, the brackets, the tilde, the backquote and the backslash are dropped, which
    // leaves five characters of the eight allowed. Lack of room is therefore not why the pasted Q
    // below is refused.
    QTest::keyClicks(name, QStringLiteral("A b$@[z{~`\\9?"));
    EXPECT_EQ(name->text(), QStringLiteral("Abz9?"));
    QGuiApplication::clipboard()->setText(QStringLiteral("Q"));
    QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(name->text(), QStringLiteral("Abz9?"));
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_EQ(name->text(), QStringLiteral("Abz9"));
    EXPECT_EQ(beeps(), 0);
    EXPECT_EQ(party().characters[kShown].name.shown, "Abz9");
}

TEST_F(InputRules, TypingStopsAtTheLongestText)
{
    const std::vector<std::pair<QString, int>> cases{
        {"txtName", 8},       {"txtLevel", 3},        {"txtHP", 4},         {"txtMaxHP", 4},
        {"txtPresentHP", 4},  {"txtMP", 3},           {"txtMaxMP", 3},      {"txtPresentMP", 3},
        {"txtStrength", 4},   {"txtIntelligence", 4}, {"txtAgility", 4},    {"txtConstitution", 4},
        {"txtGuts", 3},       {"txtStamina", 4},      {"txtEvade", 4},      {"txtSkillPoints", 3},
        {"txtExperience", 8}, {"txtFol", 7},          {"txtEncounters", 5},
    };
    for (const auto& [name, longest] : cases) {
        SCOPED_TRACE(name.toStdString());
        QLineEdit* target = emptied(name);
        // Zeros never exceed a maximum, so in the number fields only the length limit can stop the
        // typing, not the clamp. The one key too many must change nothing: four zeros typed into
        // Level leave 000.
        const QChar typed = name == QLatin1String("txtName") ? QLatin1Char('W') : QLatin1Char('0');
        QTest::keyClicks(target, QString(longest + 1, typed));
        EXPECT_EQ(target->text(), QString(longest, typed));
    }
}

TEST_F(InputRules, APasteReachesANumericFieldOnlyAsDigitsThatFit)
{
    struct Case {
        QString before;
        QString pasted;
        QString after;
        int beeps;
    };
    // Level takes three characters. A paste that is too long or holds anything but digits is
    // refused whole, not trimmed: 1234 leaves the field empty, and 34 after 12 leaves 12. The text
    // 300 fits in length, so it goes in and is then clamped to 255. An empty paste beeps as well.
    const std::vector<Case> cases{
        {"", "12", "12", 0}, {"1", "23", "123", 0}, {"", "300", "255", 1}, {"", "12a", "", 1}, {"", "-5", "", 1},
        {"", " 12", "", 1},  {"", "1234", "", 1},   {"12", "34", "12", 1}, {"", "", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.before + " + " + c.pasted).toStdString());
        QLineEdit* level = emptied(QStringLiteral("txtLevel"));
        QTest::keyClicks(level, c.before);
        pasteWithShiftInsert(level, c.pasted);
        EXPECT_EQ(level->text(), c.after);
        EXPECT_EQ(beeps(), c.beeps);
    }
}

TEST_F(InputRules, APasteReachesTheNameAsTheCharactersItsKeyRuleTakes)
{
    QLineEdit* name = emptied(QStringLiteral("txtName"));
    pasteWithShiftInsert(name, QStringLiteral("A b@c!\t"));
    EXPECT_EQ(name->text(), QStringLiteral("Abc!"));
    pasteWithShiftInsert(name, QStringLiteral("DEFGHIJK"));
    // Four of the eight places are taken, so DEFG goes in and HIJK is dropped without a beep. A
    // numeric field would refuse such a paste as a whole.
    EXPECT_EQ(name->text(), QStringLiteral("Abc!DEFG"));
    EXPECT_EQ(beeps(), 0);
}

TEST_F(InputRules, TheContextMenuPastesUnderTheSameRule)
{
    QLineEdit* level = emptied(QStringLiteral("txtLevel"));
    auto pasteFromMenu = [&](const QString& clipboard) {
        QGuiApplication::clipboard()->setText(clipboard);
        // The event is sent straight to the field, so its handler has run by the time sendEvent
        // returns. The menu must still be open then, or there is no active popup to find.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), level->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(level, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* paste = nullptr;
        for (QAction* action : menu->actions()) {
            // Only the start of the text is compared, because a menu entry may show its shortcut
            // after the name.
            if (action->text().startsWith(QLatin1String("&Paste"))) paste = action;
        }
        ASSERT_NE(paste, nullptr);
        paste->trigger();
        // Closed here so that the next call finds the menu it opened itself.
        menu->close();
    };
    pasteFromMenu(QStringLiteral("4x"));
    EXPECT_TRUE(level->text().isEmpty());
    EXPECT_EQ(beeps(), 1);
    pasteFromMenu(QStringLiteral("42"));
    EXPECT_EQ(level->text(), QStringLiteral("42"));
    // The count is not reset between the two pastes, so it stays at the one beep of the refused
    // 4x.
    EXPECT_EQ(beeps(), 1);
}

}  // namespace
}  // namespace quillmoor::mainwindow::testing
