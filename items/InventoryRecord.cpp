/*
 * Applies edits to inventory slots and bounds quantity text. Each setter raises two flags:
 * `changed` makes later saves write the shown values, while `unsaved` only answers whether edits
 * are pending, so markSaved clears the second and leaves the first.
 */
#include "items/InventoryRecord.h"

#include <algorithm>

namespace quillmoor::items {

void InventoryRecord::setItemCode(int n, int code, opensave::SetMode mode)
{
    SlotRecord& record = slot(n);
    if (mode == opensave::SetMode::IfDifferent && code == record.itemCode) return;
    record.itemCode = code;
    record.changed = true;
    record.unsaved = true;
}

void InventoryRecord::setQuantityText(int n, const std::string& text, opensave::SetMode mode)
{
    SlotRecord& record = slot(n);
    if (mode == opensave::SetMode::IfDifferent && text == record.quantityText) return;
    record.quantityText = text;
    record.changed = true;
    record.unsaved = true;
}

bool InventoryRecord::anyChanged() const
{
    return std::any_of(slots.begin(), slots.end(), [](const SlotRecord& s) { return s.unsaved; });
}

void InventoryRecord::markSaved()
{
    for (SlotRecord& record : slots) record.unsaved = false;
}

std::optional<std::string> clampQuantity(const std::string& text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const auto significant = text.find_first_not_of('0');
    if (significant == std::string::npos) return std::nullopt;  // all zeros
    // The length test runs first, so std::stoi sees at most two digits and cannot overflow. "0021"
    // is read as 21 and becomes "20"; a twenty-digit number is settled by its length alone.
    if (text.size() - significant > 2 || std::stoi(text.substr(significant)) > kMaxQuantity) {
        return std::to_string(kMaxQuantity);
    }
    return std::nullopt;
}

}  // namespace quillmoor::items
