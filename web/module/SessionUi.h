#pragma once

#include "opensave/Message.h"
#include "opensave/OpenSaveWorkflow.h"

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace quillmoor::web {

// An answer the page gave: Yes or No to a question, or one of the four ways
// out of the changed-file question. Yes to the changed-file question is
// Overwrite, as in the windows; a way out given to a Yes/No question is No.
using Answer = std::variant<bool, opensave::ChangedFileChoice>;

// The workflow's window side for a page that cannot stop in the middle of a
// call to ask: every message is kept for the page to show afterwards, and a
// question takes the next of the answers the page gave beforehand. A question
// beyond them is answered No (or Cancel), which ends the open or save before
// it writes, and is kept too: the page asks the player and runs the save
// again with one answer more.
class SessionUi final : public opensave::FrontEnd {
public:
    void start(std::vector<Answer> answers);

    void showMessage(const opensave::Message& message) override { messages_.push_back(message); }
    bool askYesNo(const opensave::Message& message) override;
    opensave::ChangedFileChoice askChangedFile(const opensave::ChangedFile& changed) override;
    void setBusy(bool) override {}
    void enableEditing() override {}
    void setCaption(const std::string& caption) override { caption_ = caption; }
    void refreshView() override {}

    const std::vector<opensave::Message>& messages() const { return messages_; }
    const std::vector<opensave::Message>& questions() const { return questions_; }
    // Whether a question went past the answers given.
    bool unanswered() const { return unanswered_; }
    // Whether the changed-file question was answered Reload.
    bool reloadChosen() const { return reloadChosen_; }
    const std::string& caption() const { return caption_; }

private:
    // The answer to the question just kept; nothing when none was given.
    const Answer* next();

    std::vector<Answer> answers_;
    std::size_t nextAnswer_ = 0;
    std::vector<opensave::Message> messages_;
    std::vector<opensave::Message> questions_;
    bool unanswered_ = false;
    bool reloadChosen_ = false;
    std::string caption_;
};

}  // namespace quillmoor::web
