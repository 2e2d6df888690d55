#pragma once

// Where every value of the main editor lies in a save state. This is the only
// place that holds a character or party offset; everything else asks here.

#include <array>
#include <cstdint>
#include <string_view>

namespace quillmoor::character {

inline constexpr int kCharacterCount = 8;
inline constexpr std::uint32_t kCharacterStride = 0x100;

// The encodings of the numeric fields.
enum class Encoding { Unsigned8, Unsigned16, Signed16, Signed32 };

constexpr int widthOf(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Unsigned8: return 1;
    case Encoding::Unsigned16:
    case Encoding::Signed16: return 2;
    case Encoding::Signed32: return 4;
    }
    return 0;
}

// The numeric fields of a character, in the order an open reads them and a
// save writes them.
enum class NumberField {
    HP, MaxHP, PresentHP, MP, MaxMP, PresentMP, Level, Strength, Constitution,
    Evade, Agility, Guts, Intelligence, Experience, SkillPoints, Stamina,
};
inline constexpr int kNumberFieldCount = 16;

struct NumberLayout {
    NumberField field;
    std::string_view name;        // the field's name as the window labels it, without the colon
    std::uint32_t offsetForIndex0;
    Encoding encoding;
};

inline constexpr std::array<NumberLayout, kNumberFieldCount> kNumberLayouts{{
    {NumberField::HP, "HP", 0x7C42, Encoding::Signed16},
    {NumberField::MaxHP, "Max HP", 0x7C44, Encoding::Signed16},
    {NumberField::PresentHP, "Present HP", 0x7C46, Encoding::Signed16},
    {NumberField::MP, "MP", 0x7C48, Encoding::Signed16},
    {NumberField::MaxMP, "Max MP", 0x7C4A, Encoding::Signed16},
    {NumberField::PresentMP, "Present MP", 0x7C4C, Encoding::Signed16},
    {NumberField::Level, "Level", 0x7C4E, Encoding::Unsigned8},
    {NumberField::Strength, "Strength", 0x7C4F, Encoding::Signed16},  // odd offset, right after Level
    {NumberField::Constitution, "Constitution", 0x7C55, Encoding::Signed16},
    {NumberField::Evade, "Evade", 0x7C5D, Encoding::Signed16},
    {NumberField::Agility, "Agility", 0x7C61, Encoding::Signed16},
    {NumberField::Guts, "Guts", 0x7C67, Encoding::Unsigned8},
    {NumberField::Intelligence, "Intelligence", 0x7C6D, Encoding::Signed16},
    {NumberField::Experience, "Experience", 0x7C9E, Encoding::Signed32},
    {NumberField::SkillPoints, "Skill Points", 0x7CCC, Encoding::Signed16},
    {NumberField::Stamina, "Stamina", 0x7CCE, Encoding::Signed16},
}};

constexpr const NumberLayout& layoutOf(NumberField field) { return kNumberLayouts[static_cast<int>(field)]; }

inline constexpr std::uint32_t kStatusOffset = 0x7C16;
inline constexpr std::uint32_t kNameOffset = 0x7CA2;
inline constexpr int kNameLength = 8;
inline constexpr std::uint32_t kFirstTalentByteOffset = 0x7CCA;
inline constexpr std::uint32_t kSecondTalentByteOffset = 0x7CCB;

// Equipment: the code byte at the even offset, the bank flag in the byte after it.
enum class EquipmentPlace { Weapon, Body, Shield, Head, Legs, Accessory1, Accessory2 };
inline constexpr int kEquipmentPlaceCount = 7;

struct EquipmentLayout {
    EquipmentPlace place;
    std::string_view name;
    std::uint32_t codeByteOffsetForIndex0;  // the bank flag follows at + 1
};

inline constexpr std::array<EquipmentLayout, kEquipmentPlaceCount> kEquipmentLayouts{{
    {EquipmentPlace::Weapon, "Weapon", 0x7C90},
    {EquipmentPlace::Body, "Body", 0x7C92},
    {EquipmentPlace::Shield, "Shield", 0x7C94},
    {EquipmentPlace::Head, "Head", 0x7C96},
    {EquipmentPlace::Legs, "Legs", 0x7C98},
    {EquipmentPlace::Accessory1, "Accessory 1", 0x7C9A},
    {EquipmentPlace::Accessory2, "Accessory 2", 0x7C9C},
}};

constexpr const EquipmentLayout& layoutOf(EquipmentPlace place) { return kEquipmentLayouts[static_cast<int>(place)]; }

// Techniques live in a table of their own, 32 bytes a character.
inline constexpr std::uint32_t kTechniqueTableOffset = 0x8FF4;
inline constexpr std::uint32_t kTechniqueStride = 0x20;
inline constexpr int kTechniqueCount = 32;

// Party-wide values.
inline constexpr std::uint32_t kFolOffset = 0x0E86;
inline constexpr Encoding kFolEncoding = Encoding::Signed32;
inline constexpr std::uint32_t kEncountersOffset = 0x0EEE;
// Read and written unsigned, so that every value its field accepts (up to
// 65535) reads back as the same number.
inline constexpr Encoding kEncountersEncoding = Encoding::Unsigned16;

// The stride rules.
constexpr std::uint32_t characterOffset(std::uint32_t offsetForIndex0, int characterIndex)
{
    return offsetForIndex0 + kCharacterStride * static_cast<std::uint32_t>(characterIndex);
}

constexpr std::uint32_t numberOffset(NumberField field, int characterIndex)
{
    return characterOffset(layoutOf(field).offsetForIndex0, characterIndex);
}

constexpr std::uint32_t equipmentCodeByteOffset(EquipmentPlace place, int characterIndex)
{
    return characterOffset(layoutOf(place).codeByteOffsetForIndex0, characterIndex);
}

constexpr std::uint32_t equipmentBankFlagOffset(EquipmentPlace place, int characterIndex)
{
    return equipmentCodeByteOffset(place, characterIndex) + 1;
}

// technique runs from 1 to 32
constexpr std::uint32_t techniqueOffset(int characterIndex, int technique)
{
    return kTechniqueTableOffset + kTechniqueStride * static_cast<std::uint32_t>(characterIndex) +
           static_cast<std::uint32_t>(technique - 1);
}

// The length a file needs to hold every value of the main editor: the last
// character's last technique lies furthest in.
inline constexpr std::uint32_t kBytesReached = techniqueOffset(kCharacterCount - 1, kTechniqueCount) + 1;

}  // namespace quillmoor::character
