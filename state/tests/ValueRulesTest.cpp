/*
 * Checks how typed text turns into values and fields: numbers, names, statuses, switches, items
 * and field names. The value checks return a result that tests false when the text is refused and
 * otherwise carries the value, and for numbers a note when the value was lowered to the maximum.
 * The last tests cover the field tables, where a typed name must lead to one field only, and the
 * mapping between tabs and character indexes.
 */
#include "catalogue/ItemCatalogue.h"
#include "state/Fields.h"
#include "state/ItemLookup.h"
#include "state/ValueRules.h"

#include <gtest/gtest.h>

#include <set>

namespace quillmoor::state {
namespace {

// A note must be present exactly when clamped is true, and a refusal must come with a problem
// text.
struct NumberCase {
    std::string text;
    NumberRule rule;
    std::optional<std::int64_t> value;  // nullopt: refused
    bool clamped;
};

TEST(ValueRules, NumbersFollowTheDigitsRuleTheLengthAndTheClamp)
{
    // The first number limits the digits typed, the second the value. Length is judged first: for
    // level, "300" fits three digits and drops to 255, while "1000" has four and is refused
    // instead of clamped.
    const NumberRule level{3, 255};
    const NumberRule stamina{4, 1000};
    // With no maximum of its own, the field is bounded by its digits alone, so "max" gives 9999.
    const NumberRule strength{4, std::nullopt};
    const NumberRule encounters{5, 65535};
    const std::vector<NumberCase> cases{
        {"30", level, 30, false},
        {"300", level, 255, true},
        {"255", level, 255, false},
        {"1000", level, std::nullopt, false},
        {"007", level, 7, false},
        {"1001", stamina, 1000, true},
        {"1000", stamina, 1000, false},
        {"9999", strength, 9999, false},
        {"99999", encounters, 65535, true},
        {"", level, std::nullopt, false},
        {"-1", level, std::nullopt, false},
        {"+1", level, std::nullopt, false},
        {"1 2", level, std::nullopt, false},
        {"12a", level, std::nullopt, false},
        {"1\b", level, std::nullopt, false},
        // max: the field's maximum, or else the most its digits hold
        {"max", level, 255, false},
        {"MAX", stamina, 1000, false},
        {"Max", strength, 9999, false},
        {"max", encounters, 65535, false},
        {"maximum", level, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        const auto checked = checkNumber(c.text, c.rule);
        EXPECT_EQ(checked.value, c.value) << checked.problem;
        EXPECT_EQ(!checked.note.empty(), c.clamped) << checked.note;
        if (!c.value) {
            EXPECT_FALSE(checked.problem.empty());
        }
    }
}

TEST(ValueRules, NamesTakeTheCharactersThatReadBackAsThemselves)
{
    // The empty name is accepted, and eight characters is the longest that passes; the nine of
    // "abcdefghi" are refused below.
    for (const std::string name : {"", "ALEX", "abcdefgh", "!\"#%&'()", "*+,-./09", ":;<=>?Zz"}) {
        EXPECT_TRUE(checkName(name)) << name;
    }
    for (const std::string name :
         {"abcdefghi", "A B", "$", "@", "[", "\\", "]", "^", "_", "`", "{", "|", "}", "~", "\xC3\xA9", "A\tB"}) {
        EXPECT_FALSE(checkName(name)) << name;
    }
}

TEST(ValueRules, StatusNamesAndCheckBoxWords)
{
    // Case is ignored for statuses and switches alike.
    EXPECT_EQ(checkStatus("Normal").value, 0);
    EXPECT_EQ(checkStatus("paralysis").value, 2);
    EXPECT_EQ(checkStatus("POISON").value, 4);
    EXPECT_FALSE(checkStatus("asleep"));
    for (const std::string word : {"yes", "True", "on", "1"}) EXPECT_EQ(checkSwitch(word).value, true) << word;
    for (const std::string word : {"no", "FALSE", "off", "0"}) EXPECT_EQ(checkSwitch(word).value, false) << word;
    EXPECT_FALSE(checkSwitch("maybe"));
}

TEST(ItemLookup, ByCodeByWholeLabelOrByTextOfOneLabel)
{
    // Codes run from 0 to 511 in at most three digits, so "0300" is refused although 300 is a
    // valid code.
    EXPECT_EQ(checkItem("0").value, 0);
    EXPECT_EQ(checkItem("511").value, 511);
    EXPECT_FALSE(checkItem("512"));
    EXPECT_FALSE(checkItem("0300"));
    EXPECT_EQ(checkItem(catalogue::itemLabel(300)).value, 300);
    EXPECT_FALSE(checkItem("no such item anywhere"));
    // This text occurs in all 512 labels, so it picks no single item; the problem must say how
    // many matched.
    const auto many = checkItem(" - ");
    EXPECT_FALSE(many);
    EXPECT_NE(many.problem.find("512 item labels contain"), std::string::npos) << many.problem;
    // The boundary between sections: code 255 is the last of section 1 and 256 the first of
    // section 2.
    EXPECT_EQ(sectionOf(255), 1);
    EXPECT_EQ(sectionOf(256), 2);
}

TEST(Fields, NamesAreFoundHoweverTheyAreTypedAndNeverClash)
{
    std::set<std::string> normalised;
    for (const auto& field : characterFields()) {
        // insert reports false in second when the normalised name is already there, which is how
        // two fields with clashing names would show up.
        EXPECT_TRUE(normalised.insert(normalisedName(field.name)).second) << field.name;
        std::string typed = field.name;
        // The cast to unsigned char is needed because toupper is undefined for negative char
        // values other than EOF.
        for (auto& c : typed) c = c == ' ' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(findCharacterField(typed), field) << typed;
    }
    EXPECT_EQ(characterFields().size(), 16U + 1 + 1 + 7 + 32 + 10);
    EXPECT_EQ(findCharacterField("max-hp")->name, "Max HP");
    EXPECT_EQ(findCharacterField("tech32")->which, 32);
    EXPECT_FALSE(findCharacterField("tech33"));
    EXPECT_EQ(findPartyField("FOL"), PartyField::Fol);
    EXPECT_EQ(findSlotField("qty"), SlotField::Quantity);
}

TEST(Fields, TabsShowTheCharacterIndexesFourToThree)
{
    // The same as (tab + 3) % 8: tab 1 gives 4, and tab 5 wraps round to 0. Both directions are
    // checked, so the two functions must stay inverses.
    const int indexOfTab[] = {4, 5, 6, 7, 0, 1, 2, 3};
    for (int tab = 1; tab <= 8; ++tab) {
        EXPECT_EQ(characterIndexOfTab(tab), indexOfTab[tab - 1]) << tab;
        EXPECT_EQ(tabOfCharacterIndex(indexOfTab[tab - 1]), tab);
    }
    EXPECT_EQ(characterHeading(0), "Character 5 (index 0)");
}

}  // namespace
}  // namespace quillmoor::state
