#pragma once

// Reading an import document (the export's layout, whole or in part) into
// the values it asks for. Only the document's form is checked here; the
// values meet their fields' rules when they are applied.

#include "cli/EditPlan.h"

#include <string>
#include <vector>

namespace quillmoor::cli {

struct ImportRequests {
    std::vector<EditRequest> requests;
    std::vector<std::string> problems;  // where the document is not of the export's form
};

// `text` is the document; problems name the place in it ("characters[0].Level").
ImportRequests readImportDocument(const std::string& text);

}  // namespace quillmoor::cli
