/*
 * Turns field names between the text people and front ends use and the typed identifiers of the
 * editor. Typed names go through one normalising step on both sides of the comparison, so spelling
 * variants meet. Keys follow a stricter path: parseFieldKey splits the text, borrows the same
 * lenient lookups, then accepts the result only if the name is spelt exactly as fieldKey spells
 * it. The numbers in keys are held to the same ranges that isValid applies.
 */
#include "state/Fields.h"

#include "items/InventoryLayout.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace quillmoor::state {

std::string partyFieldName(PartyField field) { return field == PartyField::Fol ? "Fol" : "Encounters"; }

// These words also go into slot keys, and findSlotField keeps its own copies of them. Change one
// side alone and parseFieldKey no longer reads the keys that fieldKey writes.
std::string slotFieldName(SlotField field) { return field == SlotField::Item ? "item" : "quantity"; }

std::string normalisedName(std::string_view typed)
{
    std::string name;
    for (char c : typed) {
        if (c == ' ' || c == '-' || c == '_') continue;
        // The cast comes first because tolower is undefined for a negative char, which a byte
        // above 127 can be.
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

std::optional<CharacterField> findCharacterField(std::string_view typed)
{
    const std::string wanted = normalisedName(typed);
    const auto& fields = characterFields();
    // The fields' names as they compare, made once: an import looks up every
    // field of eight characters.
    static const std::vector<std::string> names = [&fields] {
        std::vector<std::string> normalised;
        for (const auto& field : fields) normalised.push_back(normalisedName(field.name));
        return normalised;
    }();
    const auto found = std::find(names.begin(), names.end(), wanted);
    if (found == names.end()) return std::nullopt;
    // A position in the names table is a position in the fields, so both must keep the same order
    // and length for the whole run.
    return fields[static_cast<std::size_t>(found - names.begin())];
}

std::optional<PartyField> findPartyField(std::string_view typed)
{
    const std::string wanted = normalisedName(typed);
    for (auto field : kPartyFields) {
        if (normalisedName(partyFieldName(field)) == wanted) return field;
    }
    return std::nullopt;
}

std::optional<SlotField> findSlotField(std::string_view typed)
{
    const std::string wanted = normalisedName(typed);
    if (wanted == "item") return SlotField::Item;
    if (wanted == "qty" || wanted == "quantity") return SlotField::Quantity;
    return std::nullopt;
}

bool namesAllTechniques(std::string_view typed) { return normalisedName(typed) == "techniques"; }

std::string characterFieldNames()
{
    std::string names;
    for (const auto& field : characterFields()) {
        // The techniques share one entry: those numbered above 1 are skipped, and the one left
        // prints the text for the whole range.
        if (field.kind == FieldKind::Technique && field.which > 1) continue;
        if (!names.empty()) names += ", ";
        names += field.kind == FieldKind::Technique ? "Tech 1 to Tech 32, Techniques (all or none)" : field.name;
    }
    return names;
}

std::string tabCaptionOfIndex(int characterIndex) { return character::tabCaption(tabOfCharacterIndex(characterIndex)); }

namespace {

std::optional<int> wholeNumber(std::string_view text)
{
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so "12a" yields 12 with the end short
    // of the text; comparing the end refuses it. A number too big for int comes back as an error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The field's name exactly as fieldKey writes it.
template <typename Field>
std::optional<Field> exactly(std::optional<Field> found, std::string_view name, std::string (*nameOf)(Field))
{
    // The lookups forgive case and separators, and "qty" finds the quantity field; a key may not.
    // "slot.3.qty" is found, but its name is "quantity", so it is refused.
    if (found && nameOf(*found) == name) return found;
    return std::nullopt;
}

// Gives the name member the function shape that exactly takes, as the other two name functions
// have.
std::string characterFieldName(CharacterField field) { return field.name; }

}  // namespace

bool isValid(const FieldId& id)
{
    // The variant can hold a field of a different kind than the target, so both are checked.
    // Characters count from 0 and slots from 1; the party's number is not looked at.
    switch (id.target.kind) {
    case EditTarget::Kind::Party: return std::holds_alternative<PartyField>(id.field);
    case EditTarget::Kind::Character:
        return std::holds_alternative<CharacterField>(id.field) && id.target.number >= 0 &&
               id.target.number < character::kCharacterCount;
    case EditTarget::Kind::Slot:
        return std::holds_alternative<SlotField>(id.field) && id.target.number >= 1 &&
               id.target.number <= items::kSlotCount;
    }
    return false;
}

std::string fieldKey(const FieldId& id)
{
    // The field must belong to the target, as isValid checks: std::get throws
    // std::bad_variant_access on a mismatch.
    switch (id.target.kind) {
    case EditTarget::Kind::Party: return "party." + partyFieldName(std::get<PartyField>(id.field));
    case EditTarget::Kind::Character:
        return "character." + std::to_string(id.target.number) + "." + std::get<CharacterField>(id.field).name;
    case EditTarget::Kind::Slot:
        return "slot." + std::to_string(id.target.number) + "." + slotFieldName(std::get<SlotField>(id.field));
    }
    return {};
}

std::optional<FieldId> parseFieldKey(std::string_view key)
{
    const auto dot = key.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view target = key.substr(0, dot);
    std::string_view rest = key.substr(dot + 1);
    // Party keys carry no number, so they are settled before a second dot is required.
    if (target == "party") {
        if (auto field = exactly(findPartyField(rest), rest, partyFieldName))
            return FieldId{EditTarget::party(), *field};
        return std::nullopt;
    }
    // "character.4.Max HP" has left "4.Max HP" here: the number is 4 and the name is all that
    // follows the dot.
    const auto second = rest.find('.');
    if (second == std::string_view::npos) return std::nullopt;
    const auto number = wholeNumber(rest.substr(0, second));
    const std::string_view name = rest.substr(second + 1);
    if (!number) return std::nullopt;
    if (target == "character" && *number >= 0 && *number < character::kCharacterCount) {
        if (auto field = exactly(findCharacterField(name), name, characterFieldName)) {
            return FieldId{EditTarget::character(*number), *field};
        }
    }
    if (target == "slot" && *number >= 1 && *number <= items::kSlotCount) {
        if (auto field = exactly(findSlotField(name), name, slotFieldName))
            return FieldId{EditTarget::slot(*number), *field};
    }
    return std::nullopt;
}

std::string characterHeading(int characterIndex)
{
    return tabCaptionOfIndex(characterIndex) + " (index " + std::to_string(characterIndex) + ")";
}

}  // namespace quillmoor::state
