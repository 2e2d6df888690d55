#pragma once

#include "items/InventoryLayout.h"
#include "opensave/Tracked.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace quillmoor::items {

// One inventory slot as the item editor shows it, with the bytes the last
// open read for it. A slot whose bytes the editor cannot show (an unknown
// quantity byte, or a byte that failed to read) shows the blank fill and keeps
// its bytes on save until the user changes it.
struct SlotRecord {
    int itemCode = -1;         // the list's selected index; -1 shows blank
    std::string quantityText;  // as the quantity box holds it
    std::optional<std::uint8_t> storedItemByte;
    std::optional<std::uint8_t> storedQuantityByte;
    bool reached = false;     // the last open came to this slot, whether or not its reads succeeded
    bool recognised = false;  // the last open could show the stored bytes
    bool changed = false;     // set since the last open: a save writes the shown values
    bool unsaved = false;     // set since the last open or completed save

    // Reached but not shown: the slot holds bytes the editor does not
    // recognise, or could not read, and a save leaves them as they are.
    bool keepsUnrecognisedBytes() const { return !changed && reached && !recognised; }

    // What the slot's two controls show.
    auto shownValues() const { return std::tie(itemCode, quantityText); }

    friend bool operator==(const SlotRecord&, const SlotRecord&) = default;
};

// The 512 slots, slot n at index n - 1.
struct InventoryRecord {
    std::array<SlotRecord, kSlotCount> slots;

    SlotRecord& slot(int n) { return slots[static_cast<std::size_t>(n - 1)]; }
    const SlotRecord& slot(int n) const { return slots[static_cast<std::size_t>(n - 1)]; }

    // The one way to change a slot after an open, for the window and the
    // command line alike. The command line's explicit choice (SetMode::Always)
    // is written even over bytes the editors do not recognise.
    void setItemCode(int n, int code, opensave::SetMode mode = opensave::SetMode::IfDifferent);
    void setQuantityText(int n, const std::string& text, opensave::SetMode mode = opensave::SetMode::IfDifferent);

    // Whether a slot was set since the last open or completed save.
    bool anyChanged() const;
    void markSaved();

    friend bool operator==(const InventoryRecord&, const InventoryRecord&) = default;
};

// A quantity box holds at most two digits.
inline constexpr int kQuantityLength = 2;

// The key rule of a quantity box: digits and Backspace reach it; any other
// typed character is refused with a beep.
constexpr bool filterQuantityKey(char32_t key) { return (key >= U'0' && key <= U'9') || key == U'\b'; }

// The change rule of a quantity box: a number above 20 becomes "20"; empty
// and "0" to "20" (leading zero or not) stay. nullopt when the text stays.
std::optional<std::string> clampQuantity(const std::string& text);

}  // namespace quillmoor::items
