/*
 * Applies a batch of edits, given as text, to a party record and an inventory, and collects the
 * problems, notes and changes that come of it. Character and party values are checked and set as
 * soon as they are added; slot requests are only queued, because a slot's item and quantity are
 * encoded together, and are worked through at the end. A refused request does not stop the rest,
 * so the records may already hold some edits when problems are returned. The formatting functions
 * work on the finished changes and touch neither record.
 */
#include "state/EditPlan.h"

#include "character/FieldRules.h"
#include "character/StatusCodes.h"
#include "state/FieldValues.h"
#include "state/ItemLookup.h"
#include "state/ValueRules.h"

#include <algorithm>
#include <map>

namespace quillmoor::state {

namespace {

using namespace quillmoor::character;

// A rule without a clamp maximum hands on nullopt, not 0, so that "no clamp" stays distinct from a
// clamp at zero.
NumberRule numberRuleOf(const TextFieldRule& rule)
{
    return {rule.maxLength, rule.clampMaximum ? std::optional<std::int64_t>(*rule.clampMaximum) : std::nullopt};
}

constexpr NumberRule kQuantityRule{2, items::kMaxQuantity};  // the quantity box: two digits, above 20 is 20

// The value a field's text gives, checked by the field's rules.
Checked<ShownValue> checkValue(const CharacterField& field, const std::string& text)
{
    // Rewraps a checked value of whatever type as a ShownValue, keeping its problem or note.
    // Status and equipment build their own result because their value is converted first: a status
    // to its name, an item code to a 64-bit number.
    auto pass = [](auto checked) {
        if (!checked) return Checked<ShownValue>::refuse(checked.problem);
        return Checked<ShownValue>::accept(ShownValue(*checked.value), checked.note);
    };
    switch (field.kind) {
    case FieldKind::Number: return pass(checkNumber(text, numberRuleOf(ruleOf(static_cast<NumberField>(field.which)))));
    case FieldKind::Name: return pass(checkName(text));
    case FieldKind::Status: {
        auto checked = checkStatus(text);
        if (!checked) return Checked<ShownValue>::refuse(checked.problem);
        return Checked<ShownValue>::accept(
            ShownValue(std::string(kStatusNames[static_cast<std::size_t>(*checked.value)])));
    }
    case FieldKind::Equipment: {
        auto checked = checkItem(text);
        if (!checked) return Checked<ShownValue>::refuse(checked.problem);
        return Checked<ShownValue>::accept(ShownValue(std::int64_t{*checked.value}));
    }
    case FieldKind::Talent:
    case FieldKind::Technique: return pass(checkSwitch(text));
    }
    return Checked<ShownValue>::refuse("unknown field");
}

// Serves one batch. It holds references to both records and pointers to the queued requests, so
// all of them must outlive the call to finish().
class Planner {
public:
    Planner(PartyRecord& party, items::InventoryRecord& inventory) : party_(party), inventory_(inventory) {}

    void add(const EditRequest& request)
    {
        // The label is half of the duplicate key, so two fields of one target must not share a
        // label. The first request for a field stands and only the later ones are refused, even
        // when their texts agree.
        const std::string name = fieldLabel(request.field);
        if (std::find_if(seen_.begin(), seen_.end(),
                         [&](const auto& s) { return s.first == request.target && s.second == name; }) != seen_.end()) {
            refuse(request, "named more than once");
            return;
        }
        seen_.emplace_back(request.target, name);

        // The field must hold the alternative that the target's kind implies; std::get throws on a
        // mismatch.
        switch (request.target.kind) {
        case EditTarget::Kind::Character: character(request, std::get<CharacterField>(request.field)); break;
        case EditTarget::Kind::Party: partyValue(request, std::get<PartyField>(request.field)); break;
        case EditTarget::Kind::Slot: slots_[request.target.number].push_back(&request); break;
        }
    }

    EditOutcome finish()
    {
        // The map is ordered, so slots are handled by ascending number, after every character and
        // party value, whatever order the requests came in. The outcome is moved out, so this is
        // to be called once.
        for (const auto& [n, requests] : slots_) slot(n, requests);
        return std::move(outcome_);
    }

private:
    void refuse(const EditRequest& request, const std::string& why)
    {
        outcome_.problems.push_back(request.origin + ": " + why);
    }

    void note(const EditRequest& request, const std::string& what)
    {
        if (!what.empty()) outcome_.notes.push_back(request.origin + ": " + what);
    }

    void changed(const EditTarget& target, const std::string& field, std::string before, std::string after,
                 std::uint32_t lastOffset, std::vector<ByteRange> fields)
    {
        outcome_.changes.push_back(
            {targetHeading(target), field, std::move(before), std::move(after), lastOffset, std::move(fields)});
    }

    // A number that is the file's own value is no change, even one the window
    // could not take (a negative number, or more digits than the field holds).
    static bool isStoredNumber(const std::string& text, std::int64_t stored)
    {
        // Text that does not parse is simply not the stored number; it goes on to the field's
        // check, which decides on it.
        const auto value = parseWholeNumber(text);
        return value && *value == stored;
    }

    void character(const EditRequest& request, const CharacterField& field)
    {
        // The target's number is used directly as an index, so it must lie within characters. The
        // state is read before anything is set, which keeps the old value and bytes for the
        // report.
        auto& record = party_.characters[static_cast<std::size_t>(request.target.number)];
        const FieldState state = characterFieldState(record, request.target.number, field);
        if (field.kind == FieldKind::Number &&
            isStoredNumber(request.text, record.number(static_cast<NumberField>(field.which)).stored.value_or(0))) {
            return;
        }
        const auto checked = checkValue(field, request.text);
        if (!checked) return refuse(request, checked.problem);
        note(request, checked.note);
        const ShownValue& value = *checked.value;
        // The value as given, before any clamp: an edited 1500 is not the exported 1000.
        const bool asExported = field.kind == FieldKind::Number
                                    ? parseWholeNumber(request.text) == std::get<std::int64_t>(state.shown)
                                    : value == state.shown;
        // Suppose 1200 is stored and shown clamped as 1000. The text "1000" with acknowledgedBytes
        // equal to the stored bytes leaves the 1200 alone; without them, the same text goes on and
        // replaces it.
        if (request.acknowledgedBytes == state.stored && asExported) return;
        // Compares encoded bytes, so a value that would write what is already there is not
        // reported as a change. A note from the check has been kept by then.
        if (characterFieldBytes(record, field, value) == state.stored) return;

        setCharacterField(record, field, value);
        // Before is what the file holds: a clamped number by its stored value.
        std::string before = field.kind == FieldKind::Number ? state.storedText : displayText(field, state.shown);
        if (field.kind != FieldKind::Number && !state.rawNote.empty())
            before += " [stored bytes " + state.storedText + "]";
        // The last offset is inclusive: a field of 2 bytes at offset 100 ends at 101. The range
        // beside it takes a start and a length instead.
        changed(request.target, field.name, before, displayText(field, value),
                state.offset + static_cast<std::uint32_t>(state.stored.size()) - 1,
                {{state.offset, static_cast<std::uint32_t>(state.stored.size())}});
    }

    void partyValue(const EditRequest& request, PartyField field)
    {
        const FieldState state = partyFieldState(party_, field);
        const auto stored = std::get<std::int64_t>(state.shown);
        if (isStoredNumber(request.text, stored)) return;
        const auto checked =
            checkNumber(request.text, numberRuleOf(field == PartyField::Fol ? kFolRule : kEncountersRule));
        if (!checked) return refuse(request, checked.problem);
        note(request, checked.note);
        // A clamped number can land on the stored one: with a maximum of 500 and 500 stored, 900
        // leaves a note but no change.
        if (*checked.value == stored) return;
        setPartyField(party_, field, *checked.value);
        changed(EditTarget::party(), partyFieldName(field), std::to_string(stored), std::to_string(*checked.value),
                state.offset + static_cast<std::uint32_t>(state.stored.size()) - 1,
                {{state.offset, static_cast<std::uint32_t>(state.stored.size())}});
    }

    // Starts from the slot's present item and quantity, so a request for one of them keeps the
    // other.
    void slot(int n, const std::vector<const EditRequest*>& requests)
    {
        const SlotState state = slotState(inventory_, n);
        int item = state.itemCode;
        int quantity = state.quantity;
        bool valid = true;
        for (const auto* request : requests) {
            if (std::get<SlotField>(request->field) == SlotField::Item) {
                const auto checked = checkItem(request->text);
                if (!checked) {
                    refuse(*request, checked.problem);
                    // Goes on to the next request instead of returning, so that bad text in both
                    // item and quantity is reported for both. One refusal is enough to leave the
                    // whole slot as it was.
                    valid = false;
                    continue;
                }
                item = *checked.value;
            } else {
                const auto checked = checkNumber(request->text, kQuantityRule);
                if (!checked) {
                    refuse(*request, checked.problem);
                    valid = false;
                    continue;
                }
                note(*request, checked.note);
                quantity = static_cast<int>(*checked.value);
            }
        }
        if (!valid) return;
        const auto bytes = items::encodeSlot({item, quantity});
        if (Bytes{bytes.itemByte, bytes.quantityByte} == state.stored) return;
        // With a single request, the part not named comes from slotState rather than from the
        // user, so the note tells what it has become. When both parts are given there is nothing
        // to tell.
        if (!state.recognised && requests.size() == 1) {
            note(*requests.front(), std::string("the slot held bytes the editors do not recognise; its ") +
                                        (std::get<SlotField>(requests.front()->field) == SlotField::Item
                                             ? "quantity is now 0"
                                             : "item is now " + describeItem(0)));
        }
        setSlot(inventory_, n, item, quantity);
        const std::string before = state.recognised
                                       ? describeItem(state.itemCode) + ", quantity " + std::to_string(state.quantity)
                                       : "not recognised [bytes " + hexBytes(state.stored) + "]";
        // Item and quantity each have their own offset, hence two ranges of one byte, reported as
        // one change.
        changed(EditTarget::slot(n), "item, quantity", before,
                describeItem(item) + ", quantity " + std::to_string(quantity), items::quantityByteOffset(n),
                {{items::itemByteOffset(n), 1}, {items::quantityByteOffset(n), 1}});
    }

    PartyRecord& party_;
    items::InventoryRecord& inventory_;
    // Each target and field label accepted so far, including those whose text was refused
    // afterwards.
    std::vector<std::pair<EditTarget, std::string>> seen_;
    std::map<int, std::vector<const EditRequest*>> slots_;
    EditOutcome outcome_;
};

}  // namespace

std::string fieldLabel(const EditField& field)
{
    if (const auto* character = std::get_if<CharacterField>(&field)) return character->name;
    if (const auto* party = std::get_if<PartyField>(&field)) return partyFieldName(*party);
    return slotFieldName(std::get<SlotField>(field));
}

std::string targetHeading(const EditTarget& target)
{
    switch (target.kind) {
    case EditTarget::Kind::Character: return characterHeading(target.number);
    case EditTarget::Kind::Party: return "Party";
    case EditTarget::Kind::Slot: return "Slot " + std::to_string(target.number);
    }
    return {};
}

EditOutcome applyEdits(const std::vector<EditRequest>& requests, PartyRecord& party, items::InventoryRecord& inventory)
{
    Planner planner(party, inventory);
    for (const auto& request : requests) planner.add(request);
    return planner.finish();
}

// Keeps only the four texts of each change; the offsets and byte ranges do not appear in the
// output.
std::string formatChanges(const std::vector<Change>& changes)
{
    std::vector<ChangeLine> lines;
    lines.reserve(changes.size());
    for (const auto& change : changes) lines.push_back({change.target, change.field, change.before, change.after});
    return formatChangeLines(lines);
}

// Goes over the changes once for the column widths and again for the text, since the first line's
// padding depends on the longest entry. An empty list gives an empty string.
std::string formatChangeLines(const std::vector<ChangeLine>& changes)
{
    std::size_t targetWidth = 0;
    std::size_t fieldWidth = 0;
    for (const auto& change : changes) {
        targetWidth = std::max(targetWidth, change.target.size());
        fieldWidth = std::max(fieldWidth, change.field.size());
    }
    // The 11 is what each line adds to its texts: 2 spaces of indent, 2 after each of the two
    // columns, 4 for the arrow with its spaces and 1 for the newline.
    std::size_t size = 0;
    for (const auto& change : changes)
        size += targetWidth + fieldWidth + change.before.size() + change.after.size() + 11;
    std::string text;
    text.reserve(size);
    for (const auto& change : changes) {
        // The width is the maximum over these same lines, so the subtraction cannot wrap. With
        // "Slot 12" as the longest target, "Party" is followed by 7 - 5 + 2 = 4 spaces.
        text.append("  ").append(change.target).append(targetWidth - change.target.size() + 2, ' ');
        text.append(change.field).append(fieldWidth - change.field.size() + 2, ' ');
        text.append(change.before).append(" -> ").append(change.after).append("\n");
    }
    return text;
}

}  // namespace quillmoor::state
