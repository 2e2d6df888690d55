#pragma once

// The names of everything the front ends show and edit, as the windows label
// them, and the tab order in which the main editor lists its characters.

#include "character/CharacterFields.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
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

// One value of the save state, as every front end names it: whose (a
// character by index, the party, a slot by number) and which field.
struct EditTarget {
    enum class Kind { Character, Party, Slot };
    Kind kind = Kind::Party;
    int number = 0;  // the character index, or the slot number

    static EditTarget character(int index) { return {Kind::Character, index}; }
    static EditTarget party() { return {Kind::Party, 0}; }
    static EditTarget slot(int n) { return {Kind::Slot, n}; }
    friend bool operator==(const EditTarget&, const EditTarget&) = default;
};

using EditField = std::variant<CharacterField, PartyField, SlotField>;

struct FieldId {
    EditTarget target;
    EditField field;
    friend bool operator==(const FieldId&, const FieldId&) = default;
};

// Whether the field belongs to the target and the target exists: a
// character index 0-7 with a character's field, the party with a party
// value, a slot 1-512 with item or quantity.
bool isValid(const FieldId& id);

// A field's name as text, for a front end that names fields in strings (the
// page): "party.Fol", "character.4.Max HP", "character.0.Tech 32",
// "slot.512.quantity". The field names are the windows' labels.
std::string fieldKey(const FieldId& id);
// The field a key names, or nothing for a key that names none: a character
// index outside 0-7, a slot outside 1-512, a field of another target.
std::optional<FieldId> parseFieldKey(std::string_view key);

using character::characterIndexOfTab;
using character::tabOfCharacterIndex;
// The caption of the tab that shows this character index: "Character 1" for
// index 4 (character::tabCaption takes the tab itself).
std::string tabCaptionOfIndex(int characterIndex);
std::string characterHeading(int characterIndex);  // "Character 1 (index 4)"

}  // namespace quillmoor::state
