/*
 * Builds the text that explains a difference between a stored value and the shown one.
 * storedValueNote picks a helper by the field's kind, and each helper returns an empty string when
 * there is nothing to explain. The status, equipment, technique and name helpers encode the shown
 * value again and compare the result with the stored bytes. Numbers are checked against their
 * maximum instead, and the second talent byte against its shown bits.
 */
#include "character/StoredValueNotes.h"

#include "character/EquipmentCode.h"
#include "character/FieldRules.h"
#include "character/NameCodec.h"
#include "character/StatusCodes.h"
#include "character/Talents.h"
#include "character/Techniques.h"

#include <cstdio>

namespace quillmoor::character {

namespace {

std::string hexByte(std::uint8_t byte)
{
    // The text takes four characters and a terminating zero, which fits in eight.
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte));
    return text;
}

std::string numberNote(const opensave::Tracked<std::string, std::int64_t>& value, const TextFieldRule& rule)
{
    // Only the clamp shows a number otherwise than stored; once a save has
    // written the maximum, the file holds what is shown.
    if (!value.stored || !rule.clampMaximum || !value.unsaved) return {};
    const std::string maximum = std::to_string(*rule.clampMaximum);
    // With a maximum of 999, a stored 1200 shown as "999" gets a note; once another number is
    // shown, the lowering no longer applies and the note disappears.
    if (*value.stored <= *rule.clampMaximum || value.shown != maximum) return {};
    return "Stored in the file: " + std::to_string(*value.stored) + ".\nShown and saved as " + maximum +
           ", this field's maximum.";
}

std::string nameNote(const opensave::Tracked<std::string, NameBytes>& name)
{
    if (!name.stored || name.changed) return {};
    NameBytes written{};
    for (int k = 1; k <= kNameLength && k <= static_cast<int>(name.shown.size()); ++k) {
        // Shown characters are packed from the first position and the rest stays 0. Stored codes
        // 33, 0, 34 show as "AB" and encode to 33, 34, 0, so the gap is noticed.
        written[static_cast<std::size_t>(k - 1)] = encodeNameCharacter(name.shown, k).value_or(0);
    }
    if (written == *name.stored) return {};
    std::string codes;
    for (const std::uint8_t code : *name.stored) codes += (codes.empty() ? "" : " ") + hexByte(code);
    return "Stored in the file: name codes " + codes + ".\nShown as \"" + name.shown +
           "\"; codes without a character leave no gap.\nThey stay in the file unless you change the name.";
}

std::string statusNote(const opensave::Tracked<int, std::uint8_t>& status)
{
    // Stored 0x03 shows as index 0, which encodes to 0x00, so it gets a note; stored 0x04 shows as
    // index 3 and encodes back to 0x04, so it gets none.
    if (!status.stored || status.changed || statusByteOfIndex(status.shown) == *status.stored) return {};
    const auto name = kStatusNames[static_cast<std::size_t>(statusIndexOfByte(*status.stored))];
    return "Stored in the file: status byte " + hexByte(*status.stored) +
           ", which this editor does not recognise.\nShown as " + std::string(name) +
           "; the byte stays in the file unless you change the status.";
}

std::string equipmentNote(const opensave::Tracked<int, EquipmentBytes>& item)
{
    if (!item.stored || item.changed || equipmentBytesOf(item.shown) == *item.stored) return {};
    return "Stored in the file: item byte " + hexByte(item.stored->codeByte) + " with bank flag " +
           hexByte(item.stored->bankFlag) + ", which this editor does not recognise.\nShown as item code " +
           std::to_string(item.shown) + "; the bytes stay in the file unless you change the item.";
}

std::string techniqueNote(const opensave::Tracked<bool, std::uint8_t>& technique)
{
    // Stored 0x81 counts as learned but encodes to 0x01, so even a correctly shown box can have a
    // note.
    if (!technique.stored || technique.changed || techniqueByte(technique.shown) == *technique.stored) return {};
    return "Stored in the file: technique byte " + hexByte(*technique.stored) + ".\nShown as " +
           (technique.shown ? "learned" : "not learned") + "; the byte stays in the file unless you change this box.";
}

std::string secondTalentByteNote(const opensave::Tracked<std::uint8_t, std::uint8_t>& byte)
{
    // Unlike the other helpers this ignores the changed flag, because the two checkboxes cannot
    // alter the upper bits. A stored 0x07 leaves 0x04 after masking and gets a note; 0x03 leaves
    // nothing.
    if (!byte.stored || (*byte.stored & ~kSecondTalentByteShownBits) == 0) return {};
    return "Stored in the file: second talent byte " + hexByte(*byte.stored) +
           ".\nIts bits 7 to 2 hold no talent this editor shows; every save keeps them as they are.";
}

}  // namespace

std::string storedValueNote(const CharacterRecord& record, const CharacterField& field)
{
    // The meaning of which depends on kind: a NumberField, an EquipmentPlace, a technique number
    // counted from 1, or an index into kTalents.
    switch (field.kind) {
    case FieldKind::Number: {
        const auto number = static_cast<NumberField>(field.which);
        return numberNote(record.number(number), ruleOf(number));
    }
    case FieldKind::Name: return nameNote(record.name);
    case FieldKind::Status: return statusNote(record.status);
    case FieldKind::Equipment: return equipmentNote(record.item(static_cast<EquipmentPlace>(field.which)));
    case FieldKind::Technique: return techniqueNote(record.technique(field.which));
    case FieldKind::Talent:
        // All eight bits of the first talent byte belong to listed talents, so it has nothing
        // hidden to report.
        if (kTalents[static_cast<std::size_t>(field.which)].byte != TalentByte::Second) return {};
        return secondTalentByteNote(record.secondTalentByte);
    }
    return {};
}

}  // namespace quillmoor::character
