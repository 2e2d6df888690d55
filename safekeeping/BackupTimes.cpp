/*
 * Turns times into text and reads the records' UTC form back, through the C library's calendar
 * functions.
 */
#include "safekeeping/BackupTimes.h"

#include <array>

namespace quillmoor::safekeeping {

std::string formatTime(std::time_t time, const char* format, bool utc)
{
    std::tm parts{};
    if (utc) {
        gmtime_r(&time, &parts);
    } else {
        localtime_r(&time, &parts);
    }
    std::array<char, 32> text{};
    // The text must fit in 31 characters; past that, strftime() leaves the array's contents
    // undefined.
    std::strftime(text.data(), text.size(), format, &parts);
    return text.data();
}

std::optional<std::time_t> parseUtc(const std::string& text)
{
    std::tm parts{};
    const char* end = ::strptime(text.c_str(), "%Y-%m-%dT%H:%M:%SZ", &parts);
    if (end == nullptr || *end != '\0') return std::nullopt;
    return ::timegm(&parts);
}

}  // namespace quillmoor::safekeeping
