#pragma once

// Reading an import document (the export's layout, whole or in part) into
// the values it asks for. Only the document's form is checked here; the
// values meet their fields' rules when they are applied.

#include "state/EditPlan.h"

#include <cstddef>
#include <string>
#include <vector>

namespace quillmoor::document {

// An export is tens of kilobytes; a document larger than this is refused
// before it is read whole, so that no input can make the program crawl.
inline constexpr std::size_t kMaxImportDocumentBytes = 4 * 1024 * 1024;

struct ImportRequests {
    std::vector<state::EditRequest> requests;
    std::vector<std::string> problems;  // where the document is not of the export's form
};

// `text` is the document; problems name the place in it ("characters[0].Level").
ImportRequests readImportDocument(const std::string& text);

}  // namespace quillmoor::document
