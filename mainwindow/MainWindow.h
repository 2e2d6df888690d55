#pragma once

#include "character/PartyContent.h"
#include "character/PartyRecord.h"
#include "mainwindow/CharacterPage.h"
#include "opensave/OpenSaveWorkflow.h"
#include "shell/EditorMenus.h"
#include "toolkit/Toolkit.h"
#include "toolkit/WindowPlacement.h"
#include "toolkit/WindowWorkflow.h"

#include <QMainWindow>

#include <array>
#include <memory>

class QStackedWidget;

namespace quillmoor::mainwindow {

class CharacterTabStrip;
class EtcFrame;

// The main editor's window: eight character pages behind a tab strip and the
// frame "Etc.", a thin view over a party record. File > Open and File > Save
// run the open and save workflow on that record.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    // Without a party record the window keeps one of its own.
    explicit MainWindow(toolkit::Toolkit& toolkit, character::PartyRecord* party = nullptr, QWidget* parent = nullptr,
                        shell::ShellEnvironment environment = {});
    ~MainWindow() override;

    // Puts the party record into the controls; their rules run on what changes.
    void refreshView();
    // After the first open that passes the checks: every editing control and
    // File > Save, for the rest of the run.
    void enableEditing();

    // Builds every page not shown so far, as its first showing would; the
    // visible page stays. The window itself builds a page when it is first shown.
    void buildEveryPage();

    opensave::OpenSaveWorkflow& workflow() { return fileCommands_.workflow(); }
    // File > Open, drops, recent files, the file given at start, unsaved edits.
    toolkit::WindowWorkflow& fileCommands() { return fileCommands_; }
    const character::PartyRecord& party() const { return party_; }
    const shell::EditorMenus& menus() const { return menus_; }

private:
    void showPageOfTab(int tabNumber);
    void restorePlacement();
    void buildPage(CharacterPage& page);

    toolkit::Toolkit& toolkit_;
    std::unique_ptr<character::PartyRecord> ownParty_;
    character::PartyRecord& party_;
    character::PartyContent content_;
    toolkit::WindowWorkflow fileCommands_;
    shell::EditorMenus menus_;
    toolkit::WindowPlacement placement_{QStringLiteral("main")};
    std::unique_ptr<PageMeasures> measures_;
    CharacterTabStrip* tabStrip_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    std::array<CharacterPage*, character::kCharacterCount> characterPages_{};
    EtcFrame* etc_ = nullptr;
};

}  // namespace quillmoor::mainwindow
