/*
 * Checks which input a quantity box accepts, how it corrects what it accepted and when it beeps.
 * The table-driven test builds a fresh box for each row, sets a start text and the clipboard,
 * plays a string of keys through type(), then compares the text left in the box and the beeps the
 * scripted toolkit counted. A second test bypasses the keyboard: it calls setText directly and
 * follows quantityChanged through a signal spy.
 */
#include "items/window/QuantityBox.h"

#include "toolkit/testing/ScriptedToolkit.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace quillmoor::items {
namespace {

// Keys typed one by one: '\r' is Enter, '\b' Backspace, '\x16' Ctrl+V.
void type(QuantityBox& box, const std::string& keys)
{
    for (const char key : keys) {
        switch (key) {
        case '\r': QTest::keyClick(&box, Qt::Key_Return); break;
        case '\b': QTest::keyClick(&box, Qt::Key_Backspace); break;
        case '\x16': QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier); break;
        default: QTest::keyClick(&box, key); break;
        }
    }
}

struct Typing {
    const char* name;
    const char* start;
    const char* clipboard;
    std::string keys;
    const char* shown;
    int beeps;
};

class QuantityTyping : public ::testing::TestWithParam<Typing> {};

TEST_P(QuantityTyping, TakesDigitsUpToTwentyAndBeepsAtAnythingElse)
{
    const Typing& typing = GetParam();
    toolkit::ScriptedToolkit scripted;
    QuantityBox box(scripted.toolkit().beeper, nullptr);
    box.setText(QString::fromLatin1(typing.start));
    // The clipboard belongs to the whole application, so each row sets it, even to an empty text;
    // otherwise a row would start with what the one before left there.
    QApplication::clipboard()->setText(QString::fromLatin1(typing.clipboard));

    type(box, typing.keys);

    EXPECT_EQ(box.text().toStdString(), typing.shown);
    EXPECT_EQ(scripted.beeps, typing.beeps);
}

// A number above 20 is corrected, not refused: 99 becomes 20 without a beep. A third digit is
// dropped silently, so 123 leaves 12 and not 20. The refused pastes start from 1 to show that
// nothing of them gets in: dropping just the x from x1 would leave 11.
INSTANTIATE_TEST_SUITE_P(
    QuantityBox, QuantityTyping,
    ::testing::Values(Typing{"Letter", "7", "", "a", "7", 1}, Typing{"Minus", "7", "", "-", "7", 1},
                      Typing{"Enter", "7", "", "\r", "7", 1}, Typing{"SpaceDotPlus", "", "", " .+", "", 3},
                      Typing{"NineNine", "", "", "99", "20", 0}, Typing{"TwoFive", "", "", "25", "20", 0},
                      Typing{"Twenty", "", "", "20", "20", 0}, Typing{"LeadingZero", "", "", "05", "05", 0},
                      Typing{"ThirdDigit", "", "", "123", "12", 0}, Typing{"DeleteAll", "12", "", "\b\b", "", 0},
                      Typing{"DeleteOne", "12", "", "\b4", "14", 0},
                      // Pasted text gets in only as digits, then the limit runs.
                      Typing{"PasteDigit", "", "7", "\x16", "7", 0}, Typing{"PasteNineNine", "", "99", "\x16", "20", 0},
                      Typing{"PasteThreeDigits", "", "345", "\x16", "20", 0},
                      Typing{"PasteLetter", "1", "x1", "\x16", "1", 1},
                      Typing{"PasteNegative", "1", "-5", "\x16", "1", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuantityBox, TheLimitAlsoHoldsForTextTheProgramSetsAndReportsOnlySettledText)
{
    toolkit::ScriptedToolkit scripted;
    QuantityBox box(scripted.toolkit().beeper, nullptr);
    // Connected before the first setText, so that the correction from 35 to 20 is recorded too.
    QSignalSpy changes(&box, &QuantityBox::quantityChanged);

    box.setText(QStringLiteral("35"));
    EXPECT_EQ(box.text(), QStringLiteral("20"));
    box.setText(QString());
    EXPECT_TRUE(box.text().isEmpty()) << "an empty box stays empty";

    QStringList reported;
    for (const auto& change : changes) reported << change.at(0).toString();
    EXPECT_EQ(reported, (QStringList{QStringLiteral("20"), QString()})) << "\"35\" never reaches the slot";
    EXPECT_EQ(scripted.beeps, 0) << "the limit does not beep";
}

}  // namespace
}  // namespace quillmoor::items
