#include "character/EquipmentKinds.h"

#include "catalogue/ItemCatalogue.h"

#include <gtest/gtest.h>

namespace quillmoor::character {
namespace {

TEST(EquipmentKinds, EachPlaceTakesItsOwnKindsOnly)
{
    struct Case {
        EquipmentPlace place;
        int suits;
        int doesNot;
    };
    // Silver Sword, Silver Mail, Silver Shield, Silver Circlet, Silver Greaves,
    // Silver Ring; the placeholder row and a food item suit no place.
    for (const Case& c : {Case{EquipmentPlace::Weapon, 0x13D, 0x19F}, Case{EquipmentPlace::Body, 0x19F, 0x13D},
                          Case{EquipmentPlace::Shield, 0x1D3, 0x1A7}, Case{EquipmentPlace::Head, 0x1A7, 0x1B6},
                          Case{EquipmentPlace::Legs, 0x1B6, 0x1D3}, Case{EquipmentPlace::Accessory1, 0x0A3, 0x000},
                          Case{EquipmentPlace::Accessory2, 0x0A3, 0x1FB}}) {
        SCOPED_TRACE(catalogue::itemLabel(c.suits));
        EXPECT_TRUE(itemSuitsPlace(c.place, c.suits));
        EXPECT_FALSE(itemSuitsPlace(c.place, c.doesNot));
    }
    EXPECT_FALSE(itemSuitsPlace(EquipmentPlace::Weapon, -1));
    EXPECT_FALSE(itemSuitsPlace(EquipmentPlace::Weapon, catalogue::kItemCodeCount));
}

TEST(EquipmentKinds, EveryWeaponKindOfTheCatalogueCounts)
{
    // The multi-user weapons and the orbs are weapons too.
    int weapons = 0;
    for (int code = 0; code < catalogue::kItemCodeCount; ++code) {
        const auto category = catalogue::itemCategory(code);
        if (category.ends_with("Sword") || category.ends_with("Rod") || category == "Orb") {
            EXPECT_TRUE(itemSuitsPlace(EquipmentPlace::Weapon, code)) << catalogue::itemLabel(code);
            ++weapons;
        }
    }
    EXPECT_GT(weapons, 0);
}

}  // namespace
}  // namespace quillmoor::character
