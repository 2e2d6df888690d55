// Edit > Undo and Redo in the item editor: a list choice and typed
// quantities, undone past a save back to the file's own bytes, and Reload.
#include "items/window/tests/ItemWindowHarness.h"

#include <QApplication>
#include <QCoreApplication>

namespace quillmoor::items::testing {
namespace {

using quillmoor::testing::readFile;

class UndoItems : public ItemWindowTest {
protected:
    void SetUp() override
    {
        original = quillmoor::testing::realisticSaveState();
        putSlot(original, 3, 0x10, 5);
        putSlot(original, 4, 0x22, 0x7F);  // a quantity byte the editor cannot show: kept as stored
        path = folder.write("items.zst", original);
        open(path);
        window->activateWindow();
    }
    bool marked()
    {
        QCoreApplication::processEvents();
        return window->windowTitle().endsWith(QLatin1Char('*'));
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, key, modifiers);
    }

    Bytes original;
    std::filesystem::path path;
};

TEST_F(UndoItems, AChoiceAndTypedQuantitiesUndoRedoAndComeBackToTheFilesBytes)
{
    const int shownItem = items(4)->currentIndex();  // the blank fill: its bytes are not shown
    items(4)->setFocus();
    QTest::keyClick(items(4), Qt::Key_Down);  // one choice, one step
    typeQuantity(3, QStringLiteral("25"));    // limited to 20 on the way: still the one step
    EXPECT_EQ(quantity(3)->text(), QStringLiteral("20"));
    EXPECT_TRUE(marked());
    key(Qt::Key_Z);
    EXPECT_EQ(quantity(3)->text(), QStringLiteral("5"));
    EXPECT_NE(items(4)->currentIndex(), shownItem);
    key(Qt::Key_Z);
    EXPECT_EQ(items(4)->currentIndex(), shownItem);
    EXPECT_FALSE(marked());
    key(Qt::Key_Y);
    key(Qt::Key_Y);
    EXPECT_EQ(quantity(3)->text(), QStringLiteral("20"));
    EXPECT_TRUE(marked());

    save();
    EXPECT_FALSE(marked());
    EXPECT_NE(readFile(path), original);
    key(Qt::Key_Z);
    key(Qt::Key_Z);
    EXPECT_TRUE(marked());  // undone past the save
    save();
    // Slot 4's unshown quantity byte went back as it was read.
    EXPECT_EQ(readFile(path), original);
    EXPECT_FALSE(marked());
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(marked());
}

TEST_F(UndoItems, CtrlZInAQuantityBoxOnlyUndoesTheWindowsSteps)
{
    typeQuantity(3, QStringLiteral("7"));
    key(Qt::Key_Tab, {});  // leaving the box ends the step
    typeQuantity(3, QStringLiteral("8"));
    key(Qt::Key_Z);
    EXPECT_EQ(quantity(3)->text(), QStringLiteral("7"));
    key(Qt::Key_Z);
    EXPECT_EQ(quantity(3)->text(), QStringLiteral("5"));
    const int beeps = scripted.beeps;
    quantity(3)->setFocus();
    key(Qt::Key_Z);  // nothing left to undo: the box does not undo on its own
    EXPECT_EQ(quantity(3)->text(), QStringLiteral("5"));
    EXPECT_EQ(scripted.beeps, beeps);
}

TEST_F(UndoItems, ReloadShowsWhatAnotherProgramWroteAndStartsANewHistory)
{
    typeQuantity(3, QStringLiteral("9"));
    Bytes changed = original;
    putSlot(changed, 3, 0x11, 6);
    folder.write("items.zst", changed);
    scripted.answerSaveChanges({toolkit::SaveChoice::Discard});
    key(Qt::Key_R);
    EXPECT_EQ(quantity(3)->text(), QStringLiteral("6"));
    EXPECT_EQ(items(3)->currentIndex(), 0x11);
    EXPECT_FALSE(marked());
    EXPECT_FALSE(window->menus().editUndo->isEnabled());
}

}  // namespace
}  // namespace quillmoor::items::testing
