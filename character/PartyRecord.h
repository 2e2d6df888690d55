#pragma once

#include "character/CharacterLayout.h"
#include "character/EquipmentCode.h"
#include "character/Talents.h"
#include "opensave/Tracked.h"

#include <array>
#include <cstdint>
#include <string>

namespace quillmoor::character {

using NameBytes = std::array<std::uint8_t, kNameLength>;

inline constexpr opensave::Tracked<int, EquipmentBytes> kNoItem{-1, std::nullopt, false, false};

// One character as the main editor shows it. Numbers are decimal text, as the
// fields hold them; lists are indexes (-1 for no selection).
struct CharacterRecord {
    opensave::Tracked<std::string, NameBytes> name;
    std::array<opensave::Tracked<std::string, std::int64_t>, kNumberFieldCount> numbers;
    opensave::Tracked<int, std::uint8_t> status{-1, std::nullopt, false, false};  // index into kStatusNames
    // item code; like the status, no selection until an open reads one
    std::array<opensave::Tracked<int, EquipmentBytes>, kEquipmentPlaceCount> equipment{
        kNoItem, kNoItem, kNoItem, kNoItem, kNoItem, kNoItem, kNoItem};
    opensave::Tracked<std::uint8_t, std::uint8_t> firstTalentByte;                  // the checked masks
    opensave::Tracked<std::uint8_t, std::uint8_t> secondTalentByte;                 // bits 0 and 1 only
    std::array<opensave::Tracked<bool, std::uint8_t>, kTechniqueCount> techniques;  // learned

    opensave::Tracked<std::string, std::int64_t>& number(NumberField field) { return numbers[static_cast<int>(field)]; }
    const opensave::Tracked<std::string, std::int64_t>& number(NumberField field) const
    {
        return numbers[static_cast<int>(field)];
    }
    opensave::Tracked<int, EquipmentBytes>& item(EquipmentPlace place) { return equipment[static_cast<int>(place)]; }
    const opensave::Tracked<int, EquipmentBytes>& item(EquipmentPlace place) const
    {
        return equipment[static_cast<int>(place)];
    }
    // technique runs from 1 to 32
    opensave::Tracked<bool, std::uint8_t>& technique(int k) { return techniques[static_cast<std::size_t>(k - 1)]; }
    const opensave::Tracked<bool, std::uint8_t>& technique(int k) const
    {
        return techniques[static_cast<std::size_t>(k - 1)];
    }

    bool talent(int talentIndex) const;
    // The byte that holds this talent's bit.
    opensave::Tracked<std::uint8_t, std::uint8_t>& talentByte(int talentIndex);
    bool allTechniquesLearned() const;

    // The one way to change a value after an open, for the windows and the
    // command line alike.
    void setName(const std::string& text, opensave::SetMode mode = opensave::SetMode::IfDifferent);
    void setNumber(NumberField field, const std::string& text, opensave::SetMode mode = opensave::SetMode::IfDifferent);
    void setStatus(int statusIndex, opensave::SetMode mode = opensave::SetMode::IfDifferent);
    void setItem(EquipmentPlace place, int itemCode, opensave::SetMode mode = opensave::SetMode::IfDifferent);
    void setTalent(int talentIndex, bool checked);
    void setTechnique(int k, bool learned, opensave::SetMode mode = opensave::SetMode::IfDifferent);

    // Whether a value was set since the last open or completed save.
    bool anyChanged() const;
    void markSaved();

    friend bool operator==(const CharacterRecord&, const CharacterRecord&) = default;

    // Calls f on every value of the character: the one walk for everything
    // done to all of them alike (forgetting the stored bytes, marking saved).
    template <typename F>
    void forEachValue(F&& f)
    {
        walkValues(*this, f);
    }
    template <typename F>
    void forEachValue(F&& f) const
    {
        walkValues(*this, f);
    }

private:
    template <typename Record, typename F>
    static void walkValues(Record& record, F& f)
    {
        f(record.name);
        for (auto& number : record.numbers) f(number);
        f(record.status);
        for (auto& item : record.equipment) f(item);
        f(record.firstTalentByte);
        f(record.secondTalentByte);
        for (auto& technique : record.techniques) f(technique);
    }
};

// Everything the main editor reads and writes: eight characters, indexed by
// character index, and the two party-wide values.
struct PartyRecord {
    std::array<CharacterRecord, kCharacterCount> characters;
    opensave::Tracked<std::string, std::int64_t> fol;
    opensave::Tracked<std::string, std::int64_t> encounters;

    CharacterRecord& character(int characterIndex) { return characters[static_cast<std::size_t>(characterIndex)]; }
    const CharacterRecord& character(int characterIndex) const
    {
        return characters[static_cast<std::size_t>(characterIndex)];
    }

    void setFol(const std::string& text, opensave::SetMode mode = opensave::SetMode::IfDifferent);
    void setEncounters(const std::string& text, opensave::SetMode mode = opensave::SetMode::IfDifferent);

    // Whether any value of the party was set since the last open or completed save.
    bool anyChanged() const;
    void markSaved();

    friend bool operator==(const PartyRecord&, const PartyRecord&) = default;

    // Calls f on every value: each character's, then the party's own.
    template <typename F>
    void forEachValue(F&& f)
    {
        for (auto& c : characters) c.forEachValue(f);
        f(fol);
        f(encounters);
    }
};

}  // namespace quillmoor::character
