#pragma once

// The names of everything the tool shows and edits, as the windows label
// them, and the tab order in which the main editor lists its characters.

#include "character/CharacterLayout.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::cli {

enum class FieldKind { Number, Name, Status, Equipment, Talent, Technique };

// One value of a character. `which` is the NumberField or EquipmentPlace, the
// talent's position in kTalents, or the technique number 1 to 32.
struct CharacterField {
    FieldKind kind;
    std::string name;  // the window's label without its colon, or the check box's caption
    int which = 0;

    friend bool operator==(const CharacterField&, const CharacterField&) = default;
};

// Every character field, in the order the main editor lays them out: the
// three columns of text fields, the equipment lists, techniques, talents.
const std::vector<CharacterField>& characterFields();

enum class PartyField { Fol, Encounters };
inline constexpr PartyField kPartyFields[] = {PartyField::Fol, PartyField::Encounters};
std::string partyFieldName(PartyField field);

enum class SlotField { Item, Quantity };
std::string slotFieldName(SlotField field);

// Typed names match whatever their case, spaces, hyphens and underscores:
// "Max HP", "max-hp" and "maxhp" name the same field.
std::string normalisedName(std::string_view typed);
std::optional<CharacterField> findCharacterField(std::string_view typed);
std::optional<PartyField> findPartyField(std::string_view typed);
std::optional<SlotField> findSlotField(std::string_view typed);  // "item", "qty" or "quantity"
// "Techniques": all 32 techniques at once, as Check All does.
bool namesAllTechniques(std::string_view typed);

// The names a set command takes, for help texts and messages.
std::string characterFieldNames();

// The tab strip: tab t ("Character t", 1 to 8) shows character index (t + 3) mod 8.
int characterIndexOfTab(int tab);
int tabOfCharacterIndex(int characterIndex);
std::string tabCaption(int characterIndex);        // "Character 1" for index 4
std::string characterHeading(int characterIndex);  // "Character 1 (index 4)"

}  // namespace quillmoor::cli
