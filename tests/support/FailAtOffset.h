#pragma once

#include "savestate/FaultInjector.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace quillmoor::testing {

// Makes every read, or every write, at the given offsets fail, as a bad
// sector would.
class FailAtOffset final : public savestate::FaultInjector {
public:
    FailAtOffset(savestate::FileOperation operation, std::initializer_list<std::uint32_t> offsets)
        : operation_(operation), offsets_(offsets)
    {
    }
    FailAtOffset(savestate::FileOperation operation, std::uint32_t offset) : FailAtOffset(operation, {offset}) {}

    bool shouldFail(const savestate::FileStep& step) override
    {
        return step.operation == operation_ &&
               std::find(offsets_.begin(), offsets_.end(), step.offset) != offsets_.end();
    }

private:
    savestate::FileOperation operation_;
    std::vector<std::uint32_t> offsets_;
};

}  // namespace quillmoor::testing
