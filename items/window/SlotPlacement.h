#pragma once

#include "items/InventoryLayout.h"

namespace quillmoor::items {

inline constexpr int kPageCount = 26;
inline constexpr int kSlotsPerPage = 20;

// Where slot n (1 to 512) sits in the window: on page 1 to 26, at place 1 to
// 20 of a two-column grid filled row by row, rows counted from 1.
struct SlotPlace {
    int page = 0;
    int place = 0;
    int row = 0;
    bool leftColumn = true;

    friend bool operator==(const SlotPlace&, const SlotPlace&) = default;
};

constexpr SlotPlace slotPlace(int slot)
{
    const int page = (slot - 1) / kSlotsPerPage + 1;
    const int place = slot - kSlotsPerPage * (page - 1);
    return {page, place, (place + 1) / 2, place % 2 == 1};
}

constexpr int firstSlotOfPage(int page) { return kSlotsPerPage * (page - 1) + 1; }

constexpr int lastSlotOfPage(int page)
{
    const int last = kSlotsPerPage * page;
    return last < kSlotCount ? last : kSlotCount;
}

}  // namespace quillmoor::items
