/*
 * Compares two loaded save states and words the result. compareStates pushes the differing party
 * values, characters and slots in that order, then walks the bytes outside both sides' owned spans
 * and counts those that differ. Each listed difference carries two sides with a text for people, a
 * typed value for the document and, where the two depart from what is stored, the raw bytes.
 * Fields other than talents are compared by stored bytes, not by what they show, so two values
 * that look alike can still be listed. formatDiff only reads a finished StateDiff, so comparing
 * and printing can be done apart.
 */
#include "state/StateDiff.h"

#include "storage/WorkMemory.h"

#include "character/Talents.h"
#include "state/FieldValues.h"
#include "state/Fields.h"
#include "state/ItemLookup.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace quillmoor::state {

namespace {

constexpr const char* kPastTheEnd = "past the file's end";

// How many of `count` bytes differ. Equal stretches, the most of two states
// of one game, cost a memcmp; the others are counted eight bytes at a time.
std::uint64_t differingBytes(const std::uint8_t* a, const std::uint8_t* b, std::uint64_t count)
{
    constexpr std::uint64_t kBlock = 256;
    constexpr std::uint64_t kLowBits = 0x0101010101010101;
    std::uint64_t differing = 0;
    for (std::uint64_t at = 0; at < count; at += kBlock) {
        const std::uint64_t block = std::min(kBlock, count - at);
        if (std::memcmp(a + at, b + at, block) == 0) continue;
        std::uint64_t i = at;
        for (; i + 8 <= at + block; i += 8) {
            std::uint64_t x, y;
            // memcpy lets the words start at any address; their byte order does not matter, as
            // only the number of differing bytes is wanted.
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            // One bit for each byte of the eight that differs.
            x ^= y;
            // Folds each byte's bits down to its lowest: 0x80 becomes 0x88, then 0xAA, then 0xFF.
            // The shifts add up to 7, so a bit from the byte above reaches no lower than bit 1 and
            // the mask drops it.
            x |= x >> 4;
            x |= x >> 2;
            x |= x >> 1;
            // The low bits summed into the top byte: at most 8, so no carry.
            differing += ((x & kLowBits) * kLowBits) >> 56;
        }
        for (; i < at + block; ++i) differing += a[i] != b[i];
    }
    return differing;
}

// A diff of two unrelated states words some fifteen hundred values: the
// remarks are looked at where they are, not gathered into a list first.
std::string withRemarks(std::string text, std::initializer_list<std::string_view> remarks)
{
    // Also tells whether a bracket was opened: without remarks the text comes back unchanged,
    // while "a" and "b" after 5 give "5 [a; b]".
    bool first = true;
    for (const auto remark : remarks) {
        if (remark.empty()) continue;
        text.append(first ? " [" : "; ").append(remark);
        first = false;
    }
    if (!first) text += ']';
    return text;
}

bool pastTheEnd(const StateSnapshot& state, std::uint32_t offset, std::size_t width)
{
    // Added in 64 bits, as a 32-bit sum near the top of the range would wrap round and seem to lie
    // inside the file. A value that ends exactly at the length is still inside.
    return std::uint64_t{offset} + width > state.length();
}

DiffSide fieldSide(const StateSnapshot& state, const CharacterField& field, const FieldState& fieldState)
{
    DiffSide side;
    // Quoted, so that an empty name still shows on its line.
    const std::string shown = displayText(field, fieldState.shown);
    side.text = withRemarks(field.kind == FieldKind::Name ? "\"" + shown + "\"" : shown,
                            {remarkOf(field, fieldState),
                             pastTheEnd(state, fieldState.offset, fieldState.stored.size()) ? kPastTheEnd : ""});
    side.value = documentValue(field, fieldState.shown);
    // An empty note means the value is shown as it is stored, so no raw bytes are attached.
    if (!fieldState.rawNote.empty()) side.raw = RawBytes{fieldState.offset, fieldState.stored, fieldState.rawNote};
    return side;
}

// The talents as show lists them, with the bits of the second byte that hold none.
DiffSide talentsSide(const StateSnapshot& state, int c)
{
    const auto& record = state.party.characters[static_cast<std::size_t>(c)];
    const std::uint8_t second = record.secondTalentByte.stored.value_or(0);
    std::string checked;
    DiffSide side;
    TalentChecks checks;
    for (const auto& field : characterFields()) {
        if (field.kind != FieldKind::Talent) continue;
        const bool on = std::get<bool>(characterFieldState(record, c, field).shown);
        checks.emplace_back(field.name, on);
        if (on) checked += (checked.empty() ? "" : ", ") + field.name;
    }
    const std::string note = keptTalentBitsNote(record);
    // withRemarks sees the remark through a string_view; the temporary string it views lasts until
    // this statement ends, after the text has been built.
    side.text =
        withRemarks(checked.empty() ? "none" : checked,
                    {note.empty() ? "" : "second talent byte stored " + hexBytes({second}) + ", bits 7-2 kept"});
    side.value = std::move(checks);
    if (!note.empty()) side.raw = RawBytes{secondTalentByteOffset(c), Bytes{second}, note};
    return side;
}

DiffSide slotSide(const StateSnapshot& state, int n)
{
    const SlotState slot = slotState(state.inventory, n);
    // One remark serves the whole slot, decided by its quantity byte; compareSlot tests the item
    // and quantity bytes apart when it lists them apart.
    const std::string end = pastTheEnd(state, items::quantityByteOffset(n), 1) ? kPastTheEnd : "";
    DiffSide side;
    if (slot.recognised) {
        side.text = withRemarks(describeItem(slot.itemCode) + ", quantity " + std::to_string(slot.quantity), {end});
        side.value = SlotValue{slot.itemCode, slot.quantity};
    } else {
        side.text = withRemarks("not recognised", {"bytes " + hexBytes(slot.stored), end});
        // `value` stays monostate here; the raw bytes and their note carry the slot instead.
        side.raw = RawBytes{items::itemByteOffset(n), slot.stored, slotRawNote(slot, n)};
    }
    return side;
}

// A slot is an item list and a quantity box: each is listed when it differs.
// Bytes the editors do not recognise on either side make one line of both.
void compareSlot(const StateSnapshot& a, const StateSnapshot& b, int n, std::vector<Difference>& values)
{
    const SlotState slotA = slotState(a.inventory, n);
    const SlotState slotB = slotState(b.inventory, n);
    if (slotA.stored == slotB.stored) return;
    const EditTarget target = EditTarget::slot(n);
    if (!slotA.recognised || !slotB.recognised) {
        values.push_back({target, "item, quantity", slotSide(a, n), slotSide(b, n)});
        return;
    }
    const auto end = [&](const StateSnapshot& state, std::uint32_t offset) {
        return std::string_view(pastTheEnd(state, offset, 1) ? kPastTheEnd : "");
    };
    if (slotA.itemCode != slotB.itemCode) {
        values.push_back({target,
                          slotFieldName(SlotField::Item),
                          {withRemarks(describeItem(slotA.itemCode), {end(a, items::itemByteOffset(n))}),
                           ItemValue{slotA.itemCode}, std::nullopt},
                          {withRemarks(describeItem(slotB.itemCode), {end(b, items::itemByteOffset(n))}),
                           ItemValue{slotB.itemCode}, std::nullopt}});
    }
    if (slotA.quantity != slotB.quantity) {
        values.push_back({target,
                          slotFieldName(SlotField::Quantity),
                          {withRemarks(std::to_string(slotA.quantity), {end(a, items::quantityByteOffset(n))}),
                           std::int64_t{slotA.quantity}, std::nullopt},
                          {withRemarks(std::to_string(slotB.quantity), {end(b, items::quantityByteOffset(n))}),
                           std::int64_t{slotB.quantity}, std::nullopt}});
    }
}

// Adds the differing fields in the order of characterFields(), then at most one line for the
// talent bits that no check mark shows. `c` is a record index, not a tab number.
void compareCharacter(const StateSnapshot& a, const StateSnapshot& b, int c, std::vector<Difference>& values)
{
    const auto& recordA = a.party.characters[static_cast<std::size_t>(c)];
    const auto& recordB = b.party.characters[static_cast<std::size_t>(c)];
    const EditTarget target = EditTarget::character(c);
    for (const auto& field : characterFields()) {
        const FieldState stateA = characterFieldState(recordA, c, field);
        const FieldState stateB = characterFieldState(recordB, c, field);
        // A talent is one bit of a byte it shares: only its check mark is its own.
        const bool differs =
            field.kind == FieldKind::Talent ? stateA.shown != stateB.shown : stateA.stored != stateB.stored;
        if (differs) values.push_back({target, field.name, fieldSide(a, field, stateA), fieldSide(b, field, stateB)});
    }
    const auto keptBits = [](const character::CharacterRecord& record) {
        return record.secondTalentByte.stored.value_or(0) & ~character::kSecondTalentByteShownBits;
    };
    // Only the bits outside the shown mask are compared, since a flipped check mark already has
    // its own line from the loop above.
    if (keptBits(recordA) != keptBits(recordB)) {
        values.push_back({target, "Talents", talentsSide(a, c), talentsSide(b, c)});
    }
}

DiffSide partySide(const StateSnapshot& state, const FieldState& fieldState)
{
    const auto value = std::get<std::int64_t>(fieldState.shown);
    return {withRemarks(std::to_string(value),
                        {pastTheEnd(state, fieldState.offset, fieldState.stored.size()) ? kPastTheEnd : ""}),
            value, std::nullopt};
}

std::string countOf(std::uint64_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// Equipment is held in ShownValue as a plain number, so the field's kind must be asked to turn it
// into an item. The other kinds keep the type they hold: DiffValue is built from the active
// alternative, be it number, text or check mark.
DiffValue documentValue(const CharacterField& field, const ShownValue& value)
{
    if (field.kind == FieldKind::Equipment) return ItemValue{static_cast<int>(std::get<std::int64_t>(value))};
    return std::visit([](const auto& v) { return DiffValue(v); }, value);
}

StateDiff compareStates(const StateSnapshot& a, const StateSnapshot& b)
{
    StateDiff diff;
    diff.lengthA = a.length();
    diff.lengthB = b.length();
    for (auto field : kPartyFields) {
        const FieldState stateA = partyFieldState(a.party, field);
        const FieldState stateB = partyFieldState(b.party, field);
        if (stateA.stored != stateB.stored) {
            diff.values.push_back(
                {EditTarget::party(), partyFieldName(field), partySide(a, stateA), partySide(b, stateB)});
        }
    }
    for (int tab = 1; tab <= character::kCharacterCount; ++tab)
        compareCharacter(a, b, characterIndexOfTab(tab), diff.values);
    for (int n = 1; n <= items::kSlotCount; ++n) compareSlot(a, b, n, diff.values);
    std::uint64_t from = 0;
    std::uint64_t to = std::min(diff.lengthA, diff.lengthB);
    diff.workMemoryOnly = a.workMemoryOnly || b.workMemoryOnly;
    if (diff.workMemoryOnly) {
        from = storage::kZsnesWorkMemoryOffset;
        to = std::min<std::uint64_t>(to, storage::kWorkMemoryEnd);
    }
    // Between the bytes either side's fields own.
    auto nextA = a.owned.begin();
    // Both lists of owned spans must be sorted and free of overlap, as these iterators only move
    // forward.
    auto nextB = b.owned.begin();
    std::uint64_t offset = from;
    // Example with 20 bytes each, A owning [10, 12) and B [11, 15): bytes 0-9 are compared, offset
    // goes from 10 to 12 past A's span, then to 15 past B's, and 15-19 are compared, 15 bytes in
    // all.
    while (offset < to) {
        while (nextA != a.owned.end() && nextA->end <= offset) ++nextA;
        while (nextB != b.owned.end() && nextB->end <= offset) ++nextB;
        // The nearest span start on either side; a side with no spans left gives `to`, which is
        // beyond offset and so does not stop the walk.
        const std::uint64_t ownedFrom =
            std::min(nextA != a.owned.end() ? nextA->begin : to, nextB != b.owned.end() ? nextB->begin : to);
        // At least one span holds offset here, and the skipping above dropped those ending at or
        // before it, so offset grows and the loop ends.
        if (ownedFrom <= offset) {
            // Inside an owned span: on past it.
            offset = std::max(nextA != a.owned.end() && nextA->begin <= offset ? nextA->end : offset,
                              nextB != b.owned.end() && nextB->begin <= offset ? nextB->end : offset);
            continue;
        }
        // Spans may begin past the shorter file's end, so the stretch is cut at `to`, keeping both
        // reads inside their buffers.
        const std::uint64_t end = std::min(ownedFrom, to);
        diff.otherBytes += differingBytes(a.bytes.data() + offset, b.bytes.data() + offset, end - offset);
        offset = end;
    }
    return diff;
}

std::string formatDiff(const StateDiff& diff, const std::string& nameA, const std::string& nameB)
{
    std::string text = nameA + " -> " + nameB + ": ";
    text += diff.values.empty() ? "no values differ" : countOf(diff.values.size(), "value differs", "values differ");
    text += "\n";
    // A heading for each value, the texts where they are.
    std::vector<std::string> headings;
    headings.reserve(diff.values.size());
    std::vector<ChangeLine> lines;
    lines.reserve(diff.values.size());
    for (const auto& value : diff.values) headings.push_back(targetHeading(value.target));
    for (std::size_t i = 0; i < diff.values.size(); ++i) {
        const auto& value = diff.values[i];
        lines.push_back({headings[i], value.field, value.a.text, value.b.text});
    }
    text += formatChangeLines(lines);
    // With only the work memory compared, the file lengths say nothing about the game, so they are
    // left out, as StateDiff::any() does.
    const bool lengthsDiffer = !diff.workMemoryOnly && diff.lengthA != diff.lengthB;
    if (diff.otherBytes > 0 || lengthsDiffer) {
        // The line also appears when only the lengths differ: for 100 and 120 bytes it reads "No
        // other byte differs in the first 100 bytes; A is 100 bytes long, B 120".
        text += diff.otherBytes == 0 ? std::string("No other byte differs")
                                     : countOf(diff.otherBytes, "other byte differs", "other bytes differ");
        if (diff.workMemoryOnly) text += " in the game's work memory";
        if (lengthsDiffer) {
            text += " in the first " + std::to_string(std::min(diff.lengthA, diff.lengthB)) + " bytes; " + nameA +
                    " is " + std::to_string(diff.lengthA) + " bytes long, " + nameB + " " +
                    std::to_string(diff.lengthB);
        }
        text += "\n";
    }
    return text;
}

}  // namespace quillmoor::state
