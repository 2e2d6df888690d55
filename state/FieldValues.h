#pragma once

// The fields of an open save state as the windows show them, beside the
// bytes the file holds for them; and setting a field so that the next save
// writes the value chosen.

#include "character/PartyRecord.h"
#include "items/InventoryRecord.h"
#include "state/Fields.h"
#include "state/Text.h"

#include <cstdint>
#include <string>
#include <variant>

namespace quillmoor::state {

// Numbers and item codes, texts (name, status name), check marks.
using ShownValue = std::variant<std::int64_t, std::string, bool>;

struct FieldState {
    ShownValue shown;          // as the window shows what the file holds
    std::uint32_t offset = 0;  // the field's first byte
    Bytes stored;              // the field's bytes in the file
    std::string storedText;    // a number's stored value in decimal, or the bytes in hexadecimal
    // Why writing the shown value would not give back the stored bytes; empty
    // when it would. Such bytes are kept until the field is set.
    std::string rawNote;
    bool editorRewrites = false;  // the main editor writes the shown value on its next save
};

FieldState characterFieldState(const character::CharacterRecord& record, int characterIndex,
                               const CharacterField& field);
FieldState partyFieldState(const character::PartyRecord& party, PartyField field);

// Bits 7 to 2 of the second talent byte hold no talent; every save keeps them.
// Empty when they are clear.
std::string keptTalentBitsNote(const character::CharacterRecord& record);
std::uint32_t secondTalentByteOffset(int characterIndex);

struct SlotState {
    bool recognised = false;
    int itemCode = 0;  // as shown: 0 and 0 for a slot that is not recognised
    int quantity = 0;
    Bytes stored;  // item byte, quantity byte
    std::string rawNote;

    bool empty() const { return recognised && itemCode == 0 && quantity == 0; }
};

SlotState slotState(const items::InventoryRecord& inventory, int slot);
// Why a slot's bytes are not recognised, with where they lie.
std::string slotRawNote(const SlotState& state, int slot);

// What the field's bytes would be after writing the value.
Bytes characterFieldBytes(const character::CharacterRecord& record, const CharacterField& field,
                          const ShownValue& value);
Bytes partyFieldBytes(PartyField field, std::int64_t value);

// Sets the field so that the next save writes the value as the windows write
// it, even where the stored bytes show the same (a status byte of 0x03 set to
// "Normal" becomes 0x00).
void setCharacterField(character::CharacterRecord& record, const CharacterField& field, const ShownValue& value);
void setPartyField(character::PartyRecord& party, PartyField field, std::int64_t value);
void setSlot(items::InventoryRecord& inventory, int slot, int itemCode, int quantity);

// The value as the show command prints it: numbers in decimal, item codes
// with their labels, check marks as yes or no.
std::string displayText(const CharacterField& field, const ShownValue& value);

// A short remark for a value that is not shown as it is stored ("clamped:
// stored 1200", "stored bytes 03"); empty when it is.
std::string remarkOf(const CharacterField& field, const FieldState& state);

}  // namespace quillmoor::state
