#pragma once

#include "savestate/OpenSaveWorkflow.h"

namespace quillmoor::fuzz {

// Answers every question Yes so that each path of an operation is walked.
class AnswerYes final : public WorkflowUi {
public:
    void showMessage(const Message&) override {}
    bool askYesNo(const Message&) override { return true; }
    void setBusy(bool) override {}
    void enableEditing() override {}
    void setCaption(const std::string&) override {}
    void refreshView() override {}
};

}  // namespace quillmoor::fuzz
