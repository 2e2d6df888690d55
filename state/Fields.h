#pragma once

// The names of everything the front ends show and edit, as the windows label
// them, and the tab order in which the main editor lists its characters.

#include "character/CharacterFields.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::state {

// A character's fields and the tab order are the main editor's own.
using character::CharacterField;
using character::characterFields;
using character::FieldKind;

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

using character::characterIndexOfTab;
using character::tabOfCharacterIndex;
std::string tabCaption(int characterIndex);        // "Character 1" for index 4
std::string characterHeading(int characterIndex);  // "Character 1 (index 4)"

}  // namespace quillmoor::state
