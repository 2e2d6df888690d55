#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quillmoor::state {

// One value's part in an undoable step: the value as it was before the step
// and as the step left it, whole, so that undo puts back exactly what was
// there (what a save writes from included), not merely what was shown.
class ValueChange {
public:
    virtual ~ValueChange() = default;
    virtual const void* target() const = 0;
    virtual void putBefore() = 0;
    virtual void putAfter() = 0;
    // The value as it is now becomes the step's result (typing goes on).
    virtual void takeAfter() = 0;
    // Whether the step leaves the value showing as it did before.
    virtual bool changesNothing() const = 0;
    // Whether the value differs from what the file holds since the last
    // open or completed save.
    virtual void setUnsaved(bool unsaved) = 0;
};

// Whether two states of a value show the same to the player, whatever their
// flags say about what a save would write.
template <typename Value>
bool showsSame(const Value& a, const Value& b)
{
    if constexpr (requires { a.shown == b.shown; }) {
        return a.shown == b.shown;
    } else if constexpr (requires { a.shownValues() == b.shownValues(); }) {
        return a.shownValues() == b.shownValues();
    } else {
        return a == b;
    }
}

// Any record value with an `unsaved` flag and ==: a field of a character, a
// party value, an inventory slot.
template <typename Value>
class SnapshotChange final : public ValueChange {
public:
    SnapshotChange(Value& value, Value before) : value_(value), before_(std::move(before)), after_(value) {}

    const void* target() const override { return &value_; }
    void putBefore() override { value_ = before_; }
    void putAfter() override { value_ = after_; }
    void takeAfter() override { after_ = value_; }
    bool changesNothing() const override { return showsSame(before_, after_); }
    void setUnsaved(bool unsaved) override { value_.unsaved = unsaved; }

private:
    Value& value_;
    Value before_;
    Value after_;
};

// How a change joins the steps. A list choice or a check box is a step of
// its own; typing into a field goes on adding to one step until the history
// is sealed (the field loses the focus, the window saves, undoes or redoes).
enum class StepKind { Whole, Typing };

// The undo history of one window over its record. Every change a player makes
// goes through change(): it runs the record's own set… method and keeps what
// that changed, so undo and redo replay steps through one path. The history
// knows which step matches the file (the last open or completed save) and
// keeps the records' unsaved flags in step with it.
class EditHistory {
public:
    EditHistory() = default;
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    // Runs `edit` (a set… call on `value`) and keeps its effect as a step, or
    // as part of the open one. Nothing is kept when nothing changed, nor while
    // the history is paused.
    template <typename Value, typename Edit>
    void change(Value& value, Edit&& edit, StepKind kind = StepKind::Whole)
    {
        if (paused_ > 0) {
            std::forward<Edit>(edit)();
            return;
        }
        Value before = value;
        std::forward<Edit>(edit)();
        if (before == value) return;
        keep(std::make_unique<SnapshotChange<Value>>(value, std::move(before)), kind);
    }

    // Changes between begin and end make one step (Check All's 32 boxes).
    void beginGroup();
    void endGroup();
    // Closes the step typing adds to.
    void seal();

    bool canUndo() const { return index_ > 0; }
    bool canRedo() const { return index_ < steps_.size(); }
    // Each returns whether it changed anything. Both seal first.
    bool undo();
    bool redo();

    // A new history, matching the file: an open or a reload.
    void clear();
    // A completed save: the values as they are now are what the file holds.
    void markSaved();
    bool atSavedState() const { return saved_ == index_; }
    std::size_t undoSteps() const { return index_; }

    // While paused (a window showing its record again), changes run but are
    // not kept: they are the view catching up, not the player.
    class Pause {
    public:
        explicit Pause(EditHistory& history) : history_(history) { ++history_.paused_; }
        ~Pause() { --history_.paused_; }
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        EditHistory& history_;
    };
    bool paused() const { return paused_ > 0; }

    // Called after every change of what undo and redo can do.
    void setOnChanged(std::function<void()> onChanged) { onChanged_ = std::move(onChanged); }

private:
    struct Step {
        std::vector<std::unique_ptr<ValueChange>> changes;
        const void* typingTarget = nullptr;  // the value typing adds to while open
        bool open = false;
    };

    void keep(std::unique_ptr<ValueChange> change, StepKind kind);
    void startStep(bool open, const void* typingTarget);
    void settleUnsavedFlags(const Step& moved);
    void notify();

    std::vector<Step> steps_;
    std::size_t index_ = 0;                // steps done; steps_[index_..] can be redone
    std::optional<std::size_t> saved_{0};  // the step count that matches the file; none once unreachable
    int groupDepth_ = 0;
    int paused_ = 0;
    std::function<void()> onChanged_;
};

}  // namespace quillmoor::state
