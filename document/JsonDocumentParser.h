#pragma once

// Reads JSON text into a document in one pass, in time linear in its length,
// with the problems a plain parse would hide or throw: a key given twice in
// one object, a number beyond what any value can hold, nesting too deep, more
// characters or slots than there are, lists or objects too long.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace quillmoor::document {

inline constexpr int kMaxDocumentDepth = 64;
// No list or object of a document is longer than the inventory, and a whole
// export holds a few thousand values: a document past either is refused at
// the first value too many, before it takes memory in proportion to its size.
inline constexpr std::size_t kMaxEntries = 512;
inline constexpr std::size_t kMaxDocumentValues = 65536;

struct ParsedDocument {
    nlohmann::ordered_json document;
    // Empty when the document was read; otherwise what is wrong, by place
    // ("party.Fol: number out of range") where there is one.
    std::vector<std::string> problems;
};

ParsedDocument parseJsonDocument(const std::string& text);

}  // namespace quillmoor::document
