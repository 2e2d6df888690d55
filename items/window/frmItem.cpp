/*
 * Builds the item editor's window in code and joins the menus, the open and save workflow and the
 * pages of slots. A menu action calls a method here that hands the work to the workflow, and the
 * workflow answers through WindowUi, which enables editing, sets the caption or has the pages show
 * the record. The pages and the workflow's content are built on the same inventory record. Pages
 * do not follow the tab strip's own signal: an event filter waits for a key or left button release
 * and then shows the current tab's page.
 */
#include "items/window/frmItem.h"

#include "items/window/InventoryPages.h"
#include "items/window/TwipsScale.h"
#include "items/window/frmItemSearch.h"
#include "savestate/Messages.h"
#include "savestate/ProgramNames.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>

namespace quillmoor::items {

// The window is still being built when this runs, with menus_ and pages_ unset, so only the
// reference is kept and nothing is called on it.
frmItem::WindowUi::WindowUi(toolkit::Toolkit& toolkit, frmItem& window)
    : ToolkitWorkflowUi(toolkit, &window), window_(window)
{
}

void frmItem::WindowUi::enableEditing()
{
    window_.pages_->setEditingEnabled(true);
    window_.menus_.fileSave->setEnabled(true);
}

void frmItem::WindowUi::setCaption(const std::string& caption)
{
    window_.setWindowTitle(QString::fromStdString(caption));
}

void frmItem::WindowUi::refreshView() { window_.pages_->showRecord(); }

QString frmItem::programName()
{
    return QString::fromUtf8(savestate::kItemProgramName.data(),
                             static_cast<qsizetype>(savestate::kItemProgramName.size()));
}

// The workflow is handed ui_ and content_, so both are declared before it in the class: members
// are built in that order and destroyed in reverse.
frmItem::frmItem(toolkit::Toolkit& toolkit, QWidget* parent)
    : QMainWindow(parent),
      toolkit_(toolkit),
      ui_(toolkit, *this),
      workflow_({programName().toStdString(), savestate::messages::itemSaveSucceeded()}, ui_, content_)
{
    setObjectName(QStringLiteral("frmItem"));
    setWindowTitle(programName());
    // CustomizeWindowHint drops the default title bar buttons, so just those listed appear; there
    // is no maximise button to go with the fixed size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    menus_ = shell::installEditorMenus(*this, shell::EditorProgram::Item, toolkit);
    connect(menus_.fileOpen, &QAction::triggered, this, &frmItem::fileOpen);
    connect(menus_.fileSave, &QAction::triggered, this, &frmItem::fileSave);
    if (menus_.helpSearchForItem != nullptr) {
        connect(menus_.helpSearchForItem, &QAction::triggered, this, &frmItem::searchForItem);
    }
    buildWindow();
}

frmItem::~frmItem() = default;

void frmItem::buildWindow()
{
    // Measures below are in twips: at 15 to the pixel, px(9495) is 633 pixels, and a larger font
    // raises that.
    const TwipsScale scale(font());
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
    // QRect's bottom() is the last row inside, so the frame starts on the strip's last row;
    // lowering it keeps the strip drawn on top.
    frame->lower();

    pages_ = new InventoryPages(inventory_, toolkit_.beeper, scale, client);
    pages_->setGeometry(scale.px(225), pagesTop, scale.px(9300), pagesHeight);
    pages_->setTabStrip(tabStrip_);
    pages_->showPage(1);

    client->setFixedSize(scale.px(9690), frame->geometry().bottom() + 1 + scale.px(90));
    setCentralWidget(client);
    // The size hint counts the client's fixed size, so this follows setCentralWidget, and centring
    // needs the final size.
    setFixedSize(sizeHint());
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen()->availableGeometry()));
}

// Runs before the strip gets the event. The press has already moved the current tab, so at the
// release its index names the wanted page.
bool frmItem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tabStrip_) {
        switch (event->type()) {
        case QEvent::KeyRelease:
            showSelectedPage();
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) showSelectedPage();
            break;
        case QEvent::Wheel:
            // The wheel would pick a tab without showing its page.
            return true;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmItem::showSelectedPage() { pages_->showPage(tabStrip_->currentIndex() + 1); }

void frmItem::fileOpen()
{
    const QString chosen = toolkit_.openDialog.chooseFile(
        this, {QStringLiteral("Open"), QStringLiteral("ZSNES Save State Files (*.zs)"), QStringLiteral("*.zs*")});
    if (chosen.isEmpty()) return;
    // encodeName gives the name in the encoding QFile uses for file names on the platform.
    workflow_.openSaveState(std::filesystem::path(QFile::encodeName(chosen).toStdString()));
}

void frmItem::fileSave() { workflow_.saveChanges(); }

void frmItem::searchForItem()
{
    frmItemSearch search(toolkit_, this);
    search.exec();
}

}  // namespace quillmoor::items
