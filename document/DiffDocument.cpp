/*
 * Turns a finished comparison of two save states into an ordered JSON document. It compares
 * nothing itself: the differences come from the StateDiff, while the two snapshots supply only the
 * file, length and version of each side.
 */
#include "document/DiffDocument.h"

#include "document/JsonExport.h"
#include "state/Fields.h"

namespace quillmoor::document {

using namespace quillmoor::state;
using nlohmann::ordered_json;

// ordered_json keeps keys in the order they are inserted, so the order of the statements here is
// the order in the output.
ordered_json diffDocument(const StateDiff& diff, const StateSnapshot& a, const StateSnapshot& b)
{
    const auto fileJson = [](const StateSnapshot& state) {
        return ordered_json{{"file", state.file.string()},
                            {"length", state.length()},
                            {"version", state.otherVersion ? "other" : "V0.6"}};
    };
    // Dereferences side.raw unchecked, so it may be called only for a side that has raw bytes, as
    // the tests below ensure.
    const auto sideRawJson = [](const DiffSide& side) {
        return rawJson(side.raw->offset, side.raw->bytes, side.raw->note);
    };
    ordered_json document;
    document["format"] = kDiffFormat;
    document["formatVersion"] = kDiffFormatVersion;
    document["a"] = fileJson(a);
    document["b"] = fileJson(b);
    document["differs"] = diff.any();
    ordered_json values = ordered_json::array();
    for (const auto& value : diff.values) {
        ordered_json entry;
        switch (value.target.kind) {
        case EditTarget::Kind::Party: entry["section"] = "party"; break;
        case EditTarget::Kind::Character:
            entry["section"] = "character";
            entry["tab"] = tabCaptionOfIndex(value.target.number);
            entry["index"] = value.target.number;
            break;
        case EditTarget::Kind::Slot:
            entry["section"] = "inventory";
            entry["slot"] = value.target.number;
            break;
        }
        entry["field"] = value.field;
        entry["a"] = valueJson(value.a.value);
        entry["b"] = valueJson(value.b.value);
        // Raw bytes are given only for the sides that have them, and the "raw" key is left out
        // altogether when neither does.
        ordered_json raw = ordered_json::object();
        if (value.a.raw) raw["a"] = sideRawJson(value.a);
        if (value.b.raw) raw["b"] = sideRawJson(value.b);
        if (!raw.empty()) entry["raw"] = raw;
        values.push_back(entry);
    }
    document["values"] = values;
    document["otherBytes"] = diff.otherBytes;
    return document;
}

}  // namespace quillmoor::document
