#pragma once

#include "savestate/OpenSaveWorkflow.h"
#include "toolkit/Toolkit.h"

class QWidget;

namespace quillmoor::toolkit {

// The workflow's messages, questions and busy pointer through the toolkit.
// A window derives from it and shows the data itself.
class ToolkitWorkflowUi : public savestate::WorkflowUi {
public:
    ToolkitWorkflowUi(Toolkit& toolkit, QWidget* window) : toolkit_(toolkit), window_(window) {}

    void showMessage(const savestate::Message& message) override { toolkit_.messages.show(window_, message); }
    bool askYesNo(const savestate::Message& message) override
    {
        return toolkit_.messages.show(window_, message) == Answer::Yes;
    }
    void setBusy(bool busy) override { toolkit_.pointer.setBusy(window_, busy); }

protected:
    Toolkit& toolkit_;
    QWidget* window_;
};

}  // namespace quillmoor::toolkit
