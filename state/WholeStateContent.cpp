/*
 * Joins the party content and the inventory content into one save state content by passing calls
 * on to the two, the party first. A byte counts as the party's when the party has a label for it;
 * otherwise the inventory is asked. Loading alone depends on the decode flag.
 */
#include "state/WholeStateContent.h"

#include <algorithm>

namespace quillmoor::state {

void WholeStateContent::beginLoad()
{
    party_.beginLoad();
    inventory_.beginLoad();
}

void WholeStateContent::load(opensave::FieldReader& reader)
{
    if (!decode_) return;
    party_.load(reader);
    inventory_.load(reader);
}

void WholeStateContent::fillBlanks()
{
    party_.fillBlanks();
    inventory_.fillBlanks();
}

void WholeStateContent::save(opensave::FieldWriter& writer)
{
    party_.save(writer);
    inventory_.save(writer);
}

void WholeStateContent::saved()
{
    party_.saved();
    inventory_.saved();
}

// The larger of the two, so that the range reaches the end of both parts.
std::uint64_t WholeStateContent::extent() const { return std::max(party_.extent(), inventory_.extent()); }

std::string WholeStateContent::labelOf(std::uint32_t offset) const
{
    std::string label = party_.labelOf(offset);
    return label.empty() ? inventory_.labelOf(offset) : label;
}

std::string WholeStateContent::valueAt(std::uint32_t offset, const std::vector<std::uint8_t>& bytes) const
{
    // The label decides here and in editedAt as it does in labelOf, so a byte's name, value and
    // edited mark come from the same part.
    if (!party_.labelOf(offset).empty()) return party_.valueAt(offset, bytes);
    return inventory_.valueAt(offset, bytes);
}

bool WholeStateContent::editedAt(std::uint32_t offset) const
{
    if (!party_.labelOf(offset).empty()) return party_.editedAt(offset);
    return inventory_.editedAt(offset);
}

void WholeStateContent::keepEditsOver(opensave::FieldReader& reader)
{
    party_.keepEditsOver(reader);
    inventory_.keepEditsOver(reader);
}

void WholeStateContent::keepUnshownBitsOf(opensave::FieldReader& reader) { party_.keepUnshownBitsOf(reader); }

}  // namespace quillmoor::state
