#include "catalogue/ItemCatalogue.h"
#include "cli/CommandError.h"
#include "cli/Commands.h"
#include "cli/ItemLookup.h"

#include <cstdio>
#include <iostream>
#include <numeric>

namespace quillmoor::cli {

int runItems(const std::optional<std::string>& text)
{
    std::vector<int> codes;
    if (text) {
        codes = itemsContaining(*text);
    } else {
        codes.resize(catalogue::kItemCodeCount);
        std::iota(codes.begin(), codes.end(), 0);
    }
    if (codes.empty()) {
        std::cerr << "quillmoor-state: no item label contains \"" << *text << "\"\n";
        return kNothingFound;
    }
    std::cout << "Code  Hex  Section  Label\n";
    for (int code : codes) {
        char row[32];
        std::snprintf(row, sizeof row, "%4d  %03X  %7d  ", code, code, sectionOf(code));
        std::cout << row << catalogue::itemLabel(code) << "\n";
    }
    return kSuccess;
}

}  // namespace quillmoor::cli
