/*
 * Ties each field to the kind of control that shows it, then reads and sets the records through
 * that tie. controlOf sorts the fields into texts, lists and checks, and the getters and setters
 * turn away an id that is not valid or not of their kind before they touch a record. Past that
 * point a switch or an if needs to tell apart only the kinds that are left. The setters hand the
 * history the tracked value about to change together with a lambda that changes it, so the records
 * and the history must outlive this object.
 */
#include "state/FieldControls.h"

#include "catalogue/ItemCatalogue.h"
#include "character/StatusCodes.h"

namespace quillmoor::state {

namespace {

using character::EquipmentPlace;
using character::NumberField;

// The quantity box's rule as a text rule: digits, two of them, and the
// quantity change rule in place of a clamp.
constexpr character::TextFieldRule kQuantityRule{character::KeyRule::Digits, items::kQuantityLength, std::nullopt};

bool inRange(int value, int first, int last) { return value >= first && value <= last; }

// Null for an id that is not valid and for a party or slot field, so one null test covers all
// three cases before a caller looks up the character. The pointer leads into the id itself and is
// good only as long as that id lives.
const CharacterField* characterFieldOf(const FieldId& id)
{
    return isValid(id) && id.target.kind == EditTarget::Kind::Character ? std::get_if<CharacterField>(&id.field)
                                                                        : nullptr;
}

}  // namespace

// Slot and party fields are answered first because std::get throws when the variant holds another
// alternative.
ControlKind controlOf(const EditField& field)
{
    if (const auto* slot = std::get_if<SlotField>(&field)) {
        return *slot == SlotField::Item ? ControlKind::List : ControlKind::Text;
    }
    if (std::holds_alternative<PartyField>(field)) return ControlKind::Text;
    switch (std::get<CharacterField>(field).kind) {
    case FieldKind::Number:
    case FieldKind::Name: return ControlKind::Text;
    case FieldKind::Status:
    case FieldKind::Equipment: return ControlKind::List;
    case FieldKind::Talent:
    case FieldKind::Technique: return ControlKind::Check;
    }
    // Each listed kind returns inside the switch, so only a kind value outside the list comes
    // here.
    return ControlKind::Text;
}

// An empty result is also how setText learns that a field takes no text, so a new text field needs
// a rule here as well as a kind in controlOf.
std::optional<character::TextFieldRule> textRuleOf(const EditField& field)
{
    if (const auto* slot = std::get_if<SlotField>(&field)) {
        if (*slot == SlotField::Quantity) return kQuantityRule;
        return std::nullopt;
    }
    if (const auto* party = std::get_if<PartyField>(&field)) {
        return *party == PartyField::Fol ? character::kFolRule : character::kEncountersRule;
    }
    const auto& character = std::get<CharacterField>(field);
    if (character.kind == FieldKind::Name) return character::kNameRule;
    if (character.kind == FieldKind::Number) return character::ruleOf(static_cast<NumberField>(character.which));
    return std::nullopt;
}

// After the first test a slot field can only be the quantity, and a character field only a name or
// a number, which is why the last line casts without another test.
std::string FieldControls::text(const FieldId& id) const
{
    if (!isValid(id) || controlOf(id.field) != ControlKind::Text) return {};
    switch (id.target.kind) {
    case EditTarget::Kind::Party:
        return std::get<PartyField>(id.field) == PartyField::Fol ? party_.fol.shown : party_.encounters.shown;
    case EditTarget::Kind::Slot: return inventory_.slot(id.target.number).quantityText;
    case EditTarget::Kind::Character: break;
    }
    const auto& field = std::get<CharacterField>(id.field);
    const auto& record = party_.character(id.target.number);
    if (field.kind == FieldKind::Name) return record.name.shown;
    return record.number(static_cast<NumberField>(field.which)).shown;
}

// A slot or equipment field gives an item code and a status field its place among the status
// names. Refusal is -1 because 0 is a real entry in both lists.
int FieldControls::index(const FieldId& id) const
{
    if (!isValid(id) || controlOf(id.field) != ControlKind::List) return -1;
    if (id.target.kind == EditTarget::Kind::Slot) return inventory_.slot(id.target.number).itemCode;
    const auto& field = std::get<CharacterField>(id.field);
    const auto& record = party_.character(id.target.number);
    if (field.kind == FieldKind::Status) return record.status.shown;
    return record.item(static_cast<EquipmentPlace>(field.which)).shown;
}

// False means either a clear box or a field that has no box; controlOf tells the two apart.
bool FieldControls::checked(const FieldId& id) const
{
    const CharacterField* field = characterFieldOf(id);
    if (field == nullptr) return false;
    const auto& record = party_.character(id.target.number);
    if (field->kind == FieldKind::Talent) return record.talent(field->which);
    if (field->kind == FieldKind::Technique) return record.technique(field->which).shown;
    return false;
}

// The returned text is what went into the record, which may differ from what was passed in, so a
// control should show the returned one. A refused field returns an empty text without a beep, the
// same as a text field that was emptied.
TypedText FieldControls::setText(const FieldId& id, const std::string& text)
{
    if (!isValid(id)) return {};
    const auto rule = textRuleOf(id.field);
    if (!rule) return {};
    TypedText change{text, false};
    if (id.target.kind == EditTarget::Kind::Slot) {
        // kQuantityRule has no maximum, so a quantity is limited here by its own rule, and it does
        // not beep.
        if (auto limited = items::clampQuantity(text)) change.text = *limited;
    } else if (rule->clampMaximum) {
        // The beep goes with a replaced text: when clampToMaximum gives no value, the text stays
        // as typed and silent.
        if (auto clamped = character::clampToMaximum(text, *rule->clampMaximum)) change = {*clamped, true};
    }
    // Bound to change.text, so the text stored and the text returned are the same. The lambdas
    // below capture it and other locals by reference, so they must not be kept beyond the call.
    const std::string& shown = change.text;
    switch (id.target.kind) {
    case EditTarget::Kind::Party:
        if (std::get<PartyField>(id.field) == PartyField::Fol) {
            history_.change(
                party_.fol, [&] { party_.setFol(shown); }, StepKind::Typing);
        } else {
            history_.change(
                party_.encounters, [&] { party_.setEncounters(shown); }, StepKind::Typing);
        }
        break;
    case EditTarget::Kind::Slot: {
        const int n = id.target.number;
        // The whole slot goes to the history, item and quantity together, just as setIndex passes
        // it for an item choice.
        history_.change(
            inventory_.slot(n), [&] { inventory_.setQuantityText(n, shown); }, StepKind::Typing);
        break;
    }
    case EditTarget::Kind::Character: {
        const auto& field = std::get<CharacterField>(id.field);
        auto& record = party_.character(id.target.number);
        if (field.kind == FieldKind::Name) {
            history_.change(
                record.name, [&] { record.setName(shown); }, StepKind::Typing);
        } else {
            const auto number = static_cast<NumberField>(field.which);
            history_.change(
                record.number(number), [&] { record.setNumber(number, shown); }, StepKind::Typing);
        }
        break;
    }
    }
    return change;
}

void FieldControls::setIndex(const FieldId& id, int index)
{
    if (!isValid(id) || controlOf(id.field) != ControlKind::List) return;
    // Of the slot fields only the item is a list, so whatever is not a character field here holds
    // an item code. Among character fields the lists are equipment and status.
    const bool isItem = !std::holds_alternative<CharacterField>(id.field) ||
                        std::get<CharacterField>(id.field).kind == FieldKind::Equipment;
    // The last index allowed is one below the count: a list of five names would take 0 to 4. An
    // index outside that leaves before the history is called, so it makes no step.
    const int last = isItem ? catalogue::kItemCodeCount - 1 : static_cast<int>(character::kStatusNames.size()) - 1;
    if (!inRange(index, 0, last)) return;
    if (id.target.kind == EditTarget::Kind::Slot) {
        const int n = id.target.number;
        history_.change(inventory_.slot(n), [&] { inventory_.setItemCode(n, index); });
        return;
    }
    const auto& field = std::get<CharacterField>(id.field);
    auto& record = party_.character(id.target.number);
    if (field.kind == FieldKind::Status) {
        history_.change(record.status, [&] { record.setStatus(index); });
    } else {
        const auto place = static_cast<EquipmentPlace>(field.which);
        history_.change(record.item(place), [&] { record.setItem(place, index); });
    }
}

void FieldControls::setChecked(const FieldId& id, bool checked)
{
    const CharacterField* field = characterFieldOf(id);
    // Leaves only talents and techniques, so the else below needs no test of its own.
    if (field == nullptr || controlOf(id.field) != ControlKind::Check) return;
    auto& record = party_.character(id.target.number);
    const int which = field->which;
    if (field->kind == FieldKind::Talent) {
        // Talents share a byte, so the history follows that byte and not the single check mark.
        history_.change(record.talentByte(which), [&] { record.setTalent(which, checked); });
    } else {
        history_.change(record.technique(which), [&] { record.setTechnique(which, checked); });
    }
}

}  // namespace quillmoor::state
