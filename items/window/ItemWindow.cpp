/*
 * Ties the inventory record, the file commands and the paged slot controls into one main window.
 * File commands work on the record through its content object, then call back to enable editing or
 * to make the built pages show the record again. Edits made in the slots go into the same record
 * and into the history that the file commands own, which is the one behind the undo and redo menu
 * entries. Page changes follow key and mouse releases on the tab strip, seen through an event
 * filter. The item search takes its target from the slot that has the focus.
 */
#include "items/window/ItemWindow.h"

#include "items/InventoryLayout.h"
#include "items/window/InventoryPages.h"
#include "items/window/ItemSearchDialog.h"
#include "items/window/QuantityBox.h"
#include "items/window/SlotControls.h"
#include "opensave/Messages.h"
#include "opensave/ProgramNames.h"
#include "shell/BackupsDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>

#include <utility>

namespace quillmoor::items {

QString ItemWindow::programName()
{
    return QString::fromUtf8(opensave::kItemProgramName.data(),
                             static_cast<qsizetype>(opensave::kItemProgramName.size()));
}

// The file commands are given references to members declared before them, and callbacks that read
// pages_ and menus_. Those two are filled in only by the constructor body, so no callback may run
// until buildWindow() has finished.
ItemWindow::ItemWindow(toolkit::Toolkit& toolkit, QWidget* parent, shell::ShellEnvironment environment)
    : QMainWindow(parent),
      toolkit_(toolkit),
      fileCommands_(toolkit, *this, {programName().toStdString(), opensave::messages::itemSaveSucceeded()}, content_,
                    {QStringLiteral("Open"), [this] { enableEditing(); }, [this] { pages_->showRecord(); },
                     [this] { return inventory_.anyChanged(); }})
{
    setObjectName(QStringLiteral("frmItem"));
    setWindowTitle(programName());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    // These hooks must be set before the environment is moved into the menus below; after that it
    // must not be relied on.
    environment.mayEnd = [this] { return fileCommands_.settleUnsavedEdits(); };
    environment.currentFile = [this] { return fileCommands_.currentFile(); };
    environment.remember = [this] { placement_.remember(*this); };
    menus_ = shell::installEditorMenus(*this, shell::EditorProgram::Item, toolkit, std::move(environment));
    fileCommands_.connectMenu(*menus_.fileOpen, *menus_.fileSave, *menus_.fileOpenRecent);
    fileCommands_.connectReload(*menus_.fileReload);
    fileCommands_.connectSaveAs(*menus_.fileSaveAs);
    fileCommands_.connectRunningGame(*menus_.fileOpenRunningGame);
    fileCommands_.connectBackups(*menus_.fileBackups, [this] {
        shell::openBackupsDialog(*this, toolkit_, fileCommands_, state::ShownValues::Inventory);
    });
    fileCommands_.connectEditMenu(*menus_.editUndo, *menus_.editRedo);
    // The entry may be absent from the menus, so it is connected only when there is one.
    if (menus_.helpSearchForItem != nullptr) {
        connect(menus_.helpSearchForItem, &QAction::triggered, this, &ItemWindow::searchForItem);
    }
    buildWindow();
}

ItemWindow::~ItemWindow() = default;

void ItemWindow::buildWindow()
{
    const toolkit::TwipScale scale = slotNumberScale(font());
    auto* client = new QWidget(this);

    tabStrip_ = new QTabBar(client);
    tabStrip_->setObjectName(QStringLiteral("TabStrip1"));
    // Taking focus on a click lets the arrow keys go on from the tab clicked.
    tabStrip_->setFocusPolicy(Qt::StrongFocus);
    tabStrip_->setUsesScrollButtons(true);
    tabStrip_->setExpanding(false);
    for (int p = 1; p <= kPageCount; ++p) tabStrip_->addTab(QStringLiteral("Group %1").arg(p));
    // The arrows that scroll the row of tabs are for the mouse; Tab passes them by.
    for (QToolButton* scroll : tabStrip_->findChildren<QToolButton*>()) scroll->setFocusPolicy(Qt::NoFocus);
    tabStrip_->setCurrentIndex(0);
    const int stripLeft = scale.px(120);
    const int stripWidth = scale.px(9495);
    tabStrip_->setGeometry(stripLeft, scale.px(120), stripWidth, tabStrip_->sizeHint().height());
    tabStrip_->installEventFilter(this);

    // The frame around the pages, below the row of tabs.
    const int frameTop = tabStrip_->geometry().bottom();
    const int pagesTop = frameTop + scale.px(105);
    const int pagesHeight = scale.px(3615);
    auto* frame = new QFrame(client);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setGeometry(stripLeft, frameTop, stripWidth, pagesTop - frameTop + pagesHeight + scale.px(120));
    // Siblings made later are stacked on top, so without this the frame would cover the last row
    // of the tab strip.
    frame->lower();

    // The pages record edits in the history owned by the file commands, so the window's undo and
    // redo act on slot changes.
    pages_ = new InventoryPages(inventory_, fileCommands_.history(), toolkit_.beeper, scale, client);
    pages_->setGeometry(scale.px(225), pagesTop, scale.px(9300), pagesHeight);
    pages_->setTabStrip(tabStrip_);
    pages_->showPage(1);

    client->setFixedSize(scale.px(9690), frame->geometry().bottom() + 1 + scale.px(90));
    setCentralWidget(client);
    setFixedSize(sizeHint());
    // Centring uses size(), so the fixed size has to be set first. The centred position stands
    // when there is no remembered place to restore.
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen()->availableGeometry()));
    // Where the player last left it, when that is on a screen still.
    placement_.restore(*this);
}

// The filter sees an event before the tab strip does, so currentIndex() is what the preceding key
// or button press left. Releases are passed on afterwards, as the strip still needs them. One that
// changed no tab merely shows the current page again.
bool ItemWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tabStrip_) {
        switch (event->type()) {
        case QEvent::KeyRelease: showSelectedPage(); break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) showSelectedPage();
            break;
        case QEvent::Wheel:
            // The wheel would pick a tab without showing its page.
            return true;
        default: break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Tabs count from 0 and pages from 1, so the first tab, index 0, shows page 1.
void ItemWindow::showSelectedPage() { pages_->showPage(tabStrip_->currentIndex() + 1); }

void ItemWindow::enableEditing()
{
    pages_->setEditingEnabled(true);
    menus_.fileSave->setEnabled(true);
}

void ItemWindow::searchForItem()
{
    // The slot whose list or quantity had the focus is the one the found item
    // can go into; a menu leaves the focus where it was.
    SearchTarget target;
    QWidget* focus = QApplication::focusWidget();
    for (int n = 1; focus != nullptr && n <= kSlotCount; ++n) {
        SlotControls* controls = pages_->slot(n);
        // Slots on pages not built yet have no controls and cannot hold the focus.
        if (controls == nullptr || (focus != controls->itemList() && focus != controls->quantityBox())) continue;
        // With editing disabled the target stays at slot 0: the search still opens, but its put
        // button remains disabled.
        if (!controls->itemList()->isEnabled()) break;
        target.slot = n;
        // Setting the index goes through the list's change signal, so the item is recorded as one
        // undoable step, just like a choice by hand. If the slot already shows that item, no
        // signal is sent and no step is added.
        target.put = [controls](int code) { controls->itemList()->setCurrentIndex(code); };
        break;
    }
    // Taken before target is moved into the dialog, which would leave it unusable here. The
    // QPointer turns null if the list is destroyed while the dialog is open, and the check after
    // exec() relies on that.
    QPointer<QWidget> slotList = target.slot > 0 ? pages_->slot(target.slot)->itemList() : nullptr;
    ItemSearchDialog search(toolkit_, this, std::move(target));
    // Back in the slot the item went into.
    if (search.exec() == QDialog::Accepted && slotList != nullptr) slotList->setFocus();
}

}  // namespace quillmoor::items
