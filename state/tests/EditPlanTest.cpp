/*
 * Checks when applyEdits lists a change and when it leaves a value to be written from its stored
 * bytes. Each test loads values whose shown and stored forms may disagree, applies edits to them,
 * and then expects the list of changes and writesShown to tell the same story. The first test
 * varies the text and the bytes an edit carries; the second uses edits that carry no bytes.
 */
#include "state/EditPlan.h"

#include <gtest/gtest.h>

namespace quillmoor::state {
namespace {

using character::NumberField;

// A value the window shows otherwise than stored keeps its bytes only while a
// document still carries those bytes and the value as exported.
TEST(EditPlan, ExportedBytesKeepAValueOnlyWhileItIsTheOneShown)
{
    struct Case {
        std::string what;
        std::string text;
        std::optional<Bytes> acknowledged;
        bool changes;
    };
    // The low byte comes first: 0x04 * 256 + 0xB0 = 1024 + 176 = 1200.
    const Bytes stored{0xB0, 0x04};  // 1200, shown as 1000
    // In the fourth row 1500 is clamped to the 1000 already shown and the bytes match, yet a
    // change is expected: the text as given counts, not the clamped result.
    const std::vector<Case> cases{
        {"the exported value with its bytes", "1000", stored, false},
        {"the exported value without bytes", "1000", std::nullopt, true},
        {"bytes of another file", "1000", Bytes{0xB1, 0x04}, true},
        {"an edited value clamped to the shown one", "1500", stored, true},
        {"the stored value itself", "1200", std::nullopt, false},
        {"another value", "999", stored, true},
    };
    const auto stamina = *findCharacterField("Stamina");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh records for each row, so that one row's edit cannot affect the next.
        character::PartyRecord party;
        items::InventoryRecord inventory;
        party.characters[2].number(NumberField::Stamina).load("1200", 1200);

        const auto outcome =
            applyEdits({{EditTarget::character(2), stamina, c.text, c.acknowledged, "here"}}, party, inventory);

        EXPECT_TRUE(outcome.problems.empty());
        EXPECT_EQ(outcome.changes.size(), c.changes ? 1U : 0U);
        EXPECT_EQ(party.characters[2].number(NumberField::Stamina).writesShown(), c.changes);
    }
}

TEST(EditPlan, NamingAFieldWritesItOverBytesThatShowTheSame)
{
    character::PartyRecord party;
    items::InventoryRecord inventory;
    party.characters[0].status.load(0, 0x03);  // shown "Normal"
    party.characters[0].technique(1).load(true, 0x81);
    // Both techniques show as on, but only 0x01 is expected to match what "yes" writes, so Tech 2
    // is the one edit of the three that makes no change.
    party.characters[0].technique(2).load(true, 0x01);

    const auto outcome = applyEdits({{EditTarget::character(0), *findCharacterField("Status"), "Normal", {}, "a"},
                                     {EditTarget::character(0), *findCharacterField("Tech 1"), "yes", {}, "b"},
                                     {EditTarget::character(0), *findCharacterField("Tech 2"), "yes", {}, "c"}},
                                    party, inventory);

    EXPECT_EQ(outcome.changes.size(), 2U);
    EXPECT_TRUE(party.characters[0].status.writesShown());
    EXPECT_TRUE(party.characters[0].technique(1).writesShown());
    EXPECT_FALSE(party.characters[0].technique(2).writesShown());
}

}  // namespace
}  // namespace quillmoor::state
