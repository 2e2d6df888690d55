/*
 * Runs checkPlausibility over whole save states built in memory and looks at two results: how many
 * values are out of range, and which ones are named first. Each test starts from bytes of the
 * fixture, may overwrite fields at offsets taken from the layouts, and passes them through
 * readSnapshot, so the parsing is exercised along with the check. Ordinary states must count 0,
 * one planted value must count exactly 1 without making the state implausible, and random bytes
 * must go far past the threshold.
 */
#include "state/Plausibility.h"

#include "character/CharacterLayout.h"
#include "items/InventoryLayout.h"
#include "state/StateSnapshot.h"
#include "tests/support/SaveStateFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace quillmoor::state {
namespace {

using quillmoor::testing::Bytes;
using quillmoor::testing::putS32;
using quillmoor::testing::putU16;
using quillmoor::testing::putU8;

// The file name is only a label, as the bytes come from memory. Whatever readSnapshot writes to
// err is dropped, so a test that fails here shows counts and not that text.
Plausibility plausibilityOf(const Bytes& bytes)
{
    std::ostringstream err;
    const StateSnapshot snapshot = readSnapshot(bytes, "state.zst", err);
    return checkPlausibility(snapshot.party, snapshot.inventory);
}

// Takes the field's offset for index 0 and moves it to character c. c is the index in memory, not
// the tab number: index 4 is reported as Character 1.
std::uint32_t at(character::NumberField field, int c)
{
    return character::characterOffset(character::layoutOf(field).offsetForIndex0, c);
}

// Values a party in the middle of the game has.
Bytes playedState()
{
    Bytes bytes = quillmoor::testing::realisticSaveState();
    for (int c = 0; c < character::kCharacterCount; ++c) {
        putU16(bytes, at(character::NumberField::HP, c), 812);
        putU16(bytes, at(character::NumberField::MaxHP, c), 950);
        putU16(bytes, at(character::NumberField::MP, c), 120);
        putU8(bytes, at(character::NumberField::Level, c), 41);
        putU16(bytes, at(character::NumberField::Stamina, c), 1000);
        putS32(bytes, at(character::NumberField::Experience, c), 2400000);
    }
    putS32(bytes, character::kFolOffset, 1234567);
    // Quantities run from 0 to 19, and slots 20 and 40 get an item with quantity 0, so the test
    // below also holds that such a slot is in range.
    for (int n = 1; n <= 40; ++n) {
        putU8(bytes, items::itemByteOffset(n), static_cast<std::uint8_t>(n));
        putU8(bytes, items::quantityByteOffset(n), static_cast<std::uint8_t>(n % 20));
    }
    return bytes;
}

TEST(Plausibility, AStateAsTheGameWritesItHasNoValueOutOfRange)
{
    for (const Bytes& bytes : {quillmoor::testing::realisticSaveState(), playedState()}) {
        const Plausibility found = plausibilityOf(bytes);
        EXPECT_EQ(found.outOfRange, 0);
        EXPECT_FALSE(found.implausible());
    }
}

TEST(Plausibility, EachKindOfValueTheGameNeverWritesCountsOnce)
{
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below can capture nothing and must reach their
        // field through the Bytes argument alone.
        void (*plant)(Bytes&);
        const char* where;
        // nullptr leaves the reported text unchecked. The first case shows the signed reading:
        // 0xE7AC is 59308 unsigned, and 59308 - 65536 = -6228.
        const char* value;
    };
    const Case cases[] = {
        {"a negative Max HP", [](Bytes& b) { putU16(b, at(character::NumberField::MaxHP, 4), 0xE7AC); },
         "Character 1 (index 4) Max HP", "-6228"},
        {"an MP of four digits", [](Bytes& b) { putU16(b, at(character::NumberField::MP, 4), 1000); },
         "Character 1 (index 4) MP", "1000"},
        {"a Stamina above its maximum", [](Bytes& b) { putU16(b, at(character::NumberField::Stamina, 5), 1200); },
         "Character 2 (index 5) Stamina", "1200"},
        {"a nine-digit Fol", [](Bytes& b) { putS32(b, character::kFolOffset, 123456789); }, "Fol", "123456789"},
        {"an unknown status", [](Bytes& b) { putU8(b, character::characterOffset(character::kStatusOffset, 4), 0x77); },
         "Character 1 (index 4) Status", nullptr},
        {"a bank flag of 2",
         [](Bytes& b) { putU8(b, character::equipmentBankFlagOffset(character::EquipmentPlace::Shield, 4), 2); },
         "Character 1 (index 4) Shield", nullptr},
        {"a slot with no item and quantity", [](Bytes& b) { putU8(b, items::quantityByteOffset(9), 0x55); }, "Slot 9",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case; a value planted by an earlier case would otherwise raise the
        // count above 1.
        Bytes bytes = playedState();
        c.plant(bytes);
        const Plausibility found = plausibilityOf(bytes);
        EXPECT_EQ(found.outOfRange, 1);
        // Fatal, because first[0] is read next; it also ends the loop, leaving later cases
        // untried.
        ASSERT_EQ(found.first.size(), 1u);
        EXPECT_EQ(found.first[0].where, c.where);
        if (c.value != nullptr) {
            EXPECT_EQ(found.first[0].value, c.value);
        }
        EXPECT_FALSE(found.implausible()) << "one odd value is a player's edit, not another game";
    }
}

TEST(Plausibility, RandomWorkMemoryIsFarAboveTheThresholdAndTheWarningNamesTheFirstValues)
{
    // Starts above any count expected here, so the first seed replaces it.
    int fewest = 1 << 30;
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        fewest = std::min(fewest, plausibilityOf(quillmoor::testing::randomSaveState(seed)).outOfRange);
    }
    // The least alarming of the 20 seeds must still clear the threshold tenfold.
    EXPECT_GE(fewest, 10 * kImplausibleThreshold);

    const Plausibility found = plausibilityOf(quillmoor::testing::randomSaveState(7));
    EXPECT_TRUE(found.implausible());
    ASSERT_EQ(found.first.size(), kNamedOutOfRange);
    const auto named = namedValues(found);
    ASSERT_EQ(named.size(), kNamedOutOfRange);
    EXPECT_EQ(named[0], found.first[0].where + ": " + found.first[0].value);
}

}  // namespace
}  // namespace quillmoor::state
