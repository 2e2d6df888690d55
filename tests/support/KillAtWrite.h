#pragma once

#include "storage/FaultInjector.h"

namespace quillmoor::testing {

// What a kill does to the program: nothing of the save runs after it.
struct Killed {};

// Kills the program as its k-th write (counted from 0) is about to run.
class KillAtWrite final : public storage::FaultInjector {
public:
    explicit KillAtWrite(int target) : target_(target) {}
    bool shouldFail(const storage::FileStep& step) override
    {
        if (step.operation == storage::FileOperation::Write && seen_++ == target_) throw Killed{};
        return false;
    }
    int writesSeen() const { return seen_; }

private:
    int target_;
    int seen_ = 0;
};

}  // namespace quillmoor::testing
