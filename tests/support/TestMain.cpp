// GoogleTest main for the tests without windows: a home and data folder of
// the run's own, emptied before each test.
#include "tests/support/PrivateHome.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    quillmoor::testing::PrivateHome home;
    ::testing::InitGoogleTest(&argc, argv);
    quillmoor::testing::emptyBeforeEachTest(home);
    return RUN_ALL_TESTS();
}
