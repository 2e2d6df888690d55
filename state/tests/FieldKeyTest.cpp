/*
 * Tests the text keys that name fields and the controls that are reached by field id. A key from
 * fieldKey must come back from parseFieldKey as the same id, and text that strays from the exact
 * form must give nothing. The controls are given ids and calls that do not fit, with the undo
 * history as witness: it must stay empty until a valid edit arrives.
 */
#include "state/FieldControls.h"
#include "state/Fields.h"

#include <gtest/gtest.h>

namespace quillmoor::state {
namespace {

TEST(FieldKey, EveryFieldHasAKeyThatNamesItAgain)
{
    std::vector<FieldId> ids;
    for (int c = 0; c < 8; ++c) {
        for (const auto& field : characterFields()) ids.push_back({EditTarget::character(c), field});
    }
    for (auto field : kPartyFields) ids.push_back({EditTarget::party(), field});
    // Slots count from 1, so these are the two ends of the range; the next test tries 0 and 513,
    // just outside it.
    for (int n : {1, 512}) {
        ids.push_back({EditTarget::slot(n), SlotField::Item});
        ids.push_back({EditTarget::slot(n), SlotField::Quantity});
    }
    for (const auto& id : ids) {
        const std::string key = fieldKey(id);
        const auto parsed = parseFieldKey(key);
        // ASSERT leaves the test here, before the next line would read an empty optional.
        ASSERT_TRUE(parsed) << key;
        EXPECT_EQ(*parsed, id) << key;
    }
    // The loop above would still pass if both functions changed their format together, so two keys
    // are also compared as exact text.
    EXPECT_EQ(fieldKey({EditTarget::character(4), *findCharacterField("Max HP")}), "character.4.Max HP");
    EXPECT_EQ(fieldKey({EditTarget::slot(12), SlotField::Item}), "slot.12.item");
}

TEST(FieldKey, AKeyOutsideTheRangesOrOfAnotherNameNamesNothing)
{
    // Characters run from 0 to 7, so 8 is the first number past the end. Letter case and spaces
    // count too: "character.0.name" must fail, and so must the last key with its trailing space.
    for (const char* bad : {"",
                            "party",
                            "party.",
                            "party.Gold",
                            "party.fol",
                            "character.8.Name",
                            "character.-1.Name",
                            "character.0",
                            "character.0.",
                            "character.0.name",
                            "character.0.Tech 33",
                            "character.x.Name",
                            "character.0.Fol",
                            "slot.0.item",
                            "slot.513.item",
                            "slot.1.qty",
                            "slot.1.price",
                            "slot.1",
                            "c0.name",
                            "Fol",
                            "character.04.Name "}) {
        EXPECT_FALSE(parseFieldKey(bad)) << '"' << bad << '"';
    }
}

TEST(FieldControls, AFieldIdThatFitsNoControlChangesNothing)
{
    character::PartyRecord party;
    items::InventoryRecord inventory;
    EditHistory history;
    FieldControls controls(party, inventory, history);
    const FieldId mismatched{EditTarget::party(), SlotField::Item};
    const FieldId noSuchSlot{EditTarget::slot(513), SlotField::Quantity};
    const FieldId level{EditTarget::character(0), *findCharacterField("Level")};
    // The first id pairs the party with a slot's field; the second has a fitting field but a slot
    // number one past the last. Both must read as empty text and index -1.
    for (const auto& id : {mismatched, noSuchSlot}) {
        EXPECT_EQ(controls.setText(id, "5").text, "");
        controls.setIndex(id, 1);
        EXPECT_EQ(controls.text(id), "");
        EXPECT_EQ(controls.index(id), -1);
    }
    controls.setIndex(level, 3);  // a text field is no list
    controls.setChecked(level, true);
    EXPECT_FALSE(history.canUndo());
    // 300 comes back already clamped to 255. The step it leaves in the history shows that these
    // controls do record edits, so the empty history above was due to the calls that did not fit.
    EXPECT_EQ(controls.setText(level, "300").text, "255") << "the field's clamp";
    EXPECT_TRUE(history.canUndo());
}

}  // namespace
}  // namespace quillmoor::state
