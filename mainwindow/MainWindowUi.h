#pragma once

#include "toolkit/ToolkitWorkflowUi.h"

namespace quillmoor::mainwindow {

class MainWindow;

// What the open and save workflow asks of the main window.
class MainWindowUi final : public toolkit::ToolkitWorkflowUi {
public:
    MainWindowUi(toolkit::Toolkit& toolkit, MainWindow& window);

    void enableEditing() override;
    void setCaption(const std::string& caption) override;
    void refreshView() override;

private:
    MainWindow& mainWindow_;
};

}  // namespace quillmoor::mainwindow
