/*
 * Assembles the editor around one party record: menus, tab strip, a stack with one page per
 * character, and the side frame. The file commands call back into the window to enable editing and
 * refresh the view, and they own the edit history that the pages and the frame share. A released
 * tab leads to showPageOfTab, which has the page's controls made on first showing and then brings
 * the page to the front.
 */
#include "mainwindow/MainWindow.h"

#include "character/CharacterFields.h"
#include "character/NameCodec.h"
#include "mainwindow/CharacterTabStrip.h"
#include "mainwindow/EtcFrame.h"
#include "opensave/Messages.h"
#include "opensave/ProgramNames.h"
#include "shell/BackupsDialog.h"
#include "toolkit/TwipScale.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <utility>

namespace quillmoor::mainwindow {

namespace {

opensave::Message formLoadFailed()
{
    return {"An error has occured when trying to load the form.", "Error", opensave::MessageIcon::Error,
            opensave::MessageButtons::Ok};
}

// The name table is built once, for the whole run, when the window loads.
bool buildNameTable()
{
    try {
        character::nameCharacters();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

// Relies on the members' declaration order: ownParty_ comes before party_, so the reference binds
// to a record that already exists, and content_ and fileCommands_ build on it. A record passed in
// stays the caller's and must outlive the window. The callbacks given to fileCommands_ use pages
// and menus that the body has yet to create, so they must not run before it is done.
MainWindow::MainWindow(toolkit::Toolkit& toolkit, character::PartyRecord* party, QWidget* parent,
                       shell::ShellEnvironment environment)
    : QMainWindow(parent),
      toolkit_(toolkit),
      ownParty_(party == nullptr ? std::make_unique<character::PartyRecord>() : nullptr),
      party_(party == nullptr ? *ownParty_ : *party),
      content_(party_),
      fileCommands_(
          toolkit, *this,
          opensave::ProgramIdentity{std::string(opensave::kMainProgramName), opensave::messages::mainSaveSucceeded()},
          content_,
          {QString(), [this] { enableEditing(); }, [this] { refreshView(); }, [this] { return party_.anyChanged(); }})
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Main"));
    // Made before the pages, which all keep a reference to this one object.
    measures_ = std::make_unique<PageMeasures>(toolkit::TwipScale(fontMetrics()));
    const toolkit::TwipScale& scale = measures_->scale;

    environment.mayEnd = [this] { return fileCommands_.settleUnsavedEdits(); };
    environment.currentFile = [this] { return fileCommands_.currentFile(); };
    // The strip does not exist yet; the pointer is read only when this runs. The three callbacks
    // have to be set before environment is moved into the menus.
    environment.remember = [this] { placement_.remember(*this, tabStrip_->currentIndex() + 1); };
    menus_ = shell::installEditorMenus(*this, shell::EditorProgram::Main, toolkit_, std::move(environment));
    fileCommands_.connectMenu(*menus_.fileOpen, *menus_.fileSave, *menus_.fileOpenRecent);
    fileCommands_.connectReload(*menus_.fileReload);
    fileCommands_.connectSaveAs(*menus_.fileSaveAs);
    fileCommands_.connectRunningGame(*menus_.fileOpenRunningGame);
    fileCommands_.connectBackups(*menus_.fileBackups, [this] {
        shell::openBackupsDialog(*this, toolkit_, fileCommands_, state::ShownValues::Party);
    });
    fileCommands_.connectEditMenu(*menus_.editUndo, *menus_.editRedo);
    // Runs after the save command: a completed save wrote the lowered values,
    // so the file now holds what they show.
    connect(menus_.fileSave, &QAction::triggered, this, [this] {
        for (CharacterPage* page : characterPages_) page->updateStoredValueNotes();
    });

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    auto* tabArea = new QVBoxLayout;
    tabArea->setSpacing(0);
    row->addLayout(tabArea);

    tabStrip_ = new CharacterTabStrip(central);
    tabArea->addWidget(tabStrip_);
    auto* pageFrame = new QFrame(central);
    pageFrame->setFrameShape(QFrame::StyledPanel);
    auto* pageFrameLayout = new QVBoxLayout(pageFrame);
    pages_ = new QStackedWidget(pageFrame);
    pageFrameLayout->addWidget(pages_);
    tabArea->addWidget(pageFrame);
    for (int c = 0; c < character::kCharacterCount; ++c) {
        auto* page = new CharacterPage(c, party_.characters[static_cast<std::size_t>(c)], fileCommands_.history(),
                                       toolkit_.beeper, *measures_, pages_);
        // Added in character order, so a page's index in the stack equals its index in
        // characterPages_, as showPageOfTab expects.
        pages_->addWidget(page);
        characterPages_[static_cast<std::size_t>(c)] = page;
    }

    auto* side = new QVBoxLayout;
    side->setContentsMargins(0, scale.px(360), 0, 0);
    etc_ = new EtcFrame(party_, fileCommands_.history(), toolkit_.beeper, scale, central);
    etc_->setMinimumWidth(std::max(scale.px(1095), etc_->minimumSizeHint().width()));
    side->addWidget(etc_);
    side->addStretch();
    row->addLayout(side);
    setCentralWidget(central);

    connect(tabStrip_, &CharacterTabStrip::released, this, &MainWindow::showPageOfTab);
    restorePlacement();
    // Restoring the tab only selects it and emits no released signal, so the first page has to be
    // shown by hand.
    showPageOfTab(tabStrip_->currentIndex() + 1);

    // A failure is reported once the window is assembled, and construction still completes.
    if (!buildNameTable()) toolkit_.messages.show(this, formLoadFailed());
}

MainWindow::~MainWindow() = default;

// Where the window was and which character it showed when the program last
// ended.
void MainWindow::restorePlacement()
{
    placement_.restore(*this);
    // Stored tab numbers count from 1: a 3 selects index 2. A missing or out-of-range number
    // leaves the selection as it is.
    if (const auto tab = placement_.page(); tab && *tab >= 1 && *tab <= character::kCharacterCount) {
        tabStrip_->setCurrentIndex(*tab - 1);
    }
}

void MainWindow::showPageOfTab(int tabNumber)
{
    const int shown = character::characterIndexOfTab(tabNumber);
    buildPage(*characterPages_[static_cast<std::size_t>(shown)]);
    // Disabling a page disables the controls in it, but Qt remembers which of them were disabled
    // on their own account, so enabling the page later does not unlock those.
    for (int c = 0; c < character::kCharacterCount; ++c)
        characterPages_[static_cast<std::size_t>(c)]->setEnabled(c == shown);
    pages_->setCurrentIndex(shown);
}

void MainWindow::buildPage(CharacterPage& page)
{
    if (page.isBuilt()) return;
    page.build();
    // Made after the frame "Etc.", the page's controls come after it in the
    // focus chain; Tab must still go from the page's last control to Fol.
    etc_->followInTabOrder(page.lastTabStop());
}

void MainWindow::buildEveryPage()
{
    // Goes through buildPage, not build(), so that the frame's fields are also placed in the Tab
    // order after each new page.
    for (CharacterPage* page : characterPages_) buildPage(*page);
}

void MainWindow::refreshView()
{
    for (CharacterPage* page : characterPages_) page->showRecord();
    etc_->showRecord();
}

void MainWindow::enableEditing()
{
    // Pages without controls get the call too, because build() later shows the editing state they
    // were given.
    for (CharacterPage* page : characterPages_) page->enableEditing();
    etc_->enableEditing();
    menus_.fileSave->setEnabled(true);
}

}  // namespace quillmoor::mainwindow
