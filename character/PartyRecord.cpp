/*
 * Routes edits of the party's values through their Tracked wrappers and answers questions about
 * the record as a whole. A setter picks the value and passes the new content and the mode to its
 * set, while anyChanged reads the unsaved flags and markSaved passes over the same values once a
 * save is complete. Talents differ from the rest because several share one byte.
 */
#include "character/PartyRecord.h"

#include <algorithm>

namespace quillmoor::character {

using opensave::SetMode;

bool CharacterRecord::talent(int talentIndex) const
{
    const auto& layout = kTalents[static_cast<std::size_t>(talentIndex)];
    const auto& byte = layout.byte == TalentByte::First ? firstTalentByte : secondTalentByte;
    return (byte.shown & layout.mask) != 0;
}

opensave::Tracked<std::uint8_t, std::uint8_t>& CharacterRecord::talentByte(int talentIndex)
{
    return kTalents[static_cast<std::size_t>(talentIndex)].byte == TalentByte::First ? firstTalentByte
                                                                                     : secondTalentByte;
}

void CharacterRecord::setTalent(int talentIndex, bool checked)
{
    const auto& layout = kTalents[static_cast<std::size_t>(talentIndex)];
    auto& byte = talentByte(talentIndex);
    // Starts from the whole shown byte, so the other talents in it keep their state: clearing 0x04
    // in 0x05 leaves 0x01. The bitwise operators work in int, hence the cast back to one byte.
    const auto value = static_cast<std::uint8_t>(checked ? (byte.shown | layout.mask) : (byte.shown & ~layout.mask));
    byte.set(value, SetMode::IfDifferent);
}

void CharacterRecord::setName(const std::string& text, SetMode mode) { name.set(text, mode); }

void CharacterRecord::setNumber(NumberField field, const std::string& text, SetMode mode)
{
    number(field).set(text, mode);
}

void CharacterRecord::setStatus(int statusIndex, SetMode mode) { status.set(statusIndex, mode); }

void CharacterRecord::setItem(EquipmentPlace place, int itemCode, SetMode mode) { item(place).set(itemCode, mode); }

void CharacterRecord::setTechnique(int k, bool learned, SetMode mode) { technique(k).set(learned, mode); }

bool CharacterRecord::anyChanged() const
{
    bool any = false;
    forEachValue([&](const auto& value) { any = any || value.unsaved; });
    return any;
}

void CharacterRecord::markSaved()
{
    forEachValue([](auto& value) { value.markSaved(); });
}

void PartyRecord::setFol(const std::string& text, SetMode mode) { fol.set(text, mode); }

void PartyRecord::setEncounters(const std::string& text, SetMode mode) { encounters.set(text, mode); }

bool PartyRecord::anyChanged() const
{
    // The party's forEachValue has no const form, so this names fol and encounters itself; a new
    // party-wide value must be added here as well as to that walk.
    return fol.unsaved || encounters.unsaved ||
           std::any_of(characters.begin(), characters.end(), [](const auto& c) { return c.anyChanged(); });
}

void PartyRecord::markSaved()
{
    forEachValue([](auto& value) { value.markSaved(); });
}

bool CharacterRecord::allTechniquesLearned() const
{
    return std::all_of(techniques.begin(), techniques.end(), [](const auto& t) { return t.shown; });
}

}  // namespace quillmoor::character
