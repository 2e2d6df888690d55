#pragma once

#include "items/InventoryContent.h"
#include "items/InventoryRecord.h"
#include "savestate/OpenSaveWorkflow.h"
#include "shell/EditorMenus.h"
#include "toolkit/ToolkitWorkflowUi.h"

#include <QMainWindow>

class QTabBar;

namespace quillmoor::items {

class InventoryPages;

// The item editor's main window: the party's 512 inventory slots on 26 pages
// chosen by a tab strip, with File > Open and File > Save.
class frmItem final : public QMainWindow {
    Q_OBJECT
public:
    explicit frmItem(toolkit::Toolkit& toolkit, QWidget* parent = nullptr);
    ~frmItem() override;

    static QString programName();

    // Tests make file operations fail through the workflow.
    savestate::OpenSaveWorkflow& workflow() { return workflow_; }
    const shell::EditorMenus& menus() const { return menus_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class WindowUi final : public toolkit::ToolkitWorkflowUi {
    public:
        WindowUi(toolkit::Toolkit& toolkit, frmItem& window);
        void enableEditing() override;
        void setCaption(const std::string& caption) override;
        void refreshView() override;

    private:
        frmItem& window_;
    };

    void buildWindow();
    void showSelectedPage();
    void fileOpen();
    void fileSave();
    void searchForItem();

    toolkit::Toolkit& toolkit_;
    InventoryRecord inventory_;
    InventoryContent content_{inventory_};
    WindowUi ui_;
    savestate::OpenSaveWorkflow workflow_;
    shell::EditorMenus menus_;
    QTabBar* tabStrip_ = nullptr;
    InventoryPages* pages_ = nullptr;
};

}  // namespace quillmoor::items
