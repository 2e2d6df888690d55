/*
 * Builds the flat list of character fields once, on the first call, from the layout tables, and
 * hands out the same list afterwards. List order follows the order of the loops, so moving a loop
 * reorders the fields for every caller.
 */
#include "character/CharacterFields.h"

#include "character/Talents.h"

namespace quillmoor::character {

namespace {

std::vector<CharacterField> buildCharacterFields()
{
    std::vector<CharacterField> fields;
    for (const FieldColumn& column : kFieldColumns) {
        for (const FieldCell& cell : column) {
            // Name and status cells carry 0, because their kind alone identifies them; the cell's
            // field member is only its default there.
            const int which = cell.kind == FieldKind::Number ? static_cast<int>(cell.field) : 0;
            fields.push_back({cell.kind, std::string(labelOf(cell)), which});
        }
    }
    for (const auto& layout : kEquipmentLayouts) {
        fields.push_back({FieldKind::Equipment, std::string(layout.name), static_cast<int>(layout.place)});
    }
    for (int k = 1; k <= kTechniqueCount; ++k) {
        fields.push_back({FieldKind::Technique, "Tech " + std::to_string(k), k});
    }
    // Talents count from 0, unlike techniques, since the number indexes kTalents.
    for (int t = 0; t < kTalentCount; ++t) {
        fields.push_back({FieldKind::Talent, std::string(kTalents[static_cast<std::size_t>(t)].caption), t});
    }
    return fields;
}

}  // namespace

const std::vector<CharacterField>& characterFields()
{
    static const std::vector<CharacterField> fields = buildCharacterFields();
    return fields;
}

std::string tabCaption(int tab) { return "Character " + std::to_string(tab); }

}  // namespace quillmoor::character
