// Finding an item by typing part of its label, in a slot's list and through
// the search dialog's button, on real widgets.

#include "ItemWindowHarness.h"
#include "catalogue/ItemCatalogue.h"
#include "toolkit/ItemList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace quillmoor::items {
namespace {

// Item codes double as row numbers in the list, so these are compared directly with
// currentIndex().
constexpr int kSilverSword = 0x13D;
constexpr int kSilverRing = 0x0A3;

// Opens a save state with one known slot, then reads and drives the finder, the narrowed view that
// typing into a slot's list brings up. Typed characters go to the list; the Down, Enter and Esc
// meant for the finder go to its view.
class TypeToFind : public testing::ItemWindowTest {
protected:
    toolkit::ItemList* openList(int slot, std::uint8_t itemByte)
    {
        testing::Bytes bytes = quillmoor::testing::realisticSaveState();
        testing::putSlot(bytes, slot, itemByte, 0x01);
        open(folder.write("game.zst", bytes));
        auto* list = static_cast<toolkit::ItemList*>(items(slot));
        window->activateWindow();
        // Keyboard focus takes effect only in an active window, so the wait comes before
        // setFocus(). It is an EXPECT because an ASSERT returns without a value and cannot stand
        // in a function that returns the list.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        list->setFocus();
        return list;
    }

    static QStringList shownInFinder(toolkit::ItemList* list)
    {
        QStringList labels;
        QAbstractItemModel* found = list->finderView()->model();
        for (int row = 0; row < found->rowCount(); ++row) labels << found->index(row, 0).data().toString();
        return labels;
    }

    // Moves the finder's choice to the label and takes it with Enter.
    static void choose(toolkit::ItemList* list, const QString& label)
    {
        QAbstractItemView* view = list->finderView();
        // indexOf gives -1 for a label the finder does not show. The Down presses count from the
        // first match, which must still be the current row: a label at row 2 takes two presses,
        // the first match none.
        const int row = shownInFinder(list).indexOf(label);
        ASSERT_GE(row, 0) << label.toStdString();
        for (int i = 0; i < row; ++i) QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
    }
};

TEST_F(TypeToFind, PartOfANameAnywhereInTheLabelFindsTheItem)
{
    toolkit::ItemList* list = openList(3, 0x10);
    QTest::keyClicks(list, QStringLiteral("silv"));
    ASSERT_TRUE(list->finderShown());
    EXPECT_EQ(list->currentIndex(), 0x10) << "narrowing the finder leaves the list as it was";
    const QStringList found = shownInFinder(list);
    EXPECT_EQ(found.size(), 10);
    for (const QString& label : found) EXPECT_TRUE(label.contains(QStringLiteral("Silver"))) << label.toStdString();
    EXPECT_EQ(found.first(), QString::fromStdString(catalogue::itemLabel(kSilverRing))) << "in code order";

    choose(list, QString::fromStdString(catalogue::itemLabel(kSilverSword)));
    EXPECT_EQ(list->currentIndex(), kSilverSword);
    EXPECT_FALSE(list->finderShown());
    EXPECT_EQ(list->count(), catalogue::kItemCodeCount) << "the list itself keeps every label";
    window->menus().editUndo->trigger();
    EXPECT_EQ(list->currentIndex(), 0x10) << "a choice is an edit, undone as one";
    window->menus().editRedo->trigger();

    // Enter without moving takes the first match; Backspace widens again.
    QTest::keyClicks(list, QStringLiteral("silver rx"));
    // Nothing matches this text, yet it can still be edited: two Backspaces take off the x and the
    // r, and what is left matches ten labels again.
    EXPECT_TRUE(shownInFinder(list).isEmpty());
    QTest::keyClick(list, Qt::Key_Backspace);
    QTest::keyClick(list, Qt::Key_Backspace);
    EXPECT_EQ(shownInFinder(list).size(), 10);
    QTest::keyClick(list->finderView(), Qt::Key_Return);
    EXPECT_EQ(list->currentIndex(), kSilverRing);
}

TEST_F(TypeToFind, WithoutTheFinderTheKeysStepAsBefore)
{
    // A character typed again and again moves the list as a plain drop-down
    // list of the platform moves; Esc leaves the list where that took it.
    toolkit::ItemList* list = openList(4, 0x00);
    // Shares the list's model and starts at the same row, so both step through the same labels and
    // a difference can only come from how they handle the key.
    QComboBox plain;
    plain.setModel(list->model());
    plain.setCurrentIndex(0);
    for (int press = 1; press <= 3; ++press) {
        QTest::keyClick(&plain, '3');
        QTest::keyClick(list, '3');
        EXPECT_EQ(list->currentIndex(), plain.currentIndex()) << press;
    }
    EXPECT_GE(list->currentIndex(), 0x30);
    EXPECT_TRUE(list->finderShown());
    // Three presses of the same key count as one character here: the search text is 3, not 333.
    EXPECT_EQ(list->findText(), QStringLiteral("3"));
    const int stepped = list->currentIndex();
    QTest::keyClick(list->finderView(), Qt::Key_Escape);
    EXPECT_FALSE(list->finderShown());
    EXPECT_EQ(list->currentIndex(), stepped);

    // "36" narrows to both sections' 36 (and what else holds it).
    QTest::keyClicks(list, QStringLiteral("36"));
    const QStringList found = shownInFinder(list);
    EXPECT_TRUE(found.contains(QString::fromStdString(catalogue::itemLabel(0x036))));
    EXPECT_TRUE(found.contains(QString::fromStdString(catalogue::itemLabel(0x136))));
    choose(list, QString::fromStdString(catalogue::itemLabel(0x136)));
    EXPECT_EQ(list->currentIndex(), 0x136);

    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex(), 0x137) << "arrows step the list";
    EXPECT_FALSE(list->finderShown());
}

// Runs `step` on the modal window once it is up.
void whenModalAppears(std::function<void(QWidget*)> step)
{
    // The menu action does not return until the modal search closes, so the step must be scheduled
    // before the action is triggered; the timer then fires inside the search's own event loop.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        // Stopped first, so that a step that processes events cannot be started a second time. The
        // timer is still emitting its own signal, hence deleteLater() and not delete.
        timer->stop();
        timer->deleteLater();
        step(modal);
    });
    timer->start(10);
}

TEST_F(TypeToFind, TheSearchPutsTheFoundItemIntoTheSlotItWasOpenedFrom)
{
    toolkit::ItemList* list = openList(7, 0x10);
    QString caption;
    whenModalAppears([&](QWidget* search) {
        auto* put = search->findChild<QPushButton*>(QStringLiteral("cmdPutInSlot"));
        caption = put->text();
        EXPECT_FALSE(put->isEnabled()) << "nothing found yet";
        auto* name = search->findChild<QLineEdit*>(QStringLiteral("txtItemName"));
        name->setText(QStringLiteral("silver sword"));
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_TRUE(put->isEnabled());
        put->click();
    });
    // The list has had the focus since openList(), which is how the search comes to offer slot 7.
    // The step above has filled caption by the time this call returns.
    window->menus().helpSearchForItem->trigger();
    EXPECT_EQ(caption, QStringLiteral("&Put in Slot 7"));
    EXPECT_EQ(list->currentIndex(), kSilverSword);
    EXPECT_EQ(items(6)->currentIndex(), 0) << "no other slot";
    EXPECT_EQ(window->focusWidget(), list) << "back in the slot";

    // From no slot, the button stays off.
    window->findChild<QTabBar*>(QStringLiteral("TabStrip1"))->setFocus();
    // Starts as true so that the check at the end fails if the step did not run. The text searched
    // for has matches, so the button stays off for want of a slot and not for want of a found
    // item.
    bool enabledAfterFind = true;
    whenModalAppears([&](QWidget* search) {
        auto* name = search->findChild<QLineEdit*>(QStringLiteral("txtItemName"));
        name->setText(QStringLiteral("silver"));
        QTest::keyClick(name, Qt::Key_Return);
        enabledAfterFind = search->findChild<QPushButton*>(QStringLiteral("cmdPutInSlot"))->isEnabled();
        search->close();
    });
    window->menus().helpSearchForItem->trigger();
    EXPECT_FALSE(enabledAfterFind);
}

}  // namespace
}  // namespace quillmoor::items
