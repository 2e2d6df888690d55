/*
 * Prints the item catalogue as a table of code, hex code, section and label, either whole or
 * narrowed to the labels that contain a given text. ItemsCommand turns the optional argument into
 * an optional string, and runItems builds the list of codes from it and prints one row for each.
 * It opens no save state.
 */
#include "catalogue/ItemCatalogue.h"
#include "cli/Command.h"
#include "cli/CommandError.h"
#include "state/ItemLookup.h"
#include "state/NearestNames.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <numeric>
#include <ostream>

namespace quillmoor::cli {

using namespace quillmoor::state;

namespace {

constexpr const char* kItemsExitStatus =
    "Exit status: 0 labels listed; 1 no label holds TEXT; 2 bad usage; 5 the output could not be\n"
    "written.";

int runItems(const std::optional<std::string>& text, const Streams& streams)
{
    std::vector<int> codes;
    if (text) {
        codes = itemsContaining(*text);
    } else {
        codes.resize(catalogue::kItemCodeCount);
        // Fills the list with 0, 1, 2 and so on, so each code equals its position.
        std::iota(codes.begin(), codes.end(), 0);
    }
    // Without a text the list holds kItemCodeCount codes, so as long as that is above zero an
    // empty list means a text was given and may be dereferenced.
    if (codes.empty()) {
        streams.err << "quillmoor-state: no item label contains \"" << *text << "\""
                    << didYouMean(nearestItemNames(*text)) << "\n";
        return kNothingFound;
    }
    streams.out << "Code  Hex  Section  Label\n";
    for (int code : codes) {
        // The three columns and their gaps take 20 characters, which leaves room in the buffer.
        // The label is streamed separately, so its length does not matter here. Code 26 shows as
        // 26 and 01A.
        char row[32];
        std::snprintf(row, sizeof row, "%4d  %03X  %7d  ", code, code, sectionOf(code));
        streams.out << row << catalogue::itemLabel(code) << "\n";
    }
    return kSuccess;
}

class ItemsCommand final : public Command {
public:
    void addOptions(CLI::App& app) override
    {
        textOption_ = app.add_option("TEXT", text_, "Part of a label");
        app.footer(kItemsExitStatus);
    }

    int run(const Streams& streams) override
    {
        // Counting the option tells an empty text that was typed from no text at all, which text_
        // alone could not.
        return runItems(textOption_->count() > 0 ? std::optional(text_) : std::nullopt, streams);
    }

private:
    std::string text_;
    // Owned by the CLI::App, which must still exist when run is called.
    CLI::Option* textOption_ = nullptr;
};

}  // namespace

extern const CommandEntry itemsCommand{"items", "List the item catalogue, or the labels that contain TEXT (any case)",
                                       makeCommand<ItemsCommand>};

}  // namespace quillmoor::cli
