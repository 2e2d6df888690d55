#include "catalogue/ItemCatalogue.h"
#include "cli/CommandError.h"
#include "cli/Commands.h"
#include "state/ItemLookup.h"

#include <cstdio>
#include <numeric>
#include <ostream>

namespace quillmoor::cli {

using namespace quillmoor::state;

int runItems(const std::optional<std::string>& text, const Streams& streams)
{
    std::vector<int> codes;
    if (text) {
        codes = itemsContaining(*text);
    } else {
        codes.resize(catalogue::kItemCodeCount);
        std::iota(codes.begin(), codes.end(), 0);
    }
    if (codes.empty()) {
        streams.err << "quillmoor-state: no item label contains \"" << *text << "\"\n";
        return kNothingFound;
    }
    streams.out << "Code  Hex  Section  Label\n";
    for (int code : codes) {
        char row[32];
        std::snprintf(row, sizeof row, "%4d  %03X  %7d  ", code, code, sectionOf(code));
        streams.out << row << catalogue::itemLabel(code) << "\n";
    }
    return kSuccess;
}

}  // namespace quillmoor::cli
