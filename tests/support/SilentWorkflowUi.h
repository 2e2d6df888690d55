#pragma once

#include "savestate/OpenSaveWorkflow.h"

namespace quillmoor::testing {

// A window that shows nothing and answers every question Yes, so that an
// open or a save walks every step: for benchmarks and fuzzing.
class SilentWorkflowUi final : public savestate::WorkflowUi {
public:
    void showMessage(const savestate::Message&) override {}
    bool askYesNo(const savestate::Message&) override { return true; }
    void setBusy(bool) override {}
    void enableEditing() override {}
    void setCaption(const std::string&) override {}
    void refreshView() override {}
};

}  // namespace quillmoor::testing
