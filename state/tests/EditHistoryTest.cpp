// The undo history over the records: every kind of change a player makes,
// undone and redone, with and without a save between, and whether the
// records then count as unsaved.
#include "state/EditHistory.h"

#include "character/PartyRecord.h"
#include "items/InventoryRecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quillmoor::state {
namespace {

using character::EquipmentPlace;
using character::NumberField;

// What an open leaves: values read from the file, nothing changed. The status
// byte 0x03 shows as Normal: only its stored byte says otherwise.
struct Records {
    Records()
    {
        auto& hero = party.character(0);
        hero.name.load("Ryn", {});
        hero.number(NumberField::Level).load("12", 12);
        hero.status.load(0, 0x03);
        hero.item(EquipmentPlace::Weapon).load(5, {5, 0});
        hero.firstTalentByte.load(0x01, 0x01);
        for (int k = 1; k <= character::kTechniqueCount; ++k) hero.technique(k).load(k == 3, k == 3 ? 0x81 : 0);
        party.fol.load("500", 500);
        inventory.slot(7).itemCode = 30;
        inventory.slot(7).quantityText = "4";
        inventory.slot(7).reached = inventory.slot(7).recognised = true;
    }

    bool unsaved() const { return party.anyChanged() || inventory.anyChanged(); }
    void save(EditHistory& history)
    {
        party.markSaved();
        inventory.markSaved();
        history.markSaved();
    }

    friend bool operator==(const Records&, const Records&) = default;
    friend bool sameValues(Records a, Records b)
    {
        for (Records* r : {&a, &b}) {
            r->party.markSaved();
            r->inventory.markSaved();
        }
        return a == b;
    }

    character::PartyRecord party;
    items::InventoryRecord inventory;
};

struct EditCase {
    const char* name;
    std::function<void(EditHistory&, Records&)> edit;  // one step of the player's
};

// Each a single step, as the windows make it.
const EditCase kEdits[] = {
    {"typing into a field",
     [](EditHistory& h, Records& r) {
         auto& level = r.party.character(0).number(NumberField::Level);
         for (const char* text : {"1", "", "9", "99"}) {
             h.change(
                 level, [&] { r.party.character(0).setNumber(NumberField::Level, text); }, StepKind::Typing);
         }
     }},
    {"a list choice",
     [](EditHistory& h, Records& r) {
         h.change(r.party.character(0).status, [&] { r.party.character(0).setStatus(2); });
     }},
    {"an equipment choice",
     [](EditHistory& h, Records& r) {
         h.change(r.party.character(0).item(EquipmentPlace::Weapon),
                  [&] { r.party.character(0).setItem(EquipmentPlace::Weapon, 300); });
     }},
    {"a talent box",
     [](EditHistory& h, Records& r) {
         h.change(r.party.character(0).talentByte(5), [&] { r.party.character(0).setTalent(5, true); });
     }},
    {"Check All",
     [](EditHistory& h, Records& r) {
         h.beginGroup();
         for (int k = 1; k <= character::kTechniqueCount; ++k) {
             h.change(r.party.character(0).technique(k), [&] { r.party.character(0).setTechnique(k, true); });
         }
         h.endGroup();
     }},
    {"a party value typed",
     [](EditHistory& h, Records& r) {
         h.change(
             r.party.fol, [&] { r.party.setFol("5"); }, StepKind::Typing);
         h.change(
             r.party.fol, [&] { r.party.setFol("50"); }, StepKind::Typing);
     }},
    {"an inventory slot",
     [](EditHistory& h, Records& r) { h.change(r.inventory.slot(7), [&] { r.inventory.setItemCode(7, 31); }); }},
    {"a quantity typed",
     [](EditHistory& h, Records& r) {
         h.change(
             r.inventory.slot(7), [&] { r.inventory.setQuantityText(7, "1"); }, StepKind::Typing);
         h.change(
             r.inventory.slot(7), [&] { r.inventory.setQuantityText(7, "12"); }, StepKind::Typing);
     }},
};

// The order of undo, redo and save around one step, and after each action
// whether the records show the opened values (O) or the edit (E), and whether
// they count as unsaved.
struct Sequence {
    const char* name;
    const char* actions;  // e: the edit, u: undo, r: redo, s: save
    const char* shows;    // after each action: O or E
    const char* unsaved;  // after each action: 1 or 0
};

const Sequence kSequences[] = {
    {"undo and redo", "eurur", "EOEOE", "10101"},
    {"save, then undo past it", "esurr", "EEOEE", "10100"},
    {"undo, save, redo", "eusr", "EOOE", "1001"},
    {"nothing to undo or redo", "uer", "OEE", "011"},
};

class EditHistoryTable : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditHistoryTable, EveryStepUndoesExactlyAndTheUnsavedMarkFollowsTheSavedStep)
{
    for (const Sequence& sequence : kSequences) {
        SCOPED_TRACE(sequence.name);
        EditHistory history;
        Records records;
        const Records opened = records;
        Records edited;
        for (std::size_t i = 0; sequence.actions[i] != '\0'; ++i) {
            switch (sequence.actions[i]) {
            case 'e':
                GetParam().edit(history, records);
                history.seal();
                edited = records;
                break;
            case 'u': history.undo(); break;
            case 'r': history.redo(); break;
            case 's': records.save(history); break;
            }
            SCOPED_TRACE(i);
            // Every value whole, what a save would write from included; only
            // the unsaved flags are left to the line after.
            EXPECT_TRUE(sameValues(records, sequence.shows[i] == 'O' ? opened : edited));
            EXPECT_EQ(records.unsaved(), sequence.unsaved[i] == '1');
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfEdit, EditHistoryTable, ::testing::ValuesIn(kEdits), [](const auto& info) {
    std::string name;
    for (const char c : std::string(info.param.name)) {
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    }
    return name;
});

TEST(EditHistory, UndoPutsBackWhatASaveWritesFromNotOnlyWhatIsShown)
{
    EditHistory history;
    Records records;
    auto& hero = records.party.character(0);
    const auto opened = hero.status;  // shows Normal, stores 0x03
    history.change(hero.status, [&] { hero.setStatus(1); });
    history.undo();
    // Written from the stored byte again, not as Normal's code.
    EXPECT_EQ(hero.status, opened);
    EXPECT_TRUE(hero.status.writesStored());
    history.redo();
    EXPECT_EQ(hero.status.shown, 1);
    EXPECT_TRUE(hero.status.writesShown());
}

TEST(EditHistory, TypingIsOneStepUntilSealedAndTypedBackIsNone)
{
    EditHistory history;
    Records records;
    auto& hero = records.party.character(0);
    auto type = [&](const char* text) {
        history.change(
            hero.name, [&] { hero.setName(text); }, StepKind::Typing);
    };
    type("Ry");
    type("R");
    type("Ryn");
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(records.unsaved());

    type("Ryna");
    type("Rynal");
    history.seal();  // the field lost the focus
    type("Rynald");
    EXPECT_EQ(history.undoSteps(), 2U);
    history.undo();
    EXPECT_EQ(hero.name.shown, "Rynal");
    history.undo();
    EXPECT_EQ(hero.name.shown, "Ryn");
    EXPECT_FALSE(history.canUndo());
}

TEST(EditHistory, ANewStepEndsRedoAndASaveThenOutOfReachStaysUnsaved)
{
    EditHistory history;
    Records records;
    auto& fol = records.party.fol;
    history.change(fol, [&] { records.party.setFol("1"); });
    records.save(history);
    history.undo();
    history.change(fol, [&] { records.party.setFol("2"); });
    EXPECT_FALSE(history.canRedo());
    history.undo();
    // The file holds "1", the window "500" again: unsaved, with no way back
    // to the saved step.
    EXPECT_EQ(fol.shown, "500");
    EXPECT_TRUE(records.unsaved());
    EXPECT_FALSE(history.atSavedState());
}

TEST(EditHistory, ChangesWhilePausedOrUnchangedAreNoSteps)
{
    EditHistory history;
    Records records;
    int notices = 0;
    history.setOnChanged([&] { ++notices; });
    {
        EditHistory::Pause pause(history);
        history.change(records.party.fol, [&] { records.party.setFol("7"); });
    }
    history.change(records.party.fol, [&] { records.party.setFol("7"); });
    EXPECT_FALSE(history.canUndo());
    EXPECT_EQ(notices, 0);
    history.change(records.party.fol, [&] { records.party.setFol("8"); });
    EXPECT_EQ(notices, 1);
    history.clear();
    EXPECT_FALSE(history.canUndo());
    EXPECT_TRUE(history.atSavedState());
}

}  // namespace
}  // namespace quillmoor::state
