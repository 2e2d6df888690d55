/*
 * Breaks help text into lines and tells an option that was given from one left out.
 */
#include "cli/CommandHelp.h"

#include <CLI/CLI.hpp>

#include <sstream>

namespace quillmoor::cli {

std::string wrapped(const std::string& text, std::size_t width)
{
    std::string result;
    std::size_t lineLength = 0;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        // The 1 is the joining space: at width 10, a 4-letter line takes a 5-letter word, not 6. A
        // longer word stands alone, uncut.
        if (lineLength > 0 && lineLength + 1 + word.size() > width) {
            result += "\n";
            lineLength = 0;
        } else if (lineLength > 0) {
            result += " ";
            ++lineLength;
        }
        result += word;
        lineLength += word.size();
    }
    return result;
}

std::optional<int> given(const CLI::Option* option, int value)
{
    return option->count() > 0 ? std::optional<int>(value) : std::nullopt;
}

}  // namespace quillmoor::cli
