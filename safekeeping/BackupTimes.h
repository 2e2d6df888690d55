#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace quillmoor::safekeeping {

// The times in backups' names and records: local time in the names a person
// reads, UTC ("%Y-%m-%dT%H:%M:%SZ") in the records the program reads back.
std::string formatTime(std::time_t time, const char* format, bool utc);
// A record's UTC time; nullopt for anything else, trailing text included.
std::optional<std::time_t> parseUtc(const std::string& text);

}  // namespace quillmoor::safekeeping
