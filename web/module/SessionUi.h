#pragma once

#include "savestate/Message.h"
#include "savestate/OpenSaveWorkflow.h"

#include <cstddef>
#include <string>
#include <vector>

namespace quillmoor::web {

// The workflow's window side for a page that cannot stop in the middle of a
// call to ask: every message is kept for the page to show afterwards, and a
// question takes the next of the answers the page gave beforehand. A question
// beyond them is answered No, which ends the open or save before it writes,
// and is kept too: the page asks the player and runs the save again with
// one answer more.
class SessionUi final : public savestate::WorkflowUi {
public:
    void start(std::vector<bool> answers);

    void showMessage(const savestate::Message& message) override { messages_.push_back(message); }
    bool askYesNo(const savestate::Message& message) override;
    void setBusy(bool) override {}
    void enableEditing() override {}
    void setCaption(const std::string& caption) override { caption_ = caption; }
    void refreshView() override {}

    const std::vector<savestate::Message>& messages() const { return messages_; }
    const std::vector<savestate::Message>& questions() const { return questions_; }
    // Whether a question went past the answers given.
    bool unanswered() const { return unanswered_; }
    const std::string& caption() const { return caption_; }

private:
    std::vector<bool> answers_;
    std::size_t nextAnswer_ = 0;
    std::vector<savestate::Message> messages_;
    std::vector<savestate::Message> questions_;
    bool unanswered_ = false;
    std::string caption_;
};

}  // namespace quillmoor::web
