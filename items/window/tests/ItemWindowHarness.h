#pragma once

// An item window on a scripted toolkit, with the few moves every window test
// makes: open a file, save, show a page by its tab, find a slot's controls.

#include "items/InventoryLayout.h"
#include "items/window/ItemWindow.h"
#include "tests/support/SaveStateFixture.h"
#include "tests/support/Waits.h"
#include "toolkit/testing/ScriptedToolkit.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quillmoor::items::testing {

using quillmoor::testing::Bytes;
using quillmoor::testing::TemporaryFolder;

inline void putSlot(Bytes& bytes, int slot, std::uint8_t itemByte, std::uint8_t quantityByte)
{
    quillmoor::testing::putU8(bytes, itemByteOffset(slot), itemByte);
    quillmoor::testing::putU8(bytes, quantityByteOffset(slot), quantityByte);
}

class ItemWindowTest : public ::testing::Test {
protected:
    ItemWindowTest() : window(std::make_unique<ItemWindow>(scripted.toolkit()))
    {
        window->show();
        EXPECT_TRUE(quillmoor::testing::waitUntilExposed(window.get()));
    }

    void open(const std::filesystem::path& path)
    {
        scripted.chooseFiles({QString::fromStdString(path.string())});
        window->menus().fileOpen->trigger();
    }

    void save(toolkit::Answer answer = toolkit::Answer::Yes)
    {
        scripted.answer({answer});
        window->menus().fileSave->trigger();
    }

    QTabBar* tabStrip() const { return window->findChild<QTabBar*>(QStringLiteral("TabStrip1")); }
    QWidget* page(int p) const { return window->findChild<QWidget*>(QStringLiteral("ptrGroup_%1").arg(p)); }

    // Picks the page's tab and releases the left button over it, as a user does.
    void clickTab(int p)
    {
        QTabBar* strip = tabStrip();
        strip->setCurrentIndex(p - 1);  // scrolls the tab into view
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(p - 1).center());
    }

    // The slot's list, showing its page first.
    QComboBox* items(int slot)
    {
        showPageOf(slot);
        return window->findChild<QComboBox*>(QStringLiteral("cmbItems_%1").arg(slot));
    }

    QLineEdit* quantity(int slot)
    {
        showPageOf(slot);
        return window->findChild<QLineEdit*>(QStringLiteral("txtQuantity_%1").arg(kSlotCount + slot));
    }

    // Replaces the box's text by typing, as a user does.
    void typeQuantity(int slot, const QString& digits)
    {
        QLineEdit* box = quantity(slot);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, digits);
    }

    toolkit::ScriptedToolkit scripted;
    std::unique_ptr<ItemWindow> window;
    TemporaryFolder folder;

private:
    void showPageOf(int slot)
    {
        const int p = (slot - 1) / 20 + 1;
        if (!page(p)->isVisible()) clickTab(p);
    }
};

}  // namespace quillmoor::items::testing
