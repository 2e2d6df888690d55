#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quillmoor::opensave {

// Thrown when the user answers No to an error question: the operation ends
// where it is, nothing is undone.
struct OperationStopped {};

// What a failed step was about: the value as a player reads it
// ("Character 5, HP") and the system's reason ("No space left on device").
// Either may be empty when nothing more is known.
struct StepFailure {
    std::string what;
    std::string reason;
};

// Every single step of an open or a save (opening the file, one read, one
// write, one change of a value) goes through here. A failed step asks the
// user whether to go on: Yes skips the step, No stops the operation.
class StepRunner {
public:
    using AskToContinue = std::function<bool(const StepFailure&)>;
    // Names the value a byte belongs to, for steps that read or write one.
    using ValueNamer = std::function<std::string(std::uint32_t offset)>;

    explicit StepRunner(AskToContinue askToContinue) : askToContinue_(std::move(askToContinue)) {}
    explicit StepRunner(std::function<bool()> askToContinue)
        : askToContinue_([ask = std::move(askToContinue)](const StepFailure&) { return ask(); })
    {
    }

    void nameValuesWith(ValueNamer namer) { namer_ = std::move(namer); }

    // Returns true for a step that succeeded and false for a failed step the
    // user chose to skip; throws OperationStopped when the user says No.
    bool complete(bool succeeded, StepFailure failure = {})
    {
        if (succeeded) return true;
        ++failures_;
        if (!failure.what.empty() &&
            std::find(failedValues_.begin(), failedValues_.end(), failure.what) == failedValues_.end()) {
            failedValues_.push_back(failure.what);
        }
        if (!askToContinue_(failure)) throw OperationStopped{};
        return false;
    }

    // A step that reads or writes the value holding the byte at `offset`.
    bool completeAt(bool succeeded, std::uint32_t offset, std::string reason)
    {
        if (succeeded) return true;
        std::string what = namer_ ? namer_(offset) : std::string();
        if (what.empty()) what = "the byte at offset " + std::to_string(offset);
        return complete(false, {std::move(what), std::move(reason)});
    }

    int failures() const { return failures_; }
    // The values of the failed steps, each once, in the order they failed.
    const std::vector<std::string>& failedValues() const { return failedValues_; }

private:
    AskToContinue askToContinue_;
    ValueNamer namer_;
    int failures_ = 0;
    std::vector<std::string> failedValues_;
};

}  // namespace quillmoor::opensave
