/*
 * Pins down parseSelection with the bounds 1 to 8: accepted text becomes a sorted list without
 * duplicates, and anything else throws a StateError. The second test also checks the failure kind
 * and the message, since the option name passed in has to come back in it.
 */
#include "state/Selection.h"
#include "state/StateError.h"

#include <gtest/gtest.h>

namespace quillmoor::state {
namespace {

TEST(Selection, AllRangesAndListsInAscendingOrderEachOnce)
{
    // Overlaps merge: "2-4,3,4-5" names 3 and 4 twice and gives 2, 3, 4, 5. A leading zero is
    // allowed, so "08" is 8.
    const std::vector<std::pair<std::string, std::vector<int>>> cases{
        {"all", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"ALL", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"3", {3}},
        {"1-3", {1, 2, 3}},
        {"3,7,8", {3, 7, 8}},
        {"1-3,8", {1, 2, 3, 8}},
        {"8,2-3", {2, 3, 8}},
        {"2-4,3,4-5", {2, 3, 4, 5}},
        {"5-5", {5}},
        {"08", {8}},
    };
    for (const auto& [text, numbers] : cases) {
        EXPECT_EQ(parseSelection(text, 1, 8, "--character"), numbers) << text;
    }
}

TEST(Selection, AnythingElseIsBadUsageNamingTheOption)
{
    // A reversed range such as "5-3" is refused rather than swapped, and "9999999999" does not fit
    // a 32-bit int.
    for (const std::string text : {"", "0", "9", "1-9", "0-3", "5-3", "a", "1,,2", "1,", ",1", "1-", "-3", "1-2-3",
                                   " 1", "1 ", "+1", "9999999999", "all,1"}) {
        try {
            parseSelection(text, 1, 8, "--slot");
            ADD_FAILURE() << "took \"" << text << "\"";
        } catch (const StateError& error) {
            EXPECT_EQ(error.failure(), Failure::BadRequest) << text;
            EXPECT_NE(std::string(error.what()).find("--slot \"" + text + "\""), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace quillmoor::state
