#pragma once

#include "character/CharacterLayout.h"
#include "character/EquipmentCode.h"
#include "character/Talents.h"
#include "savestate/Tracked.h"

#include <array>
#include <cstdint>
#include <string>

namespace quillmoor::character {

using NameBytes = std::array<std::uint8_t, kNameLength>;

inline constexpr Tracked<int, EquipmentBytes> kNoItem{-1, std::nullopt, false};

// One character as the main editor shows it. Numbers are decimal text, as the
// fields hold them; lists are indexes (-1 for no selection).
struct CharacterRecord {
    Tracked<std::string, NameBytes> name;
    std::array<Tracked<std::string, std::int64_t>, kNumberFieldCount> numbers;
    Tracked<int, std::uint8_t> status{-1, std::nullopt, false};                                // index into kStatusNames
    // item code; like the status, no selection until an open reads one
    std::array<Tracked<int, EquipmentBytes>, kEquipmentPlaceCount> equipment{
        kNoItem, kNoItem, kNoItem, kNoItem, kNoItem, kNoItem, kNoItem};
    Tracked<std::uint8_t, std::uint8_t> firstTalentByte;                    // the checked masks
    Tracked<std::uint8_t, std::uint8_t> secondTalentByte;                   // bits 0 and 1 only
    std::array<Tracked<bool, std::uint8_t>, kTechniqueCount> techniques;    // learned

    Tracked<std::string, std::int64_t>& number(NumberField field) { return numbers[static_cast<int>(field)]; }
    const Tracked<std::string, std::int64_t>& number(NumberField field) const
    {
        return numbers[static_cast<int>(field)];
    }
    Tracked<int, EquipmentBytes>& item(EquipmentPlace place) { return equipment[static_cast<int>(place)]; }
    const Tracked<int, EquipmentBytes>& item(EquipmentPlace place) const
    {
        return equipment[static_cast<int>(place)];
    }
    // technique runs from 1 to 32
    Tracked<bool, std::uint8_t>& technique(int k) { return techniques[static_cast<std::size_t>(k - 1)]; }
    const Tracked<bool, std::uint8_t>& technique(int k) const { return techniques[static_cast<std::size_t>(k - 1)]; }

    bool talent(int talentIndex) const;
    void setTalent(int talentIndex, bool checked);
    bool allTechniquesLearned() const;
};

// Everything the main editor reads and writes: eight characters, indexed by
// character index, and the two party-wide values.
struct PartyRecord {
    std::array<CharacterRecord, kCharacterCount> characters;
    Tracked<std::string, std::int64_t> fol;
    Tracked<std::string, std::int64_t> encounters;
};

}  // namespace quillmoor::character
