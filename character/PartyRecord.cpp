#include "character/PartyRecord.h"

#include <algorithm>

namespace quillmoor::character {

bool CharacterRecord::talent(int talentIndex) const
{
    const auto& layout = kTalents[static_cast<std::size_t>(talentIndex)];
    const auto& byte = layout.byte == TalentByte::First ? firstTalentByte : secondTalentByte;
    return (byte.shown & layout.mask) != 0;
}

void CharacterRecord::setTalent(int talentIndex, bool checked)
{
    const auto& layout = kTalents[static_cast<std::size_t>(talentIndex)];
    auto& byte = layout.byte == TalentByte::First ? firstTalentByte : secondTalentByte;
    const auto value = static_cast<std::uint8_t>(checked ? (byte.shown | layout.mask) : (byte.shown & ~layout.mask));
    byte.edit(value);
}

bool CharacterRecord::allTechniquesLearned() const
{
    return std::all_of(techniques.begin(), techniques.end(), [](const auto& t) { return t.shown; });
}

}  // namespace quillmoor::character
