#pragma once

#include <functional>

namespace quillmoor::savestate {

// Thrown when the user answers No to an error question: the operation ends
// where it is, nothing is undone.
struct OperationStopped {};

// Every single step of an open or a save (opening the file, one read, one
// write, one change of a value) goes through here. A failed step asks the
// user whether to go on: Yes skips the step, No stops the operation.
class StepRunner {
public:
    using AskToContinue = std::function<bool()>;

    explicit StepRunner(AskToContinue askToContinue) : askToContinue_(std::move(askToContinue)) {}

    // Returns true for a step that succeeded and false for a failed step the
    // user chose to skip; throws OperationStopped when the user says No.
    bool complete(bool succeeded)
    {
        if (succeeded) return true;
        ++failures_;
        if (!askToContinue_()) throw OperationStopped{};
        return false;
    }

    int failures() const { return failures_; }

private:
    AskToContinue askToContinue_;
    int failures_ = 0;
};

}  // namespace quillmoor::savestate
