/*
 * Checks the item catalogue against expectations kept here as tables of code ranges. The ranges
 * are expanded into one expected word per item code, and the main test compares that word with the
 * catalogue's category and with what a small parser reads from the label text. The three labels
 * that break the usual pattern are listed with their full text and tested separately. Other tests
 * cover counts, allowed characters, repeated names, the joined search text and the sharing of one
 * label array. The tables are constant, so the tests can run in any order.
 */
#include "catalogue/ItemCatalogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::catalogue {
namespace {

// Both ends are inclusive, so a single code is written with first equal to last.
struct CodeRange {
    int first;
    int last;
};

// The count is stated apart from the ranges and is compared with the catalogue's own tally, not
// with the ranges. A change to a category therefore has to be made in both places. For example,
// Ability Support has 0x001 to 0x02A (42 codes) plus 0x1EC, giving 43.
struct CategoryCodes {
    std::string_view word;
    std::vector<CodeRange> ranges;
    int count;
};

// Which codes belong to which category, and how many each holds.
const std::vector<CategoryCodes>& categoryCodes()
{
    static const std::vector<CategoryCodes> table{
        {"Ability Support", {{0x001, 0x02A}, {0x1EC, 0x1EC}}, 43},
        {"Identification Item", {{0x02B, 0x07E}}, 84},
        {"Battle/Healing Item", {{0x07F, 0x09C}, {0x09E, 0x0A0}, {0x0CA, 0x0CA}, {0x114, 0x11C}, {0x12F, 0x131}}, 46},
        {"Accessory",
         {{0x0A2, 0x0B4},
          {0x0B7, 0x0B7},
          {0x0BD, 0x0C9},
          {0x0CC, 0x0CD},
          {0x0CF, 0x0D0},
          {0x12B, 0x12E},
          {0x16D, 0x16D},
          {0x1DD, 0x1DE},
          {0x1F2, 0x1F2},
          {0x1F7, 0x1F7},
          {0x1FC, 0x1FF}},
         50},
        {"Sellable Item", {{0x0B5, 0x0B6}, {0x0BA, 0x0BC}}, 5},
        {"Head Armor", {{0x0B8, 0x0B9}, {0x0CB, 0x0CB}, {0x1A5, 0x1A9}, {0x1C1, 0x1C7}}, 15},
        {"Failure Item", {{0x0CE, 0x0CE}, {0x0D1, 0x0D3}, {0x173, 0x174}, {0x1ED, 0x1ED}}, 7},
        {"Skill-Learning Book", {{0x0D4, 0x0E3}}, 16},
        {"Misc. Item", {{0x0E4, 0x0EE}, {0x11D, 0x12A}, {0x1F8, 0x1F8}, {0x1FA, 0x1FA}}, 27},
        {"Food", {{0x0EF, 0x113}, {0x1FB, 0x1FB}}, 38},
        {"Sword", {{0x134, 0x140}, {0x169, 0x169}, {0x16C, 0x16C}, {0x176, 0x179}, {0x1E0, 0x1E1}}, 21},
        {"Two-Hand Sword", {{0x142, 0x14F}, {0x16B, 0x16B}, {0x17A, 0x17D}, {0x1E2, 0x1E3}}, 21},
        {"Throwing Dagger", {{0x150, 0x157}, {0x16F, 0x16F}, {0x17E, 0x180}, {0x1E4, 0x1E5}}, 14},
        {"Knuckle",
         {{0x158, 0x15C}, {0x16E, 0x16E}, {0x172, 0x172}, {0x184, 0x187}, {0x1E6, 0x1E7}, {0x1EA, 0x1EA}},
         14},
        {"Spear/Staff",
         {{0x15E, 0x162}, {0x16A, 0x16A}, {0x171, 0x171}, {0x188, 0x18C}, {0x1E8, 0x1E9}, {0x1EB, 0x1EB}},
         15},
        {"Bow", {{0x163, 0x167}, {0x18D, 0x190}}, 9},
        {"Orb", {{0x170, 0x170}, {0x1DC, 0x1DC}}, 2},
        {"Rod", {{0x181, 0x183}}, 3},
        {"Body Armor", {{0x192, 0x1A4}, {0x1B9, 0x1BF}, {0x1EF, 0x1EF}, {0x1F1, 0x1F1}, {0x1F3, 0x1F4}}, 30},
        {"Shield", {{0x1AA, 0x1AD}, {0x1D3, 0x1D7}}, 9},
        {"Leg Armor", {{0x1AE, 0x1B8}, {0x1C9, 0x1CC}}, 15},
        {"Multi-User Sword", {{0x1EE, 0x1EE}, {0x1F9, 0x1F9}}, 2},
        {"Multi-User Rod", {{0x1F0, 0x1F0}}, 1},
    };
    return table;
}

const std::vector<CodeRange> kDummyCodes{
    {0x09D, 0x09D}, {0x0A1, 0x0A1}, {0x132, 0x133}, {0x141, 0x141}, {0x15D, 0x15D}, {0x168, 0x168}, {0x175, 0x175},
    {0x191, 0x191}, {0x1C0, 0x1C0}, {0x1C8, 0x1C8}, {0x1CD, 0x1D2}, {0x1D8, 0x1DB}, {0x1DF, 0x1DF}, {0x1F5, 0x1F6},
};

// Full expected text, including the missing closing parenthesis of 0x00C and the doubled spaces of
// the other two. The parser would find no category in the first and leave a trailing space on the
// names of the others, so these codes skip the parser comparison.
const std::map<int, std::string> kIrregularLabels{
    {0x00C, "0C - Spectacles (Ability Support "},
    {0x15C, "5C - Cat Fang  (Knuckle)"},
    {0x172, "72 - Q Power Punch  (Knuckle)"},
};

// What each code must show: a category word, or "[Nothing]" / "[Dummy]" for
// the rows without one. Fails the test if the ranges above overlap or leave a
// code out, so that a slip in them cannot hide a slip in the catalogue.
std::vector<std::string> expectedKinds()
{
    // An empty string marks a code that no range has claimed yet; both the overlap check and the
    // final gap check depend on this.
    std::vector<std::string> kinds(kItemCodeCount);
    auto assign = [&](const CodeRange& range, std::string_view kind) {
        for (int code = range.first; code <= range.last; ++code) {
            auto& slot = kinds[static_cast<std::size_t>(code)];
            // ADD_FAILURE does not stop the function, so the later range overwrites the slot and
            // all overlaps are reported in one run.
            if (!slot.empty()) ADD_FAILURE() << "code " << code << " listed twice";
            slot = kind;
        }
    };
    assign({0x000, 0x000}, "[Nothing]");
    for (const auto& range : kDummyCodes) assign(range, "[Dummy]");
    for (const auto& category : categoryCodes())
        for (const auto& range : category.ranges) assign(range, category.word);
    for (int code = 0; code < kItemCodeCount; ++code)
        if (kinds[static_cast<std::size_t>(code)].empty()) ADD_FAILURE() << "code " << code << " not listed";
    return kinds;
}

// Gives the low byte as two uppercase digits: 0x15C is 348, 348 % 256 is 92, and the result is
// "5C". The three-character buffer holds exactly two digits and the terminator, which is enough
// for the non-negative codes used here.
std::string hexByte(int code)
{
    char buffer[3];
    std::snprintf(buffer, sizeof buffer, "%02X", code % 256);
    return buffer;
}

bool isPlaceholder(std::string_view kind) { return kind == "[Nothing]" || kind == "[Dummy]"; }

struct ParsedLabel {
    std::string hh;
    std::string name;
    std::string category;  // empty when the label has no parenthesised group at its end
};

// Reads a label the way a user does: "HH - ", then the name, then the last
// parenthesised group as the category.
ParsedLabel parse(const std::string& label)
{
    ParsedLabel parsed;
    parsed.hh = label.substr(0, 2);
    std::string rest = label.size() >= 5 ? label.substr(5) : "";
    // Searching from the end lets a name contain parentheses of its own, since the last group is
    // the one taken as the category.
    const auto open = rest.rfind(" (");
    if (!rest.empty() && rest.back() == ')' && open != std::string::npos) {
        // The 3 covers the space and the two parentheses. For "?Weapon (Identification Item)",
        // open is 7 and the size is 29, so 19 characters are taken from position 9. The category
        // must be copied before the resize below cuts it off.
        parsed.category = rest.substr(open + 2, rest.size() - open - 3);
        rest.resize(open);
    }
    parsed.name = rest;
    return parsed;
}

TEST(ItemCatalogue, EveryLabelReadsHhThenNameThenItsCategory)
{
    const auto kinds = expectedKinds();
    for (int code = 0; code < kItemCodeCount; ++code) {
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << code);
        const std::string& label = itemLabel(code);
        const std::string& kind = kinds[static_cast<std::size_t>(code)];
        // HH is the low byte only: it restarts at "00" at code 0x100.
        ASSERT_GE(label.size(), 5u);
        EXPECT_EQ(label.substr(0, 5), hexByte(code) + " - ");
        // Checked before the irregular labels are skipped, so those three must still report their
        // proper category even where the text is malformed.
        EXPECT_EQ(itemCategory(code), isPlaceholder(kind) ? "" : kind);
        if (kIrregularLabels.contains(code)) continue;

        const ParsedLabel parsed = parse(label);
        if (isPlaceholder(kind)) {
            EXPECT_EQ(parsed.name, kind);
            EXPECT_EQ(parsed.category, "");
        } else {
            EXPECT_EQ(parsed.category, kind);
            // An assertion rather than an expectation, because front() and back() below are
            // undefined on an empty string.
            ASSERT_FALSE(parsed.name.empty());
            EXPECT_NE(parsed.name.front(), ' ');
            EXPECT_NE(parsed.name.back(), ' ');
            EXPECT_EQ(parsed.name.find("  "), std::string::npos);
        }
        EXPECT_EQ(itemName(code), parsed.name);
    }
}

TEST(ItemCatalogue, CategoriesHoldTheirNumberOfItems)
{
    std::map<std::string, int> counted;
    for (int code = 0; code < kItemCodeCount; ++code) ++counted[std::string(itemCategory(code))];

    // The empty key collects the rows without a category: one "[Nothing]" and 24 "[Dummy]".
    // Comparing whole maps also catches a category word that appears on one side only.
    std::map<std::string, int> expected{{"", 1 + 24}};
    for (const auto& category : categoryCodes()) expected[std::string(category.word)] = category.count;
    EXPECT_EQ(counted, expected);
    // 23 categories plus the empty key. A word entered twice in the table would merge into one key
    // and make this number too small.
    EXPECT_EQ(expected.size(), 23u + 1u);
}

TEST(ItemCatalogue, LabelsUseOnlyAllowedCharactersAndLengths)
{
    // A line break is not among these, which matters because the search text uses it to separate
    // labels.
    constexpr std::string_view kMarks = " '()+-./?[]";
    for (int code = 0; code < kItemCodeCount; ++code) {
        const std::string& label = itemLabel(code);
        // The shortest form is a dummy row such as "9D - [Dummy]": five characters of prefix and
        // seven of name.
        EXPECT_GE(label.size(), 12u) << label;
        EXPECT_LE(label.size(), 47u) << label;
        for (const char c : label) {
            const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                 kMarks.find(c) != std::string_view::npos;
            EXPECT_TRUE(allowed) << "'" << c << "' in " << label;
        }
    }
}

TEST(ItemCatalogue, UnidentifiedItemsNameTheirKindInConsecutiveRuns)
{
    // The seven runs follow on without a gap from 0x02B to 0x07E, and their lengths 25, 15, 15, 7,
    // 10, 5 and 7 add up to the 84 codes of the category.
    const std::vector<std::pair<CodeRange, std::string>> runs{
        {{0x02B, 0x043}, "?Weapon"},  {{0x044, 0x052}, "?Guard"}, {{0x053, 0x061}, "?Item"}, {{0x062, 0x068}, "?Gem"},
        {{0x069, 0x072}, "?Jewelry"}, {{0x073, 0x077}, "?Herb"},  {{0x078, 0x07E}, "?Food"},
    };
    for (const auto& [range, name] : runs)
        for (int code = range.first; code <= range.last; ++code)
            EXPECT_EQ(itemLabel(code), hexByte(code) + " - " + name + " (Identification Item)");
}

TEST(ItemCatalogue, IrregularLabelsAreKeptAsTheyStand)
{
    for (const auto& [code, label] : kIrregularLabels) EXPECT_EQ(itemLabel(code), label);
    // The names come back without the stray spacing, although the labels themselves keep it.
    EXPECT_EQ(itemName(0x00C), "Spectacles");
    EXPECT_EQ(itemName(0x15C), "Cat Fang");
    EXPECT_EQ(itemName(0x172), "Q Power Punch");
}

TEST(ItemCatalogue, NoCategoryNamesTwoItemsAlike)
{
    // Names are grouped by category, so the same name may appear in two different ones. The sets
    // store views, so the text behind them must stay valid for the whole loop.
    std::map<std::string_view, std::set<std::string_view>> seen;
    for (int code = 0; code < kItemCodeCount; ++code) {
        const auto category = itemCategory(code);
        // Placeholders and unidentified items repeat one text by design.
        if (category.empty() || category == "Identification Item") continue;
        EXPECT_TRUE(seen[category].insert(itemName(code)).second)
            << "\"" << itemName(code) << "\" twice in " << category;
    }
}

TEST(ItemCatalogue, SearchTextHoldsLabelNOnLineN)
{
    const std::string& text = searchText();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');

    std::vector<std::string> lines;
    std::size_t start = 0;
    // Text without a closing line break is never added as a line. Instead start stops short of the
    // end and the check after the loop fails; for "a\nb\n" it moves from 0 to 2 to 4, the full
    // size.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "text after the last line break";

    // Must stop the test on a mismatch, since the loop below indexes lines by item code.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kItemCodeCount));
    for (int code = 0; code < kItemCodeCount; ++code)
        EXPECT_EQ(lines[static_cast<std::size_t>(code)], itemLabels()[static_cast<std::size_t>(code)]) << code;
}

TEST(ItemCatalogue, EveryCallerSharesOneCopyOfTheLabels)
{
    // Addresses are compared, not contents: an equal copy of a label would fail, because
    // itemLabel() has to return a reference to the element inside the shared array.
    const auto* labels = &itemLabels();
    EXPECT_EQ(&itemLabels(), labels);
    for (int code = 0; code < kItemCodeCount; ++code)
        EXPECT_EQ(&itemLabel(code), &(*labels)[static_cast<std::size_t>(code)]);
}

}  // namespace
}  // namespace quillmoor::catalogue
