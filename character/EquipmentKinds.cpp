/*
 * Decides whether an item suits an equipment place by comparing its catalogue category with the
 * categories listed for that place. The comparison is by exact text, so a category spelled
 * differently in the catalogue would silently suit no place.
 */
#include "character/EquipmentKinds.h"

#include "catalogue/ItemCatalogue.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace quillmoor::character {

namespace {

bool oneOf(std::string_view category, std::initializer_list<std::string_view> kinds)
{
    return std::find(kinds.begin(), kinds.end(), category) != kinds.end();
}

}  // namespace

bool itemSuitsPlace(EquipmentPlace place, int itemCode)
{
    // The range is checked before the catalogue is asked, so a code outside the list suits nothing
    // and is never looked up.
    if (itemCode < 0 || itemCode >= catalogue::kItemCodeCount) return false;
    const std::string_view category = catalogue::itemCategory(itemCode);
    switch (place) {
    case EquipmentPlace::Weapon:
        return oneOf(category, {"Sword", "Two-Hand Sword", "Throwing Dagger", "Knuckle", "Spear/Staff", "Bow", "Orb",
                                "Rod", "Multi-User Sword", "Multi-User Rod"});
    case EquipmentPlace::Body: return oneOf(category, {"Body Armor"});
    case EquipmentPlace::Shield: return oneOf(category, {"Shield"});
    case EquipmentPlace::Head: return oneOf(category, {"Head Armor"});
    case EquipmentPlace::Legs: return oneOf(category, {"Leg Armor"});
    // Both accessory places share one answer.
    case EquipmentPlace::Accessory1:
    case EquipmentPlace::Accessory2: return oneOf(category, {"Accessory"});
    }
    return false;
}

}  // namespace quillmoor::character
