// Which page the tab strip shows, and what makes it switch.

#include "mainwindow/tests/MainWindowHarness.h"

#include <QTabBar>
#include <QTest>

namespace quillmoor::mainwindow::testing {
namespace {

class PageSwitching : public ::testing::Test {
protected:
    QTabBar* tabs() { return harness.control<QTabBar>(QStringLiteral("TabStrip1")); }
    QPoint centreOfTab(int tabNumber) { return tabs()->tabRect(tabNumber - 1).center(); }

    // Exactly one page visible and enabled, the others hidden and disabled.
    void expectOnlyPage(int shown)
    {
        for (int c = 0; c < character::kCharacterCount; ++c) {
            auto* page = harness.control<QWidget>(QStringLiteral("ptrGroup_%1").arg(c));
            EXPECT_EQ(page->isVisible(), c == shown) << c;
            EXPECT_EQ(page->isEnabled(), c == shown) << c;
        }
    }

    MainWindowHarness harness;
};

TEST_F(PageSwitching, ALeftClickOnATabShowsItsPage)
{
    const std::array<int, 8> pageOfTab{4, 5, 6, 7, 0, 1, 2, 3};
    for (int t : {5, 1, 8, 2, 7, 3, 6, 4}) {
        SCOPED_TRACE("tab " + std::to_string(t));
        QTest::mouseClick(tabs(), Qt::LeftButton, {}, centreOfTab(t));
        EXPECT_EQ(tabs()->currentIndex(), t - 1);
        expectOnlyPage(pageOfTab[static_cast<std::size_t>(t - 1)]);
    }
    // Before any open the page's controls stay disabled.
    EXPECT_FALSE(harness.field(QStringLiteral("txtHP"), 7)->isEnabled());
}

TEST_F(PageSwitching, NeitherARightClickNorTheProgramSwitchesPages)
{
    tabs()->setCurrentIndex(2);
    expectOnlyPage(4);
    QTest::mouseClick(tabs(), Qt::RightButton, {}, centreOfTab(3));
    expectOnlyPage(4);
}

TEST_F(PageSwitching, AKeyReleaseShowsThePageOfTheTabThenSelected)
{
    tabs()->setFocus();
    QTest::keyPress(tabs(), Qt::Key_Right);
    EXPECT_EQ(tabs()->currentIndex(), 1);
    expectOnlyPage(4);  // the key is still down
    QTest::keyRelease(tabs(), Qt::Key_Right);
    expectOnlyPage(5);

    // Whatever the key, the release follows the selected tab.
    tabs()->setCurrentIndex(6);
    QTest::keyClick(tabs(), Qt::Key_A);
    expectOnlyPage(2);
}

}  // namespace
}  // namespace quillmoor::mainwindow::testing
