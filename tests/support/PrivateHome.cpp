/*
 * Registers a GoogleTest listener that empties the given home as each test starts.
 */
#include "tests/support/PrivateHome.h"

#include <gtest/gtest.h>

namespace quillmoor::testing {

namespace {

class EmptyHomeBeforeEachTest final : public ::testing::EmptyTestEventListener {
public:
    explicit EmptyHomeBeforeEachTest(PrivateHome& home) : home_(home) {}
    void OnTestStart(const ::testing::TestInfo&) override { home_.empty(); }

private:
    // Not owned, so the home must outlive the test run.
    PrivateHome& home_;
};

}  // namespace

// GoogleTest's listener list takes ownership of the new object and deletes it.
void emptyBeforeEachTest(PrivateHome& home)
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new EmptyHomeBeforeEachTest(home));
}

}  // namespace quillmoor::testing
