/*
 * Drives the item window much as a user would and checks its start, its pages and tab strip, the
 * focus order, the lists and the window's place on the screen. All tests but the last take the
 * window, the scripted toolkit and the folder from ItemWindowTest, and reach slots through items()
 * and quantity(), which first bring the slot's page to the front. Slots start blank and disabled,
 * so tests that need live ones open a save state or enable the list themselves. The last test
 * makes its own windows, because it needs several in a row that share one settings folder.
 */
#include "ItemWindowHarness.h"

#include "tests/support/Waits.h"
#include "toolkit/CatalogueListModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QWheelEvent>

namespace quillmoor::items {
namespace {

using testing::Bytes;
using testing::ItemWindowTest;

TEST_F(ItemWindowTest, StartsWithBlankDisabledSlotsOnTheFirstPage)
{
    EXPECT_EQ(window->objectName(), QStringLiteral("frmItem"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quillmoor Save State Editor - Item"));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(window->menus().fileSave->isEnabled());

    ASSERT_EQ(tabStrip()->count(), 26);
    for (int p = 1; p <= 26; ++p) EXPECT_EQ(tabStrip()->tabText(p - 1), QStringLiteral("Group %1").arg(p));
    EXPECT_EQ(tabStrip()->currentIndex(), 0);
    EXPECT_TRUE(page(1)->isVisible());
    // Each of the 26 page widgets has to exist from the start, hidden or not, or page(p) would be
    // null here.
    for (int p = 2; p <= 26; ++p) EXPECT_FALSE(page(p)->isVisible()) << "page " << p;

    for (int slot = 1; slot <= 20; ++slot) {
        QComboBox* list = items(slot);
        EXPECT_EQ(list->model(), &toolkit::CatalogueListModel::shared());
        EXPECT_FALSE(list->isEditable());
        // One entry for each item code, 0 to 511, so an entry's index is its code; -1 below means
        // that none is selected.
        EXPECT_EQ(list->count(), 512);
        EXPECT_EQ(list->currentIndex(), -1);
        EXPECT_FALSE(list->isEnabled());
        QLineEdit* box = quantity(slot);
        EXPECT_TRUE(box->text().isEmpty());
        // Two digits are enough for the largest quantity the editor recognises, 20.
        EXPECT_EQ(box->maxLength(), 2);
        EXPECT_EQ(box->accessibleName(), QStringLiteral("Quantity %1").arg(slot));
        EXPECT_FALSE(box->isEnabled());
    }
    for (QLabel* label : page(1)->findChildren<QLabel*>()) {
        EXPECT_FALSE(label->isEnabled()) << label->text().toStdString();
    }
    EXPECT_EQ(items(1)->itemText(0), QStringLiteral("00 - [Nothing]"));
}

TEST_F(ItemWindowTest, PagesStayBlankAndDisabledUntilAGoodOpenAndSaveDoesNothing)
{
    EXPECT_TRUE(tabStrip()->isEnabled());
    // Slot 512 is on page (512 - 1) / 20 + 1 = 26, so this call clicks the last tab and has that
    // page shown before any file is open.
    EXPECT_FALSE(items(512)->isEnabled()) << "a page shown before any open is disabled too";

    window->activateWindow();
    ASSERT_TRUE(quillmoor::testing::waitUntilActive(window.get()));
    // Shortcuts reach an active window only, so without the wait above this check could pass just
    // because the key went nowhere.
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(scripted.shownMessages.empty()) << "Ctrl+S before an open asks nothing";

    // A refused file must leave the window as it was before: Save off and the slots disabled.
    Bytes notASaveState(100, 'x');
    open(folder.write("notes.zs1", notASaveState));
    EXPECT_TRUE(
        scripted.showed("The file, " + folder.file("notes.zs1").string() + " is not a valid ZSNES Save State File."));
    EXPECT_FALSE(window->menus().fileSave->isEnabled());
    EXPECT_FALSE(items(1)->isEnabled());

    open(folder.write("game.zs1", quillmoor::testing::realisticSaveState()));
    EXPECT_TRUE(window->menus().fileSave->isEnabled());
    EXPECT_TRUE(items(1)->isEnabled());
    EXPECT_TRUE(items(512)->isEnabled()) << "a page built before the open is enabled with the rest";
    EXPECT_TRUE(items(300)->isEnabled()) << "and so is one built after it";
}

TEST_F(ItemWindowTest, OpenDialogAsksForSaveStatesAndACancelDoesNothing)
{
    window->menus().fileOpen->trigger();  // nothing chosen: a cancel
    ASSERT_EQ(scripted.openDialogRequests.size(), 1u);
    EXPECT_EQ(scripted.openDialogRequests[0].title, QStringLiteral("Open"));
    EXPECT_EQ(scripted.openDialogRequests[0].filterDescription,
              QStringLiteral("All Save State Files (*.zs, *.000-*.009, *.frz, *.state, *.bst, *.mss)"));
    ASSERT_FALSE(scripted.openDialogRequests[0].moreFilters.isEmpty());
    EXPECT_EQ(scripted.openDialogRequests[0].moreFilters[0].first, QStringLiteral("ZSNES Save State Files (*.zs)"));
    EXPECT_TRUE(scripted.shownMessages.empty());
    // No change of the mouse pointer shows that the cancel ended things before any work on a file
    // began.
    EXPECT_TRUE(scripted.pointerChanges.empty());
    EXPECT_FALSE(window->menus().fileSave->isEnabled());
}

TEST_F(ItemWindowTest, OnlyALeftReleaseOrAKeyReleaseOnTheTabStripChangesThePage)
{
    QTabBar* strip = tabStrip();
    // Tab indexes count from 0 and pages from 1, so tabRect(1) belongs to page 2.
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(1).center());
    EXPECT_TRUE(page(2)->isVisible());
    EXPECT_TRUE(page(2)->isEnabled());
    EXPECT_FALSE(page(1)->isVisible());
    EXPECT_FALSE(page(1)->isEnabled());

    // This moves the current tab without any release event, leaving the strip on tab 3 while page
    // 2 is still shown.
    strip->setCurrentIndex(2);
    EXPECT_TRUE(page(2)->isVisible()) << "a tab chosen by the program shows nothing new";
    QTest::mouseClick(strip, Qt::RightButton, {}, strip->tabRect(2).center());
    EXPECT_TRUE(page(2)->isVisible()) << "a right release does nothing";
    // The tab clicked is already the current one, so the strip has no change to signal; the page
    // must come from the release itself.
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(2).center());
    EXPECT_TRUE(page(3)->isVisible());
    EXPECT_FALSE(page(2)->isVisible());

    // keyClick sends a press and a release: the press moves the tab, the release shows its page.
    QTest::keyClick(strip, Qt::Key_Right);
    EXPECT_EQ(strip->currentIndex(), 3);
    EXPECT_TRUE(page(4)->isVisible()) << "the key's release shows the next tab's page";
    EXPECT_FALSE(page(3)->isVisible());

    clickTab(26);
    EXPECT_TRUE(page(26)->isVisible());
    EXPECT_FALSE(page(4)->isVisible());
    // Page 26 begins with slot 20 * 25 + 1 = 501.
    EXPECT_EQ(page(26)->findChild<QComboBox*>(QStringLiteral("cmbItems_501"))->currentIndex(), -1);
}

TEST_F(ItemWindowTest, TabWalksTheShownPagesListsThenTheTabStripThenItsQuantities)
{
    open(folder.write("game.zs1", quillmoor::testing::realisticSaveState()));
    clickTab(2);
    clickTab(1);  // page 2 is built and hidden: Tab must pass it by
    window->activateWindow();
    ASSERT_TRUE(quillmoor::testing::waitUntilActive(window.get()));

    QStringList expected;
    for (int slot = 1; slot <= 20; ++slot) expected << QStringLiteral("cmbItems_%1").arg(slot);
    expected << QStringLiteral("TabStrip1");
    // Quantity boxes are numbered on from the lists, so slot 1's box is txtQuantity_513 and slot
    // 20's is txtQuantity_532.
    for (int slot = 1; slot <= 20; ++slot) expected << QStringLiteral("txtQuantity_%1").arg(512 + slot);
    // After the last quantity the focus must come round to the first list again, without entering
    // hidden page 2.
    expected << QStringLiteral("cmbItems_1");

    items(1)->setFocus();
    QStringList visited{QApplication::focusWidget()->objectName()};
    // Starts at 1 because the first name was noted before any key press: 42 names take 41 presses.
    for (int press = 1; press < expected.size(); ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    // Compared as one string, so that a failure prints the whole walk and not just the first
    // difference.
    EXPECT_EQ(visited.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
}

}  // namespace
}  // namespace quillmoor::items

namespace quillmoor::items {
namespace {

// A turn of the mouse wheel over the middle of a widget.
void turnWheel(QWidget* widget, int steps)
{
    // An angle of 120 is one notch of a common wheel, and the minus sign turns it towards the
    // user, which moves a list forward. sendEvent delivers straight to the widget, wherever the
    // mouse and the focus are.
    const QPoint middle = widget->rect().center();
    QWheelEvent wheel(middle, widget->mapToGlobal(middle), QPoint(), QPoint(0, -120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

TEST_F(ItemWindowTest, TheWheelChangesOnlyTheListWithTheFocus)
{
    Bytes bytes = quillmoor::testing::realisticSaveState();
    testing::putSlot(bytes, 1, 0x10, 0x03);
    testing::putSlot(bytes, 2, 0x20, 0x04);
    open(folder.write("game.zst", bytes));
    QComboBox* first = items(1);
    QComboBox* second = items(2);
    window->activateWindow();
    ASSERT_TRUE(quillmoor::testing::waitUntilActive(window.get()));
    second->setFocus();
    ASSERT_TRUE(second->hasFocus());

    turnWheel(first, 3);
    EXPECT_EQ(first->currentIndex(), 0x10) << "no focus: the wheel passes it by";
    EXPECT_FALSE(first->hasFocus()) << "and gives it no focus";

    // The three notches arrive as a single event and move the list by one entry, from 0x20 to
    // 0x21.
    turnWheel(second, 3);
    EXPECT_EQ(second->currentIndex(), 0x21) << "with the focus it steps as any list does";
    // StrongFocus takes focus from Tab and clicks but not from the wheel, unlike WheelFocus.
    EXPECT_EQ(first->focusPolicy(), Qt::StrongFocus);
}

TEST_F(ItemWindowTest, AListsPopupShowsTwentyEntriesAndScrollsTheRest)
{
    QComboBox* list = items(1);
    // No file is open, so the list has to be enabled by hand before it can drop down.
    list->setEnabled(true);
    EXPECT_EQ(list->maxVisibleItems(), 20);
    list->showPopup();
    QAbstractItemView* view = list->view();
    ASSERT_TRUE(quillmoor::testing::waitUntil([&] { return view->isVisible(); }));
    const int row = view->sizeHintForRow(0);
    // The bounds leave room for style differences around 20 rows: with rows of 18 pixels the view
    // may be 270 to 378 high.
    EXPECT_LE(view->viewport()->height(), 21 * row) << "not a screen-high list";
    EXPECT_GE(view->viewport()->height(), 15 * row);
    EXPECT_TRUE(view->verticalScrollBar()->isVisible());
    list->hidePopup();
}

TEST_F(ItemWindowTest, AListsPopupStaysShortWhenItsViewWasMadeBeforeTheFirstDropDown)
{
    // The accessibility tree asks a list for its view long before any popup.
    QComboBox* list = items(2);
    list->setEnabled(true);
    // Asking for the view creates it now, so the limit on the popup's height must hold for a view
    // that already exists.
    QAbstractItemView* view = list->view();
    list->showPopup();
    ASSERT_TRUE(quillmoor::testing::waitUntil([&] { return view->isVisible(); }));
    EXPECT_LE(view->viewport()->height(), 21 * view->sizeHintForRow(0)) << "not a screen-high list";
    EXPECT_TRUE(view->verticalScrollBar()->isVisible());
    list->hidePopup();
}

}  // namespace
}  // namespace quillmoor::items

namespace quillmoor::items::testing {
namespace {

// Closed somewhere else than the centre, the window comes back there; a
// place off every screen leaves it centred.
TEST(ItemWindowPlace, ComesBackWhereItWasUnlessThatIsOffEveryScreen)
{
    QTemporaryDir settings;
    // Must come before any window is made, since it affects only QSettings objects created later.
    // It keeps the test away from the user's own settings and starts it with no stored place.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    toolkit::ScriptedToolkit scripted;
    auto start = [&] {
        shell::ShellEnvironment environment;
        // An empty function here means a window that calls it cannot end the test run.
        environment.endProgram = [] {};
        return std::make_unique<ItemWindow>(scripted.toolkit(), nullptr, std::move(environment));
    };
    // With nothing stored yet, this window's place is the centred one that the off-screen case is
    // compared with.
    const QPoint centred = start()->pos();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The first place is just inside the top left corner, the second 50 pixels beyond the bottom
    // right. The second round begins with the first place stored, so it also shows that the window
    // does not fall back to that older place.
    for (const QPoint place : {screen.topLeft() + QPoint(7, 9), screen.bottomRight() + QPoint(50, 50)}) {
        auto window = start();
        window->show();
        window->move(place);
        window->close();
        // The closed window object still exists here, so its place must have been stored by
        // close() and not by its destructor.
        EXPECT_EQ(start()->pos(), screen.contains(place) ? place : centred);
    }
}

}  // namespace
}  // namespace quillmoor::items::testing
