#pragma once

// A character's fields as the main editor lays them out and the command line
// names them, and the order in which the tab strip lists the characters.

#include "character/CharacterLayout.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::character {

enum class FieldKind { Number, Name, Status, Equipment, Talent, Technique };

// One place of the page's three columns of text fields: a numeric field, the
// name or the status list.
struct FieldCell {
    FieldKind kind;
    NumberField field = NumberField::HP;  // for FieldKind::Number
};

inline constexpr int kFieldRows = 6;
using FieldColumn = std::array<FieldCell, kFieldRows>;

// Top to bottom, left column first: the order Tab walks them in.
inline constexpr std::array<FieldColumn, 3> kFieldColumns{{
    {{{FieldKind::Number, NumberField::HP},
      {FieldKind::Number, NumberField::MaxHP},
      {FieldKind::Number, NumberField::PresentHP},
      {FieldKind::Number, NumberField::MP},
      {FieldKind::Number, NumberField::MaxMP},
      {FieldKind::Number, NumberField::PresentMP}}},
    {{{FieldKind::Name},
      {FieldKind::Number, NumberField::Level},
      {FieldKind::Number, NumberField::Strength},
      {FieldKind::Number, NumberField::Intelligence},
      {FieldKind::Number, NumberField::Agility},
      {FieldKind::Number, NumberField::Constitution}}},
    {{{FieldKind::Number, NumberField::Guts},
      {FieldKind::Number, NumberField::Stamina},
      {FieldKind::Number, NumberField::Evade},
      {FieldKind::Number, NumberField::SkillPoints},
      {FieldKind::Number, NumberField::Experience},
      {FieldKind::Status}}},
}};

inline constexpr std::string_view kNameLabel = "Name";
inline constexpr std::string_view kStatusLabel = "Status";

// The cell's label as the window shows it, without the colon.
constexpr std::string_view labelOf(const FieldCell& cell)
{
    switch (cell.kind) {
    case FieldKind::Name: return kNameLabel;
    case FieldKind::Status: return kStatusLabel;
    default: return layoutOf(cell.field).name;
    }
}

// One value of a character. `which` is the NumberField or EquipmentPlace, the
// talent's position in kTalents, or the technique number 1 to 32.
struct CharacterField {
    FieldKind kind;
    std::string name;  // the window's label without its colon, or the check box's caption
    int which = 0;

    friend bool operator==(const CharacterField&, const CharacterField&) = default;
};

// Every character field, in the order the main editor lays them out: the
// three columns of text fields, the equipment lists, techniques, talents.
const std::vector<CharacterField>& characterFields();

// The tab strip: tab t ("Character t", 1 to 8) shows character index
// (t + 3) mod 8, the order the game lists its party in.
constexpr int characterIndexOfTab(int tab) { return (tab + 3) % kCharacterCount; }
constexpr int tabOfCharacterIndex(int characterIndex) { return (characterIndex + 4) % kCharacterCount + 1; }
// "Character 1" for tab 1
std::string tabCaption(int tab);

}  // namespace quillmoor::character
