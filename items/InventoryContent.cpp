/*
 * Moves the inventory between a save state's bytes and the slot records being edited, which it
 * holds by reference and doesn't own. Loading keeps each slot's raw bytes beside the decoded item
 * and quantity text; saving encodes changed slots and writes the kept bytes back for the others.
 * The lookups by offset describe single bytes, and merging a fresh read reuses the load on a copy
 * of the records.
 */
#include "items/InventoryContent.h"

#include <string>

#include "catalogue/ItemCatalogue.h"

#include <charconv>

namespace quillmoor::items {

namespace {

void showBlankFill(SlotRecord& slot)
{
    slot.itemCode = 0;
    slot.quantityText.assign(1, '0');
}

// The whole text must be a number from 0 to kMaxQuantity: "20" gives 20, while "21", "-1", "5x"
// and empty text give nullopt.
std::optional<int> quantityOf(const std::string& text)
{
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < 0 || value > kMaxQuantity) return std::nullopt;
    return value;
}

}  // namespace

// Clears the kept bytes and flags but not the shown item and quantity. Until load reaches a slot,
// it has no bytes for save to put back.
void InventoryContent::beginLoad()
{
    for (auto& slot : inventory_.slots) {
        slot.storedItemByte.reset();
        slot.storedQuantityByte.reset();
        slot.reached = false;
        slot.recognised = false;
        slot.changed = false;
        slot.unsaved = false;
    }
}

void InventoryContent::load(opensave::FieldReader& reader)
{
    for (int n = 1; n <= kSlotCount; ++n) {
        SlotRecord& slot = inventory_.slot(n);
        const auto itemByte = reader.u8(itemByteOffset(n));
        const auto quantityByte = reader.u8(quantityByteOffset(n));
        // Bytes past the end of a short file show as 0 but are not written back.
        slot.storedItemByte = reader.inFile(itemByteOffset(n), 1) ? itemByte : std::nullopt;
        slot.storedQuantityByte = reader.inFile(quantityByteOffset(n), 1) ? quantityByte : std::nullopt;
        slot.reached = true;
        slot.changed = false;
        slot.unsaved = false;
        std::optional<SlotValue> value;
        // Both bytes are needed, since bit 7 of the quantity byte picks the item's bank: item byte
        // 44 with quantity byte 133 is item 300, quantity 5.
        if (itemByte && quantityByte) value = decodeSlot({*itemByte, *quantityByte});
        slot.recognised = value.has_value();
        if (value) {
            slot.itemCode = value->itemCode;
            slot.quantityText = std::to_string(value->quantity);
        } else {
            // Only the display becomes 0. With changed still false, save puts the unrecognised
            // bytes back, so a quantity byte of 50 stays 50.
            showBlankFill(slot);
        }
    }
}

// Leaves the changed flag alone, so filling a blank doesn't by itself make save encode the slot.
void InventoryContent::fillBlanks()
{
    for (auto& slot : inventory_.slots) {
        if (slot.itemCode < 0) slot.itemCode = 0;
        if (slot.quantityText.empty()) slot.quantityText.assign(1, '0');
    }
}

void InventoryContent::save(opensave::FieldWriter& writer)
{
    for (int n = 1; n <= kSlotCount; ++n) {
        const SlotRecord& slot = inventory_.slot(n);
        if (!slot.changed) {
            // What the open read goes back as it was; a byte never read is left alone.
            if (slot.storedItemByte) writer.u8(itemByteOffset(n), *slot.storedItemByte);
            if (slot.storedQuantityByte) writer.u8(quantityByteOffset(n), *slot.storedQuantityByte);
            continue;
        }
        const auto quantity = quantityOf(slot.quantityText);
        // Checked before encodeSlot, which narrows to bytes without a range check. A refused slot
        // gets neither byte written, and the loop goes on to the next.
        if (slot.itemCode < 0 || slot.itemCode >= catalogue::kItemCodeCount) {
            writer.fail(itemByteOffset(n), "not an item of the list");
            continue;
        }
        if (!quantity) {
            writer.fail(quantityByteOffset(n), "not a quantity the file can hold");
            continue;
        }
        const SlotBytes bytes = encodeSlot({slot.itemCode, *quantity});
        writer.u8(itemByteOffset(n), bytes.itemByte);
        writer.u8(quantityByteOffset(n), bytes.quantityByte);
    }
}

void InventoryContent::saved() { inventory_.markSaved(); }

std::uint64_t InventoryContent::extent() const { return kBytesReached; }

std::string InventoryContent::labelOf(std::uint32_t offset) const
{
    for (int n = 1; n <= kSlotCount; ++n) {
        if (offset == itemByteOffset(n)) return "Slot " + std::to_string(n) + " item";
        if (offset == quantityByteOffset(n)) return "Slot " + std::to_string(n) + " quantity";
    }
    return {};
}

std::string InventoryContent::valueAt(std::uint32_t offset, const std::vector<std::uint8_t>& bytes) const
{
    for (int n = 1; n <= kSlotCount; ++n) {
        if (offset != itemByteOffset(n) && offset != quantityByteOffset(n)) continue;
        // The quantity byte lies 512 bytes after the item byte, so this one test covers both
        // reads.
        if (quantityByteOffset(n) >= bytes.size()) return {};
        const auto slot = decodeSlot({bytes[itemByteOffset(n)], bytes[quantityByteOffset(n)]});
        if (!slot) return "unrecognised";
        if (offset == quantityByteOffset(n)) return std::to_string(slot->quantity);
        return std::string(catalogue::itemName(slot->itemCode));
    }
    return {};
}

bool InventoryContent::editedAt(std::uint32_t offset) const
{
    for (int n = 1; n <= kSlotCount; ++n) {
        if (offset == itemByteOffset(n) || offset == quantityByteOffset(n)) return inventory_.slot(n).unsaved;
    }
    return false;
}

void InventoryContent::keepEditsOver(opensave::FieldReader& reader)
{
    InventoryRecord now = inventory_;
    // fromFile refers to the local copy, so loading leaves inventory_ intact for its unsaved slots
    // to be picked out below.
    InventoryContent fromFile(now);
    fromFile.beginLoad();
    fromFile.load(reader);
    // A slot is one value: its item and its quantity go together.
    for (std::size_t i = 0; i < now.slots.size(); ++i) {
        // Takes the whole record, so an edited slot also keeps its earlier stored bytes and flags.
        if (inventory_.slots[i].unsaved) now.slots[i] = inventory_.slots[i];
    }
    inventory_ = now;
}

}  // namespace quillmoor::items
