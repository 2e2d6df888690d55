/*
 * Copies the values of one loaded save state into the records of another and lists what changed.
 * copyValues drives a Copier over the party fields, the characters in tab order and the slots;
 * each step compares both sides first, skips equal ones, writes the target and adds a change.
 * Writing has two ways: the stored bytes are taken over where the source has them, otherwise the
 * shown value is set as an edit. The records are changed in memory only, and values taken over are
 * marked unsaved for a later save.
 */
#include "state/ValueCopy.h"

#include "character/Talents.h"
#include "items/InventoryLayout.h"
#include "state/FieldValues.h"
#include "state/ItemLookup.h"

namespace quillmoor::state {

namespace {

using namespace quillmoor::character;

// The source's value as it stores it: the next save writes its raw value, as
// it writes back what an open read. A value the source could not read (past
// the end of a short file) has no raw value: the target takes the value the
// source shows, as a window would write it.
template <typename Shown, typename Raw>
bool takeStored(opensave::Tracked<Shown, Raw>& to, const opensave::Tracked<Shown, Raw>& from)
{
    // Nothing is touched on false, so the caller can fall back to setting the shown value.
    if (!from.stored) return false;
    to.shown = from.shown;
    to.stored = from.stored;
    // `changed` off with `unsaved` on marks a value that awaits saving but was not edited, so the
    // raw form in `stored` stands.
    to.changed = false;
    to.unsaved = true;
    return true;
}

// How the change list names a value: a number by what the file stores, any
// other value as shown, with its bytes when they show otherwise.
std::string changeText(const CharacterField& field, const FieldState& state)
{
    if (field.kind == FieldKind::Number) return state.storedText;
    std::string text = displayText(field, state.shown);
    if (!state.rawNote.empty()) text += " [stored bytes " + state.storedText + "]";
    return text;
}

std::string slotText(const SlotState& state)
{
    return state.recognised ? describeItem(state.itemCode) + ", quantity " + std::to_string(state.quantity)
                            : "not recognised [bytes " + hexBytes(state.stored) + "]";
}

class Copier {
public:
    Copier(PartyRecord& party, items::InventoryRecord& inventory) : party_(party), inventory_(inventory) {}

    void partyValue(const PartyRecord& from, PartyField field)
    {
        // Both states are taken before the write: `before` must still hold the old text when the
        // change is listed.
        const FieldState before = partyFieldState(party_, field);
        const FieldState after = partyFieldState(from, field);
        if (before.stored == after.stored) return;
        const bool fol = field == PartyField::Fol;
        auto& value = fol ? party_.fol : party_.encounters;
        if (!takeStored(value, fol ? from.fol : from.encounters)) {
            setPartyField(party_, field, std::get<std::int64_t>(after.shown));
        }
        changed(EditTarget::party(), partyFieldName(field), before.storedText, after.storedText, before);
    }

    void character(const CharacterRecord& from, int c)
    {
        CharacterRecord& to = party_.characters[static_cast<std::size_t>(c)];
        // The talents share two bytes: each bit is compared from the bytes as
        // the open read them, and the bytes are set once all are known.
        const CharacterRecord read = to;
        for (const auto& field : characterFields()) {
            const FieldState before = characterFieldState(read, c, field);
            const FieldState after = characterFieldState(from, c, field);
            if (field.kind == FieldKind::Talent) {
                // Talents are compared by check mark, since the stored byte also holds their
                // neighbours' bits; equal marks leave the target's bit alone.
                if (before.shown == after.shown) continue;
                setTalentBit(to, from, field.which);
            } else {
                if (before.stored == after.stored) continue;
                if (!take(to, from, field)) setCharacterField(to, field, after.shown);
            }
            changed(EditTarget::character(c), field.name, changeText(field, before), changeText(field, after), before);
        }
    }

    void slot(const items::InventoryRecord& from, int n)
    {
        const SlotState before = slotState(inventory_, n);
        const SlotState after = slotState(from, n);
        if (before.stored == after.stored) return;
        const auto& source = from.slot(n);
        // A slot is taken whole: if either byte is missing in the source, both are set from the
        // item and quantity it shows.
        if (source.storedItemByte && source.storedQuantityByte) {
            auto& slot = inventory_.slot(n);
            slot.itemCode = source.itemCode;
            slot.quantityText = source.quantityText;
            slot.storedItemByte = source.storedItemByte;
            slot.storedQuantityByte = source.storedQuantityByte;
            slot.recognised = source.recognised;
            // The same pair of flags as takeStored sets.
            slot.changed = false;
            slot.unsaved = true;
        } else {
            setSlot(inventory_, n, after.itemCode, after.quantity);
        }
        // Lists item and quantity as one change with two one-byte spans, since the two bytes have
        // separate offsets.
        outcome_.changes.push_back({targetHeading(EditTarget::slot(n)),
                                    "item, quantity",
                                    slotText(before),
                                    slotText(after),
                                    items::quantityByteOffset(n),
                                    {{items::itemByteOffset(n), 1}, {items::quantityByteOffset(n), 1}}});
    }

    // Moves the list out, so it is to be called once, after the last copy.
    EditOutcome finish() { return std::move(outcome_); }

private:
    static bool take(CharacterRecord& to, const CharacterRecord& from, const CharacterField& field)
    {
        switch (field.kind) {
        case FieldKind::Number: {
            const auto number = static_cast<NumberField>(field.which);
            return takeStored(to.number(number), from.number(number));
        }
        case FieldKind::Name: return takeStored(to.name, from.name);
        case FieldKind::Status: return takeStored(to.status, from.status);
        case FieldKind::Equipment: {
            const auto place = static_cast<EquipmentPlace>(field.which);
            return takeStored(to.item(place), from.item(place));
        }
        case FieldKind::Technique: return takeStored(to.technique(field.which), from.technique(field.which));
        // character() handles talents through setTalentBit before it would call this, so that path
        // does not arrive here.
        case FieldKind::Talent: break;
        }
        return false;
    }

    // The talent's bit as the source stores it; the byte's other bits stay.
    static void setTalentBit(CharacterRecord& to, const CharacterRecord& from, int talentIndex)
    {
        const auto& talent = kTalents[static_cast<std::size_t>(talentIndex)];
        const bool first = talent.byte == TalentByte::First;
        auto& byte = first ? to.firstTalentByte : to.secondTalentByte;
        const auto& source = first ? from.firstTalentByte : from.secondTalentByte;
        // Merging raw bytes needs a stored byte on both sides and a target not yet edited;
        // otherwise the bit goes through setTalent, which is given the state the source shows.
        if (!byte.stored || !source.stored || byte.changed) {
            to.setTalent(talentIndex, (source.shown & talent.mask) != 0);
            return;
        }
        // Example: target 0xA1, source 0x02 and mask 0x02 give 0xA1 | 0x02 = 0xA3, so the target's
        // other bits survive.
        const auto raw = static_cast<std::uint8_t>((*byte.stored & ~talent.mask) | (*source.stored & talent.mask));
        byte.stored = raw;
        // The second byte shows only part of its bits, so the rest stay in `stored` and are masked
        // out of `shown`.
        byte.shown = first ? raw : static_cast<std::uint8_t>(raw & kSecondTalentByteShownBits);
        byte.unsaved = true;
    }

    void changed(const EditTarget& target, const std::string& field, std::string before, std::string after,
                 const FieldState& state)
    {
        // The width comes from the stored bytes and must be at least 1: a two-byte value at 0x100
        // gives 0x100 + 2 - 1 = 0x101, the offset of its last byte, and the span {0x100, 2}.
        const auto width = static_cast<std::uint32_t>(state.stored.size());
        outcome_.changes.push_back({targetHeading(target),
                                    field,
                                    std::move(before),
                                    std::move(after),
                                    state.offset + width - 1,
                                    {{state.offset, width}}});
    }

    PartyRecord& party_;
    items::InventoryRecord& inventory_;
    EditOutcome outcome_;
};

}  // namespace

EditOutcome copyValues(const PartyRecord& fromParty, const items::InventoryRecord& fromInventory, PartyRecord& party,
                       items::InventoryRecord& inventory, CopyParts parts)
{
    Copier copier(party, inventory);
    // The two parts are independent; with neither chosen the outcome lists no changes.
    if (parts.party) {
        for (auto field : kPartyFields) copier.partyValue(fromParty, field);
        // Walks tabs, not record indices, so changes come in the order compareStates lists
        // characters.
        for (int tab = 1; tab <= kCharacterCount; ++tab) {
            const int c = characterIndexOfTab(tab);
            copier.character(fromParty.characters[static_cast<std::size_t>(c)], c);
        }
    }
    if (parts.inventory) {
        for (int n = 1; n <= items::kSlotCount; ++n) copier.slot(fromInventory, n);
    }
    return copier.finish();
}

}  // namespace quillmoor::state
