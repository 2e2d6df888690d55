#include "web/module/SessionUi.h"

#include <utility>

namespace quillmoor::web {

void SessionUi::start(std::vector<bool> answers)
{
    answers_ = std::move(answers);
    nextAnswer_ = 0;
    messages_.clear();
    questions_.clear();
    unanswered_ = false;
}

bool SessionUi::askYesNo(const savestate::Message& message)
{
    questions_.push_back(message);
    if (nextAnswer_ < answers_.size()) return answers_[nextAnswer_++];
    unanswered_ = true;
    return false;
}

}  // namespace quillmoor::web
