#pragma once

#include <cstdint>

namespace quillmoor::storage {

enum class FileOperation { Open, Length, Read, Write, Flush, ReadBack };

// One operation on a save-state file, as a fault injector sees it before it
// runs. Offsets and widths are meaningful for reads and writes only.
struct FileStep {
    FileOperation operation;
    std::uint32_t offset = 0;
    int width = 0;
};

// Lets a test make any chosen file operation fail, so that every error path
// of an open or a save can be tried without a broken disk.
class FaultInjector {
public:
    virtual ~FaultInjector() = default;
    virtual bool shouldFail(const FileStep& step) = 0;
};

// Fails the n-th file operation (counted from 0) and no other.
class FailNthOperation final : public FaultInjector {
public:
    explicit FailNthOperation(int n) : target_(n) {}
    bool shouldFail(const FileStep&) override { return count_++ == target_; }
    int operationsSeen() const { return count_; }

private:
    int target_;
    int count_ = 0;
};

// Counts operations without failing any; tells a sweep how many there are.
class CountOperations final : public FaultInjector {
public:
    bool shouldFail(const FileStep&) override
    {
        ++count_;
        return false;
    }
    int operationsSeen() const { return count_; }

private:
    int count_ = 0;
};

}  // namespace quillmoor::storage
