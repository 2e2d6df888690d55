/*
 * Drives a live AboutDialog with synthetic mouse and key events and checks its contents, its
 * layout, the ways it closes and how its links react. The fixture's show() makes a dialog on the
 * scripted toolkit's desktop, waits until its window is active and hands ownership to the test,
 * which then finds the parts by object name. Addresses the links open are recorded in the scripted
 * toolkit, so the tests read them there and no browser is involved. The layout test goes further
 * than widget properties: it grabs the painted row and measures the blanks between the words.
 */
#include "shell/AboutDialog.h"

#include "tests/support/Waits.h"
#include "toolkit/testing/ScriptedToolkit.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace quillmoor::shell {
namespace {

// The values equal LinkLabel's three colour constants but are written out, so a change to those
// constants fails the tests instead of moving the expectation along with it.
const QColor blue(0, 0, 255);
const QColor red(255, 0, 0);
const QColor magenta(255, 0, 255);

class AboutDialogTest : public ::testing::Test {
protected:
    // The focus and key checks need an active window, so the dialog is handed over only after the
    // wait. A timeout is recorded with EXPECT, because ASSERT cannot be used in a function that
    // returns a value; the test then goes on and shows what else fails.
    std::unique_ptr<AboutDialog> show(const AboutAddresses& addresses = configuredAboutAddresses())
    {
        auto dialog = std::make_unique<AboutDialog>(scripted.toolkit().desktop, nullptr, addresses);
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(quillmoor::testing::waitUntilActive(dialog.get()));
        return dialog;
    }

    template <typename Widget = QLabel>
    static Widget* child(QWidget& dialog, const char* name)
    {
        // The search includes nested children, and both the type and the object name must match. A
        // miss is recorded under the name that was asked for, and the caller receives null.
        auto* found = dialog.findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Reads the palette and not the pixels, so a link's colour shows here only if it is kept in
    // the WindowText role.
    static QColor colourOf(QLabel* label) { return label->palette().color(QPalette::WindowText); }

    // A member of the fixture, so it outlives the dialogs, which the tests hold in local
    // variables. Its lists start empty for each test and grow through the whole of it.
    toolkit::ScriptedToolkit scripted;
};

TEST_F(AboutDialogTest, ShowsItsTextLinksAndOkInAFixedWindowWithOnlyACloseBox)
{
    // The labels are compared with these addresses further down. An empty address would match a
    // blank label and prove nothing, so the test stops here in that case.
    const AboutAddresses configured = configuredAboutAddresses();
    ASSERT_FALSE(configured.website.isEmpty());
    ASSERT_FALSE(configured.websiteMirror.isEmpty());
    ASSERT_FALSE(configured.email.isEmpty());

    auto dialog = show();
    EXPECT_EQ(dialog->objectName(), "frmAbout");
    EXPECT_EQ(dialog->windowTitle(), "About");
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "the dialog cannot be resized";
    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));

    auto* text = child<QTextEdit>(*dialog, "RichTextBox1");
    EXPECT_TRUE(text->isReadOnly());
    const QFontMetricsF pitch(text->document()->defaultFont());
    // In a proportional font an i is narrower than a W, so equal advances show that the pitch is
    // fixed.
    EXPECT_EQ(pitch.horizontalAdvance('i'), pitch.horizontalAdvance('W')) << "a fixed-pitch font";
    const QString about = text->toPlainText();
    for (const char* topic : {"Back up", "warranty", "e-mail address"}) {
        EXPECT_TRUE(about.contains(QLatin1String(topic), Qt::CaseInsensitive)) << topic;
    }

    EXPECT_EQ(child(*dialog, "Label1")->text(), "Website:");
    EXPECT_EQ(child(*dialog, "Label2")->text(), "E-mail:");
    EXPECT_EQ(child(*dialog, "Label3")->text(), "(or" + QString(68, ' ') + "if the first one doesn't work)");
    EXPECT_EQ(child(*dialog, "lblLink")->text(), configured.website);
    EXPECT_EQ(child(*dialog, "lblLink2")->text(), configured.websiteMirror);
    EXPECT_EQ(child(*dialog, "lblEmail")->text(), configured.email);
    auto* ok = child<QPushButton>(*dialog, "cmdOK");
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_TRUE(ok->hasFocus());
}

// Which columns of a widget's picture hold something drawn.
std::vector<bool> inkedColumns(QWidget& widget)
{
    // Grabbing renders the child widgets too, so a link lying in a row is part of the row's
    // picture.
    const QImage picture = widget.grab().toImage();
    const QColor background = widget.palette().color(QPalette::Window);
    std::vector<bool> inked(picture.width(), false);
    for (int x = 0; x < picture.width(); ++x) {
        // One inked pixel is enough for a column, so the scan down stops at the first.
        for (int y = 0; y < picture.height() && !inked[x]; ++y) {
            const QColor pixel = picture.pixelColor(x, y);
            // The differences of the three channels are added up, and a sum of 60 or less counts
            // as blank, which ignores faint smoothing at the edge of a glyph. On a background of
            // 240, 240, 240 a pixel of 225, 225, 225 gives 45 and is blank, while link blue gives
            // 240 + 240 + 15 = 495 and is ink.
            inked[x] = std::abs(pixel.red() - background.red()) + std::abs(pixel.green() - background.green()) +
                           std::abs(pixel.blue() - background.blue()) >
                       60;
        }
    }
    return inked;
}

TEST_F(AboutDialogTest, TheSecondAddressFillsTheGapOfItsRowWhateverItsLength)
{
    // A short address, the configured one and a long one, so that a layout fitted to a single
    // width cannot pass.
    for (const QString& mirror : {QStringLiteral("http://a.example/"), configuredAboutAddresses().websiteMirror,
                                  QStringLiteral("https://a-rather-long-mirror-name.quillmoor.example.net/saves/")}) {
        SCOPED_TRACE(mirror.toStdString());
        auto dialog = show({"https://quillmoor.example.org/", mirror, "faults@quillmoor.example.org"});
        QLabel* link = child(*dialog, "lblLink2");
        QWidget* row = child(*dialog, "Label3")->parentWidget();
        // A child's x() counts from its parent. It can serve as a column of the row's picture only
        // if the row is the link's direct parent.
        ASSERT_EQ(link->parentWidget(), row);

        // Read the row as the user sees it: "(or", a space, the address, a
        // space, "if ...". Columns are counted in the row.
        const std::vector<bool> inked = inkedColumns(*row);
        const int width = static_cast<int>(inked.size());
        const qreal space = QFontMetricsF(dialog->font()).horizontalAdvance(' ');
        // The text may begin inside the label's edge because of a margin or frame, so the contents
        // rectangle gives the true start.
        const int addressStart = link->x() + link->contentsRect().left();
        const int addressEnd =
            addressStart + static_cast<int>(QFontMetricsF(link->font()).horizontalAdvance(link->text()));

        // The blank run just before the address: narrow, with "(or" before it.
        int blankStart = addressStart - 1;
        while (blankStart > 0 && !inked[blankStart]) --blankStart;
        // The walk to the left stops at ink or at column 0. If nothing is drawn before the address
        // it ends on a blank column 0 and this check fails.
        EXPECT_TRUE(inked[blankStart]) << "\"(or\" is drawn before the address";
        // With a space 4 wide and the address at column 30, last ink at column 26 gives a gap of
        // 4; gaps from 3 to 7 pass. The slack allows for glyphs that do not fill their advance.
        EXPECT_LE(addressStart - blankStart, space + 3) << "the address follows \"(or\" after one space";
        EXPECT_GE(addressStart - blankStart, space - 1) << "the address is not run into \"(or\"";
        EXPECT_TRUE(inked[addressStart] || inked[addressStart + 1]) << "the address begins where its label says";

        // The blank run just after the address: narrow, with "if" after it.
        int blankEnd = addressEnd - 2;
        while (blankEnd < width && inked[blankEnd]) ++blankEnd;
        // The walk starts two columns inside the computed end and follows the ink to the right.
        // With an end of 130 it must stop between 128 and 132; if the next word touched the
        // address, the ink would carry it further.
        EXPECT_NEAR(blankEnd, addressEnd, 2) << "the address is not run into \"if\"";
        while (blankEnd < width && !inked[blankEnd]) ++blankEnd;
        // The same index has now crossed the blank run. If it reached the width there was no more
        // ink, and the two measurements below would have no meaning.
        ASSERT_LT(blankEnd, width) << "\"if the first one doesn't work)\" is drawn after the address";
        EXPECT_LE(blankEnd - addressEnd, space + 3) << "\"if\" follows the address after one space";
        EXPECT_GE(blankEnd - addressEnd, space - 1) << "the address is not run into \"if\"";

        // Nothing is cut off: the row's last word and the link lie inside the dialog.
        EXPECT_FALSE(inked[width - 1]);
        EXPECT_TRUE(dialog->rect().contains(QRect(row->mapTo(dialog.get(), QPoint(0, 0)), row->size())));
    }
}

TEST_F(AboutDialogTest, OkEnterEscAndTheCloseBoxCloseIt)
{
    struct Case {
        const char* name;
        const char* focus;  // the control with the focus when the key comes
        std::function<void(AboutDialog&)> act;
    };
    // Each case names the control that gets the focus first, because the same key takes a
    // different path from the button, the read-only text or a link.
    const Case cases[] = {
        {"OK clicked", "cmdOK",
         [](AboutDialog& d) { QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton); }},
        {"Enter on OK", "cmdOK", [](AboutDialog& d) { QTest::keyClick(d.focusWidget(), Qt::Key_Return); }},
        {"Enter in the text", "RichTextBox1", [](AboutDialog& d) { QTest::keyClick(d.focusWidget(), Qt::Key_Enter); }},
        {"Esc on OK", "cmdOK", [](AboutDialog& d) { QTest::keyClick(d.focusWidget(), Qt::Key_Escape); }},
        {"Esc on a link", "lblEmail", [](AboutDialog& d) { QTest::keyClick(d.focusWidget(), Qt::Key_Escape); }},
        {"Esc in the text", "RichTextBox1", [](AboutDialog& d) { QTest::keyClick(d.focusWidget(), Qt::Key_Escape); }},
        {"Enter after a click on a link", "cmdOK",
         [](AboutDialog& d) {
             // The focus is asked for after the click. If the click had moved it to the link,
             // Enter would open the address again and leave the dialog standing.
             QTest::mouseClick(child(d, "lblLink"), Qt::LeftButton);
             QTest::keyClick(d.focusWidget(), Qt::Key_Return);
         }},
        {"close box", "cmdOK", [](AboutDialog& d) { d.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = show();
        child<QWidget>(*dialog, c.focus)->setFocus();
        // Without the expected focus the key would test another control than the case names, so
        // the test stops.
        ASSERT_EQ(dialog->focusWidget()->objectName(), c.focus);
        // QDialog sends finished for accepting, rejecting and closing alike, so one spy covers all
        // the cases. A count of exactly one also rules out a dialog that ends twice.
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        c.act(*dialog);
        EXPECT_EQ(finished.count(), 1);
        EXPECT_FALSE(dialog->isVisible());
    }
}

TEST_F(AboutDialogTest, LinksTurnRedWhilePressedAndStayMagentaAfterwards)
{
    auto dialog = show();
    QLabel* links[] = {child(*dialog, "lblLink"), child(*dialog, "lblLink2"), child(*dialog, "lblEmail")};
    for (QLabel* link : links) {
        EXPECT_EQ(colourOf(link), blue);
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_TRUE(link->font().underline());
    }

    QTest::mousePress(links[0], Qt::LeftButton);
    EXPECT_EQ(colourOf(links[0]), red);
    QTest::mouseRelease(links[0], Qt::LeftButton);
    EXPECT_EQ(colourOf(links[0]), magenta);

    // Using another link leaves the first one as it is.
    QTest::mouseClick(links[2], Qt::LeftButton);
    EXPECT_EQ(colourOf(links[0]), magenta);
    EXPECT_EQ(colourOf(links[1]), blue);
    EXPECT_EQ(colourOf(links[2]), magenta);

    // Any button colours the link; only the left one opens it.
    QTest::mousePress(links[1], Qt::RightButton);
    EXPECT_EQ(colourOf(links[1]), red);
    QTest::mouseRelease(links[1], Qt::RightButton);
    EXPECT_EQ(colourOf(links[1]), magenta);
    // The left clicks on the first and third links make two; the right click on the second added
    // none.
    EXPECT_EQ(scripted.openedAddresses.size(), 2);
}

TEST_F(AboutDialogTest, ClickingOrPressingEnterOnALinkOpensItsAddressAndKeepsTheDialogOpen)
{
    const AboutAddresses addresses{"https://one.example.org/", "https://two.example.net/", "me@three.example.org"};
    scripted.desktopSucceeds = false;  // a failure to open changes nothing either
    auto dialog = show(addresses);

    QTest::mouseClick(child(*dialog, "lblLink"), Qt::LeftButton);
    QTest::mouseClick(child(*dialog, "lblLink2"), Qt::LeftButton);
    QTest::mouseClick(child(*dialog, "lblEmail"), Qt::LeftButton);
    // The label shows the bare e-mail address, while the desktop is given it with mailto: in
    // front.
    EXPECT_EQ(scripted.openedAddresses,
              QStringList({"https://one.example.org/", "https://two.example.net/", "mailto:me@three.example.org"}));

    // The links are reached from OK with Tab.
    QLabel* link = child(*dialog, "lblLink2");
    // Two Tabs are enough only if the focus is still on OK, so this also relies on the clicks
    // above not having taken it.
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(dialog->focusWidget(), link);
    QTest::keyClick(link, Qt::Key_Return);
    QTest::keyClick(link, Qt::Key_Space);
    // The first three entries come from the clicks, so the list is compared from index 3: one
    // entry for Enter and one for Space.
    EXPECT_EQ(scripted.openedAddresses.mid(3), QStringList({"https://two.example.net/", "https://two.example.net/"}));

    // A press that is dragged off the link before release opens nothing.
    QLabel* email = child(*dialog, "lblEmail");
    QTest::mousePress(email, Qt::LeftButton);
    // The release lands 20 pixels beyond the label's lower right corner. The count stays at 5,
    // three clicks and two keys.
    QTest::mouseRelease(email, Qt::LeftButton, {}, QPoint(email->width() + 20, email->height() + 20));
    EXPECT_EQ(scripted.openedAddresses.size(), 5);

    EXPECT_TRUE(dialog->isVisible());
    // The desktop refused every one of these requests, and still no message box may appear.
    EXPECT_TRUE(scripted.shownMessages.empty());
}

}  // namespace
}  // namespace quillmoor::shell
