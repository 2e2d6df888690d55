#pragma once

// What a codec can say about bytes it was given, besides the bytes it made of
// them. Errors are values: no codec throws or stops the program for bad input.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace quillmoor::formats {

using Bytes = std::vector<std::uint8_t>;

// None of the containers the codecs know: the caller tries its other checks.
struct NotRecognised {
    bool operator==(const NotRecognised&) const = default;
};

// A container the codecs know, holding something the editors do not edit.
// `what` names the file for a message: "a bsnes save state".
struct Refused {
    std::string what;
    bool operator==(const Refused&) const = default;
};

// A known container that breaks its own rules. `reason` says where and how:
// "the rzip chunk 3 runs past the end of the file".
struct Corrupt {
    std::string reason;
    bool operator==(const Corrupt&) const = default;
};

// A codec's answer: what it decoded, or why not.
template <class T>
using Outcome = std::variant<T, Refused, Corrupt>;

}  // namespace quillmoor::formats
