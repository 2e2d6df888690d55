/*
 * Builds the text of show from records already loaded: party values, characters in tab order, then
 * the inventory. Each part is returned or appended as a string, so nothing here touches a stream
 * or changes a record. formatRuns is shared with the set command, which uses it for its headings.
 */
#include "cli/ShowFormat.h"

#include "catalogue/ItemCatalogue.h"
#include "state/FieldValues.h"
#include "state/Fields.h"

#include <cstdio>

namespace quillmoor::cli {

using namespace quillmoor::state;

namespace {

constexpr std::size_t kLabelWidth = 15;

// Appended in place: show writes some seven hundred lines.
void line(std::string& text, const std::string& label, const std::string& value, const std::string& remark = {})
{
    // The colon counts towards the width: "Level" gets 9 spaces, so its value starts 15 characters
    // after the indent. A label of 14 characters or more still gets one space.
    text.append("  ").append(label).append(":");
    text.append(kLabelWidth > label.size() + 1 ? kLabelWidth - label.size() - 1 : 1, ' ').append(value);
    if (!remark.empty()) text.append("  [").append(remark).append("]");
    text += '\n';
}

std::string characterText(const character::CharacterRecord& record, int c)
{
    std::string text = characterHeading(c) + "\n";
    std::vector<int> learned;
    std::vector<std::string> techniqueRemarks;
    std::string talents;
    // Other fields print at once, while techniques and talents are gathered for one line each at
    // the end. A technique whose stored value needs a remark has no line to put it on, so its
    // remark is collected too.
    for (const auto& field : characterFields()) {
        const FieldState state = characterFieldState(record, c, field);
        switch (field.kind) {
        case FieldKind::Technique:
            if (std::get<bool>(state.shown)) learned.push_back(field.which);
            if (!state.rawNote.empty()) techniqueRemarks.push_back(field.name + " stored " + state.storedText);
            break;
        case FieldKind::Talent:
            if (std::get<bool>(state.shown)) talents += (talents.empty() ? "" : ", ") + field.name;
            break;
        default: line(text, field.name, displayText(field, state.shown), remarkOf(field, state));
        }
    }
    std::string remarks;
    for (const auto& remark : techniqueRemarks) remarks += (remarks.empty() ? "" : ", ") + remark;
    line(text, "Techniques",
         (learned.empty() ? std::string("none") : formatRuns(learned)) + " (" + std::to_string(learned.size()) +
             " of " + std::to_string(character::kTechniqueCount) + ")",
         remarks);
    const std::string keptBits = keptTalentBitsNote(record);
    line(text, "Talents", talents.empty() ? "none" : talents,
         keptBits.empty() ? ""
                          : "second talent byte stored " + hexBytes({record.secondTalentByte.stored.value_or(0)}) +
                                ", bits 7-2 kept");
    return text;
}

// A number in a column of `width`, as printf's "%4d" puts it; a slot table
// has hundreds of rows, so no formatting call per cell.
void appendRightAligned(std::string& text, const std::string& number, std::size_t width)
{
    // A number wider than the column is written whole and pushes the row out; it is never cut.
    if (number.size() < width) text.append(width - number.size(), ' ');
    text += number;
}

std::string inventoryText(const items::InventoryRecord& inventory)
{
    std::string rows;
    int used = 0;
    for (int n = 1; n <= items::kSlotCount; ++n) {
        const SlotState state = slotState(inventory, n);
        // Empty slots are skipped and not counted, so the slot numbers in the table can have gaps.
        if (state.empty()) continue;
        ++used;
        rows += "  ";
        appendRightAligned(rows, std::to_string(n), 4);
        if (state.recognised) {
            rows += "  ";
            appendRightAligned(rows, std::to_string(state.itemCode), 4);
            rows += "  ";
            appendRightAligned(rows, std::to_string(state.quantity), 3);
            rows += "  ";
            rows += catalogue::itemLabel(state.itemCode);
            rows += '\n';
        } else {
            // The spaces and dashes fill the Code and Qty columns, widths 4 and 3 with two spaces
            // before each, so the text starts under Item. Keep them in step with the recognised
            // row and the header.
            rows += "     -    -  not recognised: item byte " + hexByte(state.stored[0]) + ", quantity byte " +
                    hexByte(state.stored[1]) + " (kept unless the slot is changed)\n";
        }
    }
    std::string text =
        "Inventory: " + std::to_string(used) + " of " + std::to_string(items::kSlotCount) + " slots in use\n";
    if (used > 0) text += "  Slot  Code  Qty  Item\n" + rows;
    return text;
}

}  // namespace

// Expects rising numbers: 1, 2, 3, 5 gives "1-3, 5", and 7, 8 gives "7-8". An empty list gives an
// empty string, which is why characterText puts "none" in itself.
std::string formatRuns(const std::vector<int>& numbers)
{
    std::string text;
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
        if (!text.empty()) text += ", ";
        text += std::to_string(numbers[i]);
        if (j > i) {
            text += '-';
            text += std::to_string(numbers[j]);
        }
        // Goes on after the end of the run, so each number is written or covered once.
        i = j + 1;
    }
    return text;
}

std::string formatShow(const character::PartyRecord& party, const items::InventoryRecord& inventory,
                       std::optional<int> onlyIndex)
{
    std::string text;
    // Room set aside to save regrowing; longer text still fits, as the string grows when needed.
    text.reserve(onlyIndex ? 4096 : 32768);
    if (!onlyIndex) {
        text += "Party\n";
        for (auto field : kPartyFields) {
            // Party values must be held as whole numbers: std::get throws if the variant holds
            // another type.
            line(text, partyFieldName(field),
                 std::to_string(std::get<std::int64_t>(partyFieldState(party, field).shown)));
        }
    }
    for (int tab = 1; tab <= character::kCharacterCount; ++tab) {
        // The loop runs by tab but the records are stored by index, so each tab is converted
        // before the filter and the lookup.
        const int c = characterIndexOfTab(tab);
        if (onlyIndex && *onlyIndex != c) continue;
        // Puts a blank line between blocks; a single character comes first and so starts without
        // one.
        if (!text.empty()) text += '\n';
        text += characterText(party.characters[static_cast<std::size_t>(c)], c);
    }
    if (!onlyIndex) {
        text += '\n';
        text += inventoryText(inventory);
    }
    return text;
}

}  // namespace quillmoor::cli
