/*
 * Joins the party and inventory contents into one. Loading and saving steps go to both halves,
 * party first, while a question about an offset goes to the party first and falls back to the
 * inventory.
 */
#include "web/module/WholeContent.h"

#include <algorithm>

namespace quillmoor::web {

void WholeContent::beginLoad()
{
    party_.beginLoad();
    inventory_.beginLoad();
}

void WholeContent::load(savestate::FieldReader& reader)
{
    party_.load(reader);
    inventory_.load(reader);
}

void WholeContent::fillBlanks()
{
    party_.fillBlanks();
    inventory_.fillBlanks();
}

void WholeContent::save(savestate::FieldWriter& writer)
{
    party_.save(writer);
    inventory_.save(writer);
}

void WholeContent::saved()
{
    party_.saved();
    inventory_.saved();
}

std::uint64_t WholeContent::extent() const { return std::max(party_.extent(), inventory_.extent()); }

std::string WholeContent::labelOf(std::uint32_t offset) const
{
    std::string label = party_.labelOf(offset);
    return label.empty() ? inventory_.labelOf(offset) : label;
}

std::string WholeContent::valueAt(std::uint32_t offset, const std::vector<std::uint8_t>& bytes) const
{
    // The same test as in labelOf: an empty party label hands the offset to the inventory, so
    // label and value come from the same half.
    if (!party_.labelOf(offset).empty()) return party_.valueAt(offset, bytes);
    return inventory_.valueAt(offset, bytes);
}

}  // namespace quillmoor::web
