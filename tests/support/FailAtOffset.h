#pragma once

#include "storage/FaultInjector.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace quillmoor::testing {

// Makes every read, or every write, at the given offsets fail, as a bad
// sector would.
class FailAtOffset final : public storage::FaultInjector {
public:
    FailAtOffset(storage::FileOperation operation, std::initializer_list<std::uint32_t> offsets)
        : operation_(operation), offsets_(offsets)
    {
    }
    FailAtOffset(storage::FileOperation operation, std::uint32_t offset) : FailAtOffset(operation, {offset}) {}

    bool shouldFail(const storage::FileStep& step) override
    {
        return step.operation == operation_ &&
               std::find(offsets_.begin(), offsets_.end(), step.offset) != offsets_.end();
    }

private:
    storage::FileOperation operation_;
    std::vector<std::uint32_t> offsets_;
};

}  // namespace quillmoor::testing
