#include "state/WholeStateContent.h"

#include <algorithm>

namespace quillmoor::state {

void WholeStateContent::beginLoad()
{
    party_.beginLoad();
    inventory_.beginLoad();
}

void WholeStateContent::load(savestate::FieldReader& reader)
{
    party_.load(reader);
    inventory_.load(reader);
}

void WholeStateContent::fillBlanks()
{
    party_.fillBlanks();
    inventory_.fillBlanks();
}

void WholeStateContent::save(savestate::FieldWriter& writer)
{
    party_.save(writer);
    inventory_.save(writer);
}

void WholeStateContent::saved()
{
    party_.saved();
    inventory_.saved();
}

std::uint64_t WholeStateContent::extent() const { return std::max(party_.extent(), inventory_.extent()); }

}  // namespace quillmoor::state
