#pragma once

// An independent account of every value the two editors own in a save state:
// its bytes, how those bytes read, and what a save must write for a shown
// value. Offsets and encodings are written out here again on purpose, so that
// a fault in the editors' own tables or codecs shows up as a difference
// instead of being repeated by the test.

#include "character/PartyContent.h"
#include "character/PartyRecord.h"
#include "items/InventoryContent.h"
#include "items/InventoryRecord.h"
#include "opensave/Messages.h"
#include "opensave/OpenSaveWorkflow.h"
#include "tests/support/SaveStateFixture.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace quillmoor::reliability {

using testing::Bytes;

struct ByteRange {
    std::uint32_t offset;
    int width;
    bool contains(std::uint32_t at) const { return at >= offset && at < offset + static_cast<std::uint32_t>(width); }
};

// One value an editor shows and saves. Shown values are text: numbers as the
// field holds them, lists as their index, check boxes as "0"/"1" strings.
template <typename Record>
struct OwnedField {
    std::string label;
    std::vector<ByteRange> ranges;
    // What the window shows for these bytes right after an open.
    std::function<std::string(const Bytes&)> decode;
    std::function<std::string(const Record&)> shown;
    // Pushes a shown value into the model the way the window does.
    std::function<void(Record&, const std::string&)> set;
    // A change a user can make in the window (before the field's own rule runs).
    std::function<std::string(std::mt19937&, const std::string& current)> randomEdit;
    // The field's window rule (a clamp), run on every change: the corrected text, if any.
    std::function<std::optional<std::string>(const std::string&)> rule;
    // Writes the bytes a save gives this shown value into `file`; false when
    // the value cannot be written (the save asks its error question instead).
    std::function<bool(Bytes& file, const std::string& shown)> encode;

    bool owns(std::uint32_t offset) const
    {
        for (const auto& range : ranges) {
            if (range.contains(offset)) return true;
        }
        return false;
    }
};

struct PartyEditor {
    using Record = character::PartyRecord;
    using Content = character::PartyContent;
    static constexpr const char* kName = "party";
    static opensave::ProgramIdentity identity()
    {
        return {"Quillmoor Save State Editor - Main", opensave::messages::mainSaveSucceeded()};
    }
    static const std::vector<OwnedField<Record>>& fields();
    // Random bytes with the party's fields biased to the values that matter:
    // odd status, bank-flag, talent and technique bytes, names with gaps,
    // attributes above their clamp.
    static Bytes variedSaveState(std::uint32_t seed);
};

struct InventoryEditor {
    using Record = items::InventoryRecord;
    using Content = items::InventoryContent;
    static constexpr const char* kName = "inventory";
    static opensave::ProgramIdentity identity()
    {
        return {"Quillmoor Save State Editor - Item", opensave::messages::itemSaveSucceeded()};
    }
    static const std::vector<OwnedField<Record>>& fields();
    // Random bytes with slots of the first section, the second section and
    // quantity bytes the editor does not recognise, in about equal parts.
    static Bytes variedSaveState(std::uint32_t seed);
};

// Every byte an editor owns, in offset order.
template <typename Editor>
std::vector<std::uint32_t> ownedOffsets()
{
    std::vector<std::uint32_t> offsets;
    for (const auto& field : Editor::fields()) {
        for (const auto& range : field.ranges) {
            for (int i = 0; i < range.width; ++i) offsets.push_back(range.offset + static_cast<std::uint32_t>(i));
        }
    }
    std::sort(offsets.begin(), offsets.end());
    return offsets;
}

// What the window shows for each field, in the order of Editor::fields().
template <typename Editor>
std::vector<std::string> shownValues(const typename Editor::Record& record)
{
    std::vector<std::string> values;
    for (const auto& field : Editor::fields()) values.push_back(field.shown(record));
    return values;
}

template <typename Editor>
std::vector<std::string> decodedValues(const Bytes& file)
{
    std::vector<std::string> values;
    for (const auto& field : Editor::fields()) values.push_back(field.decode(file));
    return values;
}

}  // namespace quillmoor::reliability
