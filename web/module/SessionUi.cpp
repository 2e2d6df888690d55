/*
 * Feeds the answers given beforehand to the questions the workflow asks, in order. Each question
 * is recorded before its answer is looked up, so an unanswered one ends up last in the list. The
 * caption survives a restart; the other state is reset.
 */
#include "web/module/SessionUi.h"

#include <utility>

namespace quillmoor::web {

void SessionUi::start(std::vector<Answer> answers)
{
    answers_ = std::move(answers);
    nextAnswer_ = 0;
    messages_.clear();
    questions_.clear();
    unanswered_ = false;
    reloadChosen_ = false;
}

const Answer* SessionUi::next()
{
    // The pointer leads into answers_, so it holds only until start() replaces that list.
    if (nextAnswer_ < answers_.size()) return &answers_[nextAnswer_++];
    unanswered_ = true;
    return nullptr;
}

bool SessionUi::askYesNo(const opensave::Message& message)
{
    questions_.push_back(message);
    const Answer* answer = next();
    const bool* yes = answer != nullptr ? std::get_if<bool>(answer) : nullptr;
    return yes != nullptr && *yes;
}

opensave::ChangedFileChoice SessionUi::askChangedFile(const opensave::ChangedFile& changed)
{
    questions_.push_back(opensave::changedFileQuestion(changed));
    const Answer* answer = next();
    if (answer == nullptr) return opensave::ChangedFileChoice::Cancel;
    if (const bool* yes = std::get_if<bool>(answer)) {
        return *yes ? opensave::ChangedFileChoice::Overwrite : opensave::ChangedFileChoice::Cancel;
    }
    // The bool alternative was ruled out above, so this std::get cannot throw for a valid variant.
    const auto choice = std::get<opensave::ChangedFileChoice>(*answer);
    // Reload writes nothing: the page opens the file as it is now afterwards.
    if (choice == opensave::ChangedFileChoice::Reload) reloadChosen_ = true;
    return choice;
}

}  // namespace quillmoor::web
