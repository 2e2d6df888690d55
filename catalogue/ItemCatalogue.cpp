#include "catalogue/ItemCatalogue.h"

#include <cstdio>

// Provisional labels in the catalogue's format until the item table lands.
namespace quillmoor::catalogue {

const std::array<std::string, kItemCodeCount>& itemLabels()
{
    static const auto labels = [] {
        std::array<std::string, kItemCodeCount> result;
        for (int code = 0; code < kItemCodeCount; ++code) {
            char buffer[48];
            std::snprintf(buffer, sizeof buffer, "%02X - Item %03X (Misc. Item)", code % 256, code);
            result[static_cast<std::size_t>(code)] = buffer;
        }
        result[0] = "00 - [Nothing]";
        return result;
    }();
    return labels;
}

const std::string& itemLabel(int code) { return itemLabels()[static_cast<std::size_t>(code)]; }

const std::string& searchText()
{
    static const auto text = [] {
        std::string joined;
        for (const auto& label : itemLabels()) joined += label + "\n";
        return joined;
    }();
    return text;
}

}  // namespace quillmoor::catalogue
