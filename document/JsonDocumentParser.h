#pragma once

// Reads JSON text into a document in one pass, in time linear in its length,
// with the problems a plain parse would hide or throw: a key given twice in
// one object, a number beyond what any value can hold, nesting too deep.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace quillmoor::document {

inline constexpr int kMaxDocumentDepth = 64;

struct ParsedDocument {
    nlohmann::ordered_json document;
    // Empty when the document was read; otherwise what is wrong, by place
    // ("party.Fol: number out of range") where there is one.
    std::vector<std::string> problems;
};

ParsedDocument parseJsonDocument(const std::string& text);

}  // namespace quillmoor::document
