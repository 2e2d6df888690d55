#pragma once

#include "items/InventoryContent.h"
#include "items/InventoryRecord.h"
#include "opensave/OpenSaveWorkflow.h"
#include "shell/EditorMenus.h"
#include "toolkit/WindowPlacement.h"
#include "toolkit/WindowWorkflow.h"

#include <QMainWindow>

class QTabBar;

namespace quillmoor::items {

class InventoryPages;

// The item editor's main window: the party's 512 inventory slots on 26 pages
// chosen by a tab strip, with File > Open and File > Save.
class ItemWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit ItemWindow(toolkit::Toolkit& toolkit, QWidget* parent = nullptr, shell::ShellEnvironment environment = {});
    ~ItemWindow() override;

    static QString programName();

    // Tests make file operations fail through the workflow.
    opensave::OpenSaveWorkflow& workflow() { return fileCommands_.workflow(); }
    // File > Open, drops, recent files, the file given at start, unsaved edits.
    toolkit::WindowWorkflow& fileCommands() { return fileCommands_; }
    const shell::EditorMenus& menus() const { return menus_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void showSelectedPage();
    void enableEditing();
    void searchForItem();

    toolkit::Toolkit& toolkit_;
    InventoryRecord inventory_;
    InventoryContent content_{inventory_};
    toolkit::WindowWorkflow fileCommands_;
    shell::EditorMenus menus_;
    toolkit::WindowPlacement placement_{QStringLiteral("item")};
    QTabBar* tabStrip_ = nullptr;
    InventoryPages* pages_ = nullptr;
};

}  // namespace quillmoor::items
