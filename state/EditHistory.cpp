#include "state/EditHistory.h"

namespace quillmoor::state {

void EditHistory::beginGroup()
{
    if (groupDepth_++ == 0) seal();
}

void EditHistory::endGroup()
{
    if (groupDepth_ == 0 || --groupDepth_ > 0) return;
    seal();
}

void EditHistory::seal()
{
    if (index_ == 0 || !steps_[index_ - 1].open) return;
    steps_[index_ - 1].open = false;
    notify();
}

void EditHistory::startStep(bool open, const void* typingTarget)
{
    seal();
    steps_.resize(index_);  // a new step ends what could be redone
    if (saved_ && *saved_ > index_) saved_.reset();
    steps_.push_back(Step{{}, typingTarget, open});
    ++index_;
}

void EditHistory::keep(std::unique_ptr<ValueChange> change, StepKind kind)
{
    Step* top = index_ > 0 ? &steps_[index_ - 1] : nullptr;
    if (groupDepth_ > 0) {
        if (top == nullptr || !top->open || top->typingTarget != nullptr) {
            startStep(true, nullptr);
            top = &steps_[index_ - 1];
        }
        top->changes.push_back(std::move(change));
    } else if (kind == StepKind::Typing && top != nullptr && top->open && top->typingTarget == change->target()) {
        // Typing on in the same field: the step keeps its first value and
        // takes the latest. Typed back to what it showed, it is no step, and
        // the value is put back whole, as a save would have found it.
        ValueChange& kept = *top->changes.front();
        kept.takeAfter();
        if (kept.changesNothing()) {
            kept.putBefore();
            steps_.pop_back();
            --index_;
        }
    } else {
        startStep(kind == StepKind::Typing, kind == StepKind::Typing ? change->target() : nullptr);
        steps_[index_ - 1].changes.push_back(std::move(change));
    }
    notify();
}

bool EditHistory::undo()
{
    seal();
    if (!canUndo()) return false;
    const Step& step = steps_[--index_];
    for (auto change = step.changes.rbegin(); change != step.changes.rend(); ++change) (*change)->putBefore();
    settleUnsavedFlags(step);
    notify();
    return true;
}

bool EditHistory::redo()
{
    seal();
    if (!canRedo()) return false;
    const Step& step = steps_[index_++];
    for (const auto& change : step.changes) change->putAfter();
    settleUnsavedFlags(step);
    notify();
    return true;
}

// Back at the step that matches the file, every value the history touched is
// as the file holds it; anywhere else the values just put back differ from it.
void EditHistory::settleUnsavedFlags(const Step& moved)
{
    if (atSavedState()) {
        for (const Step& step : steps_) {
            for (const auto& change : step.changes) change->setUnsaved(false);
        }
        return;
    }
    for (const auto& change : moved.changes) change->setUnsaved(true);
}

void EditHistory::clear()
{
    steps_.clear();
    index_ = 0;
    saved_ = 0;
    groupDepth_ = 0;
    notify();
}

void EditHistory::markSaved()
{
    seal();
    saved_ = index_;
    notify();
}

void EditHistory::notify()
{
    if (onChanged_) onChanged_();
}

}  // namespace quillmoor::state
