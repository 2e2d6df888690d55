/*
 * Turns the bytes a save holds for a field into the value shown, and a chosen value back into
 * bytes. The state functions read the stored side of the records, decode it, and for names,
 * statuses, equipment and techniques encode the result again to see whether the bytes would come
 * back the same. The byte functions work out what a value would be written as without changing a
 * record, while the setters pass the value on to the record. A ShownValue must hold the
 * alternative that belongs to the field's kind, since std::get throws on any other. A stored value
 * that is absent is read as zero.
 */
#include "state/FieldValues.h"

#include "character/EquipmentCode.h"
#include "character/FieldRules.h"
#include "character/NameCodec.h"
#include "character/StatusCodes.h"
#include "character/Talents.h"
#include "character/Techniques.h"
#include "items/InventoryLayout.h"
#include "state/ItemLookup.h"

namespace quillmoor::state {

namespace {

using namespace quillmoor::character;

// An explicit choice: written on save even when the window would show the
// stored bytes the same way.
constexpr auto kChosen = opensave::SetMode::Always;

// The lowest byte comes first: 1200 is 0x04B0, so width 2 gives B0 then 04. Bits above the width
// are dropped, so the value has to fit its encoding. The cast to unsigned makes the shift bring in
// zeros.
Bytes littleEndian(std::int64_t value, int width)
{
    Bytes bytes;
    auto raw = static_cast<std::uint64_t>(value);
    for (int i = 0; i < width; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(raw & 0xFF));
        raw >>= 8;
    }
    return bytes;
}

NumberField numberFieldOf(const CharacterField& field) { return static_cast<NumberField>(field.which); }
EquipmentPlace placeOf(const CharacterField& field) { return static_cast<EquipmentPlace>(field.which); }
// The index is used unchecked, so the field must name an entry of kTalents.
const TalentLayout& talentOf(const CharacterField& field) { return kTalents[static_cast<std::size_t>(field.which)]; }

// Returns a reference into the record, which must outlive its use.
const opensave::Tracked<std::uint8_t, std::uint8_t>& talentByte(const CharacterRecord& record,
                                                                const TalentLayout& talent)
{
    return talent.byte == TalentByte::First ? record.firstTalentByte : record.secondTalentByte;
}

// Has to pick the same byte as talentByte, or a state would pair one byte's value with the other's
// offset.
std::uint32_t talentByteOffset(const TalentLayout& talent, int c)
{
    return characterOffset(talent.byte == TalentByte::First ? kFirstTalentByteOffset : kSecondTalentByteOffset, c);
}

// Matches the exact spelling. A name that is not in the list gives 0, the same answer as the first
// name, so a name has to be checked before it gets here.
int statusIndexOfName(const std::string& name)
{
    for (std::size_t i = 0; i < kStatusNames.size(); ++i) {
        if (kStatusNames[i] == name) return static_cast<int>(i);
    }
    return 0;
}

// Positions count from 1 and the array from 0, so k = 1 fills bytes[0]. A short name leaves zeros
// behind it, a long one is cut at kNameLength, and a character without a code becomes 0.
NameBytes encodedName(const std::string& name)
{
    NameBytes bytes{};
    for (int k = 1; k <= kNameLength && k <= static_cast<int>(name.size()); ++k) {
        bytes[static_cast<std::size_t>(k - 1)] = encodeNameCharacter(name, k).value_or(0);
    }
    return bytes;
}

// Starts out as if the number were shown as stored; only a value above the field's maximum changes
// what is shown. The offset, bytes and decimal text keep describing the file either way.
FieldState numberState(const CharacterRecord& record, int c, NumberField number)
{
    const auto& layout = layoutOf(number);
    const std::int64_t stored = record.number(number).stored.value_or(0);
    FieldState state{
        stored, numberOffset(number, c), littleEndian(stored, widthOf(layout.encoding)), std::to_string(stored), {},
        false};
    const auto maximum = ruleOf(number).clampMaximum;
    // Were the maximum 999, a stored 1200 would show as 999 with 1200 still in storedText, while a
    // stored 999 would pass without a note.
    if (maximum && stored > *maximum) {
        // The field clamps what an open puts into it, as it clamps typing.
        state.shown = std::int64_t{*maximum};
        state.rawNote = "stored " + std::to_string(stored) + "; the field shows at most " + std::to_string(*maximum) +
                        ", and the main editor writes " + std::to_string(*maximum) + " on its next save";
        state.editorRewrites = true;
    }
    return state;
}

// The states are filled by position: shown value, offset, bytes, stored text, note, editor flag. A
// member added to FieldState in between would shift them all. An empty stored text is filled in by
// characterFieldState.
FieldState storedFieldState(const CharacterRecord& record, int c, const CharacterField& field)
{
    switch (field.kind) {
    case FieldKind::Number: return numberState(record, c, numberFieldOf(field));
    case FieldKind::Name: {
        const NameBytes stored = record.name.stored.value_or(NameBytes{});
        const std::string name = decodeName(stored);
        FieldState state{name, characterOffset(kNameOffset, c), Bytes(stored.begin(), stored.end()), {}, {}, false};
        // Encoding the decoded name again shows whether the text carries everything the bytes do.
        // If not, the note warns that setting the name would alter them.
        if (encodedName(name) != stored) {
            state.rawNote =
                "stored bytes " + hexBytes(state.stored) + " read as \"" + name + "\"; kept unless the name is changed";
        }
        return state;
    }
    case FieldKind::Status: {
        const std::uint8_t stored = record.status.stored.value_or(0);
        const int index = statusIndexOfByte(stored);
        FieldState state{std::string(kStatusNames[static_cast<std::size_t>(index)]),
                         characterOffset(kStatusOffset, c),
                         Bytes{stored},
                         {},
                         {},
                         false};
        // A stored 0x03 shows as Normal, but Normal is written as 0x00; the two differ, so the
        // note is made.
        if (statusByteOfIndex(index) != stored) {
            state.rawNote = "stored byte " + hexByte(stored) + " shows as " + std::get<std::string>(state.shown) +
                            "; kept unless the status is changed";
        }
        return state;
    }
    case FieldKind::Equipment: {
        const EquipmentBytes stored = record.item(placeOf(field)).stored.value_or(EquipmentBytes{});
        const int code = equipmentItemCode(stored);
        FieldState state{std::int64_t{code},
                         equipmentCodeByteOffset(placeOf(field), c),
                         Bytes{stored.codeByte, stored.bankFlag},
                         {},
                         {},
                         false};
        // Code byte and bank flag are compared as a pair, so a difference in either one makes the
        // note. They are listed in the order in which characterFieldBytes returns them.
        if (equipmentBytesOf(code) != stored) {
            state.rawNote = "stored code byte " + hexByte(stored.codeByte) + " with bank flag " +
                            hexByte(stored.bankFlag) + " shows as item " + std::to_string(code) +
                            "; kept unless changed";
        }
        return state;
    }
    case FieldKind::Talent: {
        const auto& talent = talentOf(field);
        const std::uint8_t stored = talentByte(record, talent).stored.value_or(0);
        // The bytes are the whole shared byte, so two talents in one byte report the same offset
        // and the same stored text. Only the mask tells them apart.
        return {(stored & talent.mask) != 0, talentByteOffset(talent, c), Bytes{stored}, hexBytes({stored}), {}, false};
    }
    case FieldKind::Technique: {
        const std::uint8_t stored = record.technique(field.which).stored.value_or(0);
        const bool learned = techniqueLearned(stored);
        FieldState state{learned, techniqueOffset(c, field.which), Bytes{stored}, {}, {}, false};
        // Compares the stored byte with the one that would be written for the same check mark,
        // since other values can read as the same state.
        if (techniqueByte(learned) != stored) {
            state.rawNote = "stored byte " + hexByte(stored) + " shows as " + (learned ? "learned" : "not learned") +
                            "; kept unless changed";
        }
        return state;
    }
    }
    return {};
}

}  // namespace

// Numbers and talents bring their own stored text; for the rest it is the bytes in hexadecimal.
// The test for empty keeps a number's decimal text from being replaced.
FieldState characterFieldState(const CharacterRecord& record, int c, const CharacterField& field)
{
    FieldState state = storedFieldState(record, c, field);
    if (state.storedText.empty()) state.storedText = hexBytes(state.stored);
    return state;
}

// Shows the stored value as it is, with no maximum applied, so a party field never carries a note.
FieldState partyFieldState(const PartyRecord& party, PartyField field)
{
    const bool fol = field == PartyField::Fol;
    const std::int64_t stored = (fol ? party.fol : party.encounters).stored.value_or(0);
    return {stored, fol ? kFolOffset : kEncountersOffset, partyFieldBytes(field, stored), std::to_string(stored), {},
            false};
}

std::string keptTalentBitsNote(const CharacterRecord& record)
{
    const std::uint8_t stored = record.secondTalentByte.stored.value_or(0);
    // With bits 1 and 0 as the shown ones, a stored 0x05 leaves 0x04 and gets the note, while 0x02
    // leaves nothing and does not.
    if ((stored & ~kSecondTalentByteShownBits) == 0) return {};
    return "bits 7 to 2 of the second talent byte (stored " + hexByte(stored) +
           ") hold no talent the editors show; every save keeps them";
}

std::uint32_t secondTalentByteOffset(int c) { return characterOffset(kSecondTalentByteOffset, c); }

SlotState slotState(const items::InventoryRecord& inventory, int n)
{
    const auto& slot = inventory.slot(n);
    SlotState state;
    // Two bytes are put in whatever the slot holds, so the indexing below is always in range.
    state.stored = {slot.storedItemByte.value_or(0), slot.storedQuantityByte.value_or(0)};
    const auto value = items::decodeSlot({state.stored[0], state.stored[1]});
    // An unrecognised slot keeps item 0 and quantity 0, the same numbers as an empty one. This
    // flag is what keeps empty() from taking it for one.
    state.recognised = value.has_value();
    if (value) {
        state.itemCode = value->itemCode;
        state.quantity = value->quantity;
    } else {
        state.rawNote = "item byte " + hexByte(state.stored[0]) + " with quantity byte " + hexByte(state.stored[1]) +
                        " is not a slot the editors recognise; kept unless the slot is changed";
    }
    return state;
}

// Only a talent needs the record, because its byte also holds bits that are not its own. Every
// other kind is worked out from the value alone.
Bytes characterFieldBytes(const CharacterRecord& record, const CharacterField& field, const ShownValue& value)
{
    switch (field.kind) {
    case FieldKind::Number:
        return littleEndian(std::get<std::int64_t>(value), widthOf(layoutOf(numberFieldOf(field)).encoding));
    case FieldKind::Name: {
        const NameBytes bytes = encodedName(std::get<std::string>(value));
        return Bytes(bytes.begin(), bytes.end());
    }
    case FieldKind::Status: return {statusByteOfIndex(statusIndexOfName(std::get<std::string>(value)))};
    case FieldKind::Equipment: {
        const auto bytes = equipmentBytesOf(static_cast<int>(std::get<std::int64_t>(value)));
        return {bytes.codeByte, bytes.bankFlag};
    }
    case FieldKind::Talent: {
        const auto& talent = talentOf(field);
        const std::uint8_t stored = talentByte(record, talent).stored.value_or(0);
        // Changes the talent's bits and keeps the others: with 0x05 stored, setting mask 0x02
        // gives 0x07 and clearing mask 0x01 gives 0x04.
        return {static_cast<std::uint8_t>(std::get<bool>(value) ? (stored | talent.mask) : (stored & ~talent.mask))};
    }
    case FieldKind::Technique: return {techniqueByte(std::get<bool>(value))};
    }
    return {};
}

// Also used by partyFieldState for the stored bytes, so bytes before and after an edit are built
// the same way and can be compared.
Bytes partyFieldBytes(PartyField field, std::int64_t value)
{
    return littleEndian(value, widthOf(field == PartyField::Fol ? kFolEncoding : kEncountersEncoding));
}

void setCharacterField(CharacterRecord& record, const CharacterField& field, const ShownValue& value)
{
    switch (field.kind) {
    case FieldKind::Number:
        // The record takes a number as the text of its field, so the value goes in as decimal
        // digits.
        record.setNumber(numberFieldOf(field), std::to_string(std::get<std::int64_t>(value)), kChosen);
        break;
    case FieldKind::Name: record.setName(std::get<std::string>(value), kChosen); break;
    case FieldKind::Status: record.setStatus(statusIndexOfName(std::get<std::string>(value)), kChosen); break;
    case FieldKind::Equipment:
        record.setItem(placeOf(field), static_cast<int>(std::get<std::int64_t>(value)), kChosen);
        break;
    // The one kind set without a mode; a talent's state never carries a note about differing bytes
    // either.
    case FieldKind::Talent: record.setTalent(field.which, std::get<bool>(value)); break;
    case FieldKind::Technique: record.setTechnique(field.which, std::get<bool>(value), kChosen); break;
    }
}

void setPartyField(PartyRecord& party, PartyField field, std::int64_t value)
{
    if (field == PartyField::Fol) {
        party.setFol(std::to_string(value), kChosen);
    } else {
        party.setEncounters(std::to_string(value), kChosen);
    }
}

// Sets both halves, since decodeSlot judges the item byte and the quantity byte as a pair.
void setSlot(items::InventoryRecord& inventory, int n, int itemCode, int quantity)
{
    inventory.setItemCode(n, itemCode, kChosen);
    inventory.setQuantityText(n, std::to_string(quantity), kChosen);
}

// Goes by the type the value holds. The field's kind matters only for integers, where an item code
// and a plain number look alike.
std::string displayText(const CharacterField& field, const ShownValue& value)
{
    if (const auto* flag = std::get_if<bool>(&value)) return *flag ? "yes" : "no";
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    const auto number = std::get<std::int64_t>(value);
    if (field.kind == FieldKind::Equipment) return describeItem(static_cast<int>(number));
    return std::to_string(number);
}

// `check` explains in full.
std::string remarkOf(const CharacterField& field, const FieldState& state)
{
    if (state.rawNote.empty()) return {};
    // A number gets a note only when it is clamped, so its kind is enough to choose this wording.
    if (field.kind == FieldKind::Number) return "clamped: stored " + state.storedText;
    return "stored bytes " + state.storedText;
}

// Meant for a slot that was not recognised: a recognised one has no note, and the result would be
// the two offsets alone.
std::string slotRawNote(const SlotState& state, int slot)
{
    return state.rawNote + " (item byte at " + hexOffset(items::itemByteOffset(slot)) + ", quantity byte at " +
           hexOffset(items::quantityByteOffset(slot)) + ")";
}

}  // namespace quillmoor::state
