#pragma once

// What the main editor says about a value it shows otherwise than the file
// stores it: what is stored, what is shown, and what a save will write. Empty
// when the value shows as stored. The facts come from the record, so a note
// holds for as long as the record does: after a completed save a lowered
// value is no longer "stored", and a value the player has set is written as
// shown and needs no note.

#include "character/CharacterFields.h"
#include "character/PartyRecord.h"

#include <string>

namespace quillmoor::character {

// The note for one field of the character: numbers lowered to their field's
// maximum, a status byte that is none of the listed conditions, equipment
// bytes with an unknown bank flag, a technique byte other than 0x00 or 0x01,
// a name whose codes do not read back as its text, and, on the two talents of
// the second talent byte, bits that hold no talent.
std::string storedValueNote(const CharacterRecord& record, const CharacterField& field);

}  // namespace quillmoor::character
