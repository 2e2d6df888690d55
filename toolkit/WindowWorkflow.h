#pragma once

#include "savestate/OpenSaveWorkflow.h"
#include "toolkit/Toolkit.h"

#include <QString>

#include <functional>

class QAction;
class QWidget;

namespace quillmoor::toolkit {

// An editor window's File > Open and File > Save: the open and save workflow
// on the window's content, its messages, questions and busy pointer through
// the toolkit, and the window's caption. What the window shows of the data
// it does itself, through the two calls of its view.
class WindowWorkflow final : private savestate::WorkflowUi {
public:
    struct View {
        QString openDialogTitle;              // empty: the system's own title
        std::function<void()> enableEditing;  // the editing controls and File > Save
        std::function<void()> refreshView;    // show the content's values
    };

    WindowWorkflow(Toolkit& toolkit, QWidget& window, savestate::ProgramIdentity program,
                   savestate::SaveStateContent& content, View view);

    // Runs the two commands when their menu entries are chosen.
    void connectMenu(QAction& fileOpen, QAction& fileSave);

    // File > Open: the open dialog, then the workflow on the file chosen.
    void openCommand();
    // File > Save.
    void saveCommand();

    savestate::OpenSaveWorkflow& workflow() { return workflow_; }

private:
    void showMessage(const savestate::Message& message) override;
    bool askYesNo(const savestate::Message& message) override;
    void setBusy(bool busy) override;
    void enableEditing() override;
    void setCaption(const std::string& caption) override;
    void refreshView() override;

    Toolkit& toolkit_;
    QWidget& window_;
    View view_;
    savestate::OpenSaveWorkflow workflow_;
};

}  // namespace quillmoor::toolkit
