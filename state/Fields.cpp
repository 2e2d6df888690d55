#include "state/Fields.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace quillmoor::state {

std::string partyFieldName(PartyField field) { return field == PartyField::Fol ? "Fol" : "Encounters"; }

std::string slotFieldName(SlotField field) { return field == SlotField::Item ? "item" : "quantity"; }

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
    // The fields' names as they compare, made once: an import looks up every
    // field of eight characters.
    static const std::vector<std::string> names = [&fields] {
        std::vector<std::string> normalised;
        for (const auto& field : fields) normalised.push_back(normalisedName(field.name));
        return normalised;
    }();
    const auto found = std::find(names.begin(), names.end(), wanted);
    if (found == names.end()) return std::nullopt;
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
        if (field.kind == FieldKind::Technique && field.which > 1) continue;
        if (!names.empty()) names += ", ";
        names += field.kind == FieldKind::Technique ? "Tech 1 to Tech 32, Techniques (all or none)" : field.name;
    }
    return names;
}

std::string tabCaption(int characterIndex) { return character::tabCaption(tabOfCharacterIndex(characterIndex)); }

std::string characterHeading(int characterIndex)
{
    return tabCaption(characterIndex) + " (index " + std::to_string(characterIndex) + ")";
}

}  // namespace quillmoor::state
