/*
 * Defines the field names that can be typed for characters, the party and slots, and turns typed
 * text back into fields. Lookups bring both sides to one normalised spelling, so the names shown
 * and the names accepted come from the same source. The character fields live in one list, built
 * on first use, whose order also sets the order of the printed names. The last functions convert
 * between a character's tab number and its stored index, which start at different characters.
 */
#include "cli/Fields.h"

#include "character/Talents.h"

#include <algorithm>
#include <cctype>

namespace quillmoor::cli {

namespace {

using character::EquipmentPlace;
using character::NumberField;

// The meaning of the last member depends on the kind: the enum value for numbers and equipment,
// the number from 1 for techniques, the index from 0 for talents, and an unused 0 for Name and
// Status.
std::vector<CharacterField> buildCharacterFields()
{
    std::vector<CharacterField> fields;
    auto number = [&](NumberField field) {
        fields.push_back({FieldKind::Number, std::string(character::layoutOf(field).name), static_cast<int>(field)});
    };
    for (auto field : {NumberField::HP, NumberField::MaxHP, NumberField::PresentHP, NumberField::MP,
                       NumberField::MaxMP, NumberField::PresentMP}) {
        number(field);
    }
    fields.push_back({FieldKind::Name, "Name", 0});
    for (auto field : {NumberField::Level, NumberField::Strength, NumberField::Intelligence, NumberField::Agility,
                       NumberField::Constitution, NumberField::Guts, NumberField::Stamina, NumberField::Evade,
                       NumberField::SkillPoints, NumberField::Experience}) {
        number(field);
    }
    fields.push_back({FieldKind::Status, "Status", 0});
    for (const auto& layout : character::kEquipmentLayouts) {
        fields.push_back({FieldKind::Equipment, std::string(layout.name), static_cast<int>(layout.place)});
    }
    for (int k = 1; k <= character::kTechniqueCount; ++k) {
        fields.push_back({FieldKind::Technique, "Tech " + std::to_string(k), k});
    }
    for (int t = 0; t < character::kTalentCount; ++t) {
        fields.push_back({FieldKind::Talent, std::string(character::kTalents[static_cast<std::size_t>(t)].caption), t});
    }
    return fields;
}

}  // namespace

const std::vector<CharacterField>& characterFields()
{
    // Built once, on the first call; the reference stays valid until the program ends.
    static const std::vector<CharacterField> fields = buildCharacterFields();
    return fields;
}

std::string partyFieldName(PartyField field) { return field == PartyField::Fol ? "Fol" : "Encounters"; }

std::string slotFieldName(SlotField field) { return field == SlotField::Item ? "item" : "quantity"; }

// Drops spaces, hyphens and underscores and lowers the rest, so "Tech 1", "tech-1" and "TECH_1"
// all become "tech1". Two fields whose names differ only in these would collide, and the first in
// the list would win.
std::string normalisedName(std::string_view typed)
{
    std::string name;
    for (char c : typed) {
        if (c == ' ' || c == '-' || c == '_') continue;
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

std::optional<CharacterField> findCharacterField(std::string_view typed)
{
    const std::string wanted = normalisedName(typed);
    const auto& fields = characterFields();
    auto found = std::find_if(fields.begin(), fields.end(),
                              [&](const CharacterField& field) { return normalisedName(field.name) == wanted; });
    if (found == fields.end()) return std::nullopt;
    return *found;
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
        // Tech 1 stands for the whole range in the list, so the other techniques are skipped.
        if (field.kind == FieldKind::Technique && field.which > 1) continue;
        if (!names.empty()) names += ", ";
        names += field.kind == FieldKind::Technique ? "Tech 1 to Tech 32, Techniques (all or none)" : field.name;
    }
    return names;
}

// Tabs count from 1 and indexes from 0, shifted by half the eight characters: tab 1 is index 4,
// tab 5 is index 0, tab 8 is index 3. The range is not checked here: tab 0 would also give index
// 3.
int characterIndexOfTab(int tab) { return (tab + 3) % character::kCharacterCount; }

// The inverse of characterIndexOfTab: index 4 gives (4 + 4) % 8 + 1 = 1, index 3 gives 8. The two
// must change together.
int tabOfCharacterIndex(int characterIndex) { return (characterIndex + 4) % character::kCharacterCount + 1; }

std::string tabCaption(int characterIndex) { return "Character " + std::to_string(tabOfCharacterIndex(characterIndex)); }

std::string characterHeading(int characterIndex)
{
    return tabCaption(characterIndex) + " (index " + std::to_string(characterIndex) + ")";
}

}  // namespace quillmoor::cli
