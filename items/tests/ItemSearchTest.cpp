/*
 * Tests the label search on a small text made for its edge cases, and then on the real catalogue.
 * The press sequences check what repeated searching shows, which depends on state carried from one
 * press to the next, while the direct tests of find and lineOf check positions and the selection.
 * The remaining tests cover the wording for an item's place and the three dialog messages.
 */
#include "items/ItemSearch.h"

#include "catalogue/ItemCatalogue.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace quillmoor::items {

// GoogleTest finds this through the namespace of SearchResult, so it has to stay outside the
// unnamed namespace below.
void PrintTo(const SearchResult& result, std::ostream* out)
{
    switch (result.outcome) {
    case SearchOutcome::Shown: *out << "shown line " << result.line; break;
    case SearchOutcome::NotFound: *out << "not found"; break;
    case SearchOutcome::NoMore: *out << "no more"; break;
    }
}

namespace {

// Labels laid out to reach each odd corner of a repeated search.
const std::string kLabels =
    "00 - [Nothing]\n"             // text at position 0
    "01 - Red Potion (Food)\n"     // "red" twice in the text, "potion" three labels
    "02 - Potion Potion (Food)\n"  // twice in one label
    "03 - Blue Potion (Food)\n"
    "04 - Lone Star (Misc.)\n"          // once in the whole text
    "05 - Red Dodo (Food)\n"            // "do" right after "do"
    "06 - Fang Fang Fang (Knuckle)\n";  // three times in one label

const SearchResult shown0{SearchOutcome::Shown, 0};
const SearchResult shown1{SearchOutcome::Shown, 1};
const SearchResult shown2{SearchOutcome::Shown, 2};
const SearchResult shown3{SearchOutcome::Shown, 3};
const SearchResult shown4{SearchOutcome::Shown, 4};
const SearchResult shown5{SearchOutcome::Shown, 5};
const SearchResult shown6{SearchOutcome::Shown, 6};
// The line keeps its default of -1, and equality compares both fields, so a warning that also
// reported a line would fail.
const SearchResult notFound{SearchOutcome::NotFound};
const SearchResult noMore{SearchOutcome::NoMore};

struct Press {
    std::string typed;
    SearchResult expected;
};

// A run of presses on one search object, where each expected result builds on the presses before
// it. The name becomes part of the GoogleTest name, so it must be unique and use only letters and
// digits.
struct Sequence {
    const char* name;
    std::vector<Press> presses;
};

void PrintTo(const Sequence& sequence, std::ostream* out) { *out << sequence.name; }

class SearchSequences : public ::testing::TestWithParam<Sequence> {};

TEST_P(SearchSequences, EachEnterShowsALabelOrWarns)
{
    // Built once for the whole sequence, since the remembered text, line and selection are what is
    // being tested.
    ItemSearch search(kLabels);
    int press = 0;
    for (const auto& [typed, expected] : GetParam().presses) {
        EXPECT_EQ(search.press(typed), expected) << "press " << ++press << " with \"" << typed << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(
    ItemSearch, SearchSequences,
    ::testing::Values(
        // Lower case finds capitals; the next press skips the label's second
        // occurrence; the end warns, and the press after starts from position 1.
        Sequence{"WalksLabelsSkippingARepeatInOneLabel",
                 {{"potion", shown1}, {"potion", shown2}, {"potion", shown3}, {"potion", noMore}, {"potion", shown1}}},
        Sequence{"ALabelHoldingTheTextThreeTimesShowsTwiceInARow",
                 {{"fang", shown6}, {"fang", shown6}, {"fang", noMore}}},
        Sequence{"ChangingOnlyLetterCaseStartsANewSearch",
                 {{"blue", shown3}, {"blue", noMore}, {"Blue", shown3}, {"BLUE", shown3}}},
        // The failed new search reset the selection but kept the remembered
        // text, so the old text goes on from position 1, not from line 5.
        Sequence{"AFailedNewSearchKeepsThePreviousText",
                 {{"red", shown1}, {"red", shown5}, {"zzz", notFound}, {"red", shown1}}},
        Sequence{"TextOnlyAtPositionZeroIsNeverFoundAgain",
                 {{"00 - [", shown0}, {"00 - [", noMore}, {"00 - [", noMore}, {"00 - [", noMore}}},
        // Found; nothing after it; the search from position 1 lands on the
        // label shown last; nothing after it; found again.
        Sequence{"OneLabelOnceCyclesThroughBothWarnings",
                 {{"lone", shown4},
                  {"lone", noMore},
                  {"lone", noMore},
                  {"lone", noMore},
                  {"lone", shown4},
                  {"lone", noMore}}},
        // The second "do" begins right where the first ends and is passed over.
        Sequence{"AnOccurrenceRightAfterTheSelectionIsSkipped",
                 {{"do", shown5}, {"do", noMore}, {"do", noMore}, {"do", noMore}, {"do", shown5}}},
        Sequence{"EmptyTextFindsNothing", {{"", noMore}, {"lone", shown4}, {"", notFound}, {"lone", noMore}}}),
    [](const auto& info) { return std::string(info.param.name); });

// 255 and 256 lie on either side of the section border; -1 and 512 are the nearest codes outside
// the catalogue and give empty text.
TEST(ItemPlace, NamesTheCodeAndItsSectionAtTheSectionsEdges)
{
    const std::pair<int, std::string> cases[] = {
        {0, "Item code 0, in the first section"},
        {255, "Item code 255, in the first section"},
        {256, "Item code 256, in the second section"},
        {511, "Item code 511, in the second section"},
        {-1, ""},
        {512, ""},
    };
    for (const auto& [code, words] : cases) EXPECT_EQ(describeItemPlace(code), words) << code;
}

TEST(ItemSearchFind, IgnoresCaseSelectsTheMatchAndLeavesTheSelectionWhenNothingIsFound)
{
    ItemSearch search(kLabels);
    const long red = search.find("RED POTION");
    EXPECT_EQ(red, static_cast<long>(kLabels.find("Red Potion")));
    EXPECT_EQ(search.selectionStart(), static_cast<std::size_t>(red));
    EXPECT_EQ(search.selectionLength(), 10u);

    // Starting one past the first match leaves "Red Dodo" as the next place where "red" occurs.
    EXPECT_EQ(search.find("red", static_cast<std::size_t>(red) + 1), static_cast<long>(kLabels.find("Red Dodo")));
    // The text ends in a single line break, so this pattern matches up to the end and would need
    // one character more.
    EXPECT_EQ(search.find("knuckle)\n\n"), -1) << "an occurrence must end inside the text";
    EXPECT_EQ(search.find("red", kLabels.size()), -1);
    // The two failed searches above must not have moved the selection from the last match, the
    // three letters of "Red".
    EXPECT_EQ(search.selectionStart(), kLabels.find("Red Dodo"));
    EXPECT_EQ(search.selectionLength(), 3u);
}

TEST(ItemSearchFind, LineOfAPositionCountsTheLineBreaksBeforeIt)
{
    const ItemSearch search(kLabels);
    const std::size_t secondLine = kLabels.find('\n') + 1;
    EXPECT_EQ(search.lineOf(0), 0);
    EXPECT_EQ(search.lineOf(secondLine - 1), 0) << "a line break belongs to the line it ends";
    EXPECT_EQ(search.lineOf(secondLine), 1);
    // The last character is the line break that ends label 6, and it is not counted for its own
    // position, so the result is 6 and not 7.
    EXPECT_EQ(search.lineOf(kLabels.size() - 1), 6);
}

// Uses the real catalogue text and checks that line numbers agree with item codes at both ends and
// across the section border. A new search object for each code makes each press a new search.
TEST(ItemSearchCatalogue, AWholeLabelTypedInAnyCaseShowsItsItemCode)
{
    for (const int code : {0, 12, 255, 256, 300, 511}) {
        std::string lower = catalogue::itemLabel(code);
        // std::tolower is defined only for unsigned char values and EOF, so a negative char has to
        // be converted first.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        ItemSearch search;
        EXPECT_EQ(search.press(lower), (SearchResult{SearchOutcome::Shown, code})) << lower;
    }
}

// The wording is written out here instead of being taken from the code, so changing a message,
// title, icon or button set means changing it in both places.
TEST(ItemSearchMessages, WarningsAndErrorReadAsTheUserSeesThem)
{
    EXPECT_EQ(searchNotFoundMessage(),
              (opensave::Message{"The specified word(s) to be searched could not be found.", "Search Failed",
                                 opensave::MessageIcon::Warning, opensave::MessageButtons::Ok}));
    EXPECT_EQ(searchNoMoreMessage(),
              (opensave::Message{"There are no more word(s) that was specified to be found.", "Search Failed",
                                 opensave::MessageIcon::Warning, opensave::MessageButtons::Ok}));
    EXPECT_EQ(searchErrorMessage(), (opensave::Message{"An error has occured while trying to search.", "Error",
                                                       opensave::MessageIcon::Error, opensave::MessageButtons::Ok}));
}

}  // namespace
}  // namespace quillmoor::items
