#include "items/InventoryRecord.h"

namespace quillmoor::items {

void SlotRecord::editItemCode(int code)
{
    if (code == itemCode) return;
    itemCode = code;
    changed = true;
}

void SlotRecord::editQuantityText(const std::string& text)
{
    if (text == quantityText) return;
    quantityText = text;
    changed = true;
}

std::optional<std::string> clampQuantity(const std::string& text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const auto significant = text.find_first_not_of('0');
    if (significant == std::string::npos) return std::nullopt;  // all zeros
    if (text.size() - significant > 2 || std::stoi(text.substr(significant)) > kMaxQuantity) {
        return std::to_string(kMaxQuantity);
    }
    return std::nullopt;
}

}  // namespace quillmoor::items
