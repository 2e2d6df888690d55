/*
 * Counts the values of a decoded save state that break the game's ranges and turns a high count
 * into a question for the open. plausibilityCheck loads a copy of the file into fresh records, and
 * checkPlausibility walks the characters, then Fol, then the inventory slots. A Counter keeps the
 * total and the first few misfits, which namedValues turns into text for the message.
 */
#include "state/Plausibility.h"

#include "character/FieldRules.h"
#include "opensave/Messages.h"
#include "state/FieldValues.h"
#include "state/Fields.h"
#include "state/PlausibilityCheck.h"
#include "state/WholeStateContent.h"

#include <cstdint>
#include <string>
#include <variant>

namespace quillmoor::state {

namespace {

using character::FieldKind;

bool numberFits(std::int64_t value, const character::TextFieldRule& rule)
{
    if (value < 0) return false;
    if (rule.clampMaximum && value > *rule.clampMaximum) return false;
    // The value is not negative here, so its text is digits only: with a maxLength of 3, 999 fits
    // and 1000 does not.
    return std::to_string(value).size() <= static_cast<std::size_t>(rule.maxLength);
}

// The value as the file holds it, for the warning.
std::string storedValue(const FieldState& state)
{
    // The stored text comes first because `shown` may be clamped; with no stored text and no
    // number the result is empty.
    if (!state.storedText.empty()) return state.storedText;
    if (const auto* number = std::get_if<std::int64_t>(&state.shown)) return std::to_string(*number);
    return {};
}

class Counter {
public:
    void add(std::string where, std::string value)
    {
        // The total goes on after the list is full: 60 misfits give outOfRange 60 and five named
        // values.
        ++result.outOfRange;
        if (result.first.size() < kNamedOutOfRange) result.first.push_back({std::move(where), std::move(value)});
    }
    Plausibility result;
};

}  // namespace

Plausibility checkPlausibility(const character::PartyRecord& party, const items::InventoryRecord& inventory)
{
    Counter counter;
    for (int tab = 1; tab <= character::kCharacterCount; ++tab) {
        const int c = characterIndexOfTab(tab);
        const auto& record = party.characters[static_cast<std::size_t>(c)];
        for (const auto& field : characterFields()) {
            const FieldState state = characterFieldState(record, c, field);
            // Decides for every kind but Number, whose range test below replaces it.
            bool fits = state.rawNote.empty();
            if (field.kind == FieldKind::Number) {
                const auto rule = character::ruleOf(static_cast<character::NumberField>(field.which));
                // The stored value, not the clamped one the window shows.
                std::int64_t stored = std::get<std::int64_t>(state.shown);
                // For a Number field storedText must be empty or start with a decimal number,
                // since std::stoll throws otherwise.
                if (!state.storedText.empty()) stored = std::stoll(state.storedText);
                fits = numberFits(stored, rule);
            }
            if (!fits) counter.add(characterHeading(c) + " " + field.name, storedValue(state));
        }
        if (!keptTalentBitsNote(record).empty()) {
            counter.add(characterHeading(c) + " Talents", hexByte(record.secondTalentByte.stored.value_or(0)));
        }
    }
    const FieldState fol = partyFieldState(party, PartyField::Fol);
    if (!numberFits(std::get<std::int64_t>(fol.shown), character::kFolRule)) {
        counter.add(partyFieldName(PartyField::Fol), storedValue(fol));
    }
    for (int n = 1; n <= items::kSlotCount; ++n) {
        const SlotState slot = slotState(inventory, n);
        // A slot counts once, even when both of its bytes are wrong.
        if (!slot.recognised) {
            counter.add("Slot " + std::to_string(n),
                        "item byte " + hexByte(slot.stored[0]) + ", quantity byte " + hexByte(slot.stored[1]));
        }
    }
    return counter.result;
}

std::vector<std::string> namedValues(const Plausibility& plausibility)
{
    std::vector<std::string> named;
    for (const auto& value : plausibility.first) named.push_back(value.where + ": " + value.value);
    return named;
}

opensave::OpenSaveWorkflow::PlausibilityCheck plausibilityCheck()
{
    return [](safekeeping::SaveStateFile& file, const std::string& path) -> std::optional<opensave::Message> {
        // The fields are read from a copy, so that a byte that fails to read
        // here asks nothing: the load's own reads ask about it.
        const auto bytes = file.wholeFile();
        safekeeping::SaveStateFile image;
        // No copy means no question; the open goes on to its own checks.
        if (!bytes || !image.openImage(*bytes)) return std::nullopt;
        // Answering true passes over a step that fails, so a short file does not end the check.
        opensave::StepRunner steps([] { return true; });
        opensave::FieldReader reader(image, steps);
        character::PartyRecord party;
        items::InventoryRecord inventory;
        WholeStateContent whole(party, inventory);
        whole.beginLoad();
        whole.load(reader);
        const Plausibility found = checkPlausibility(party, inventory);
        // 49 misfits ask nothing, 50 ask.
        if (!found.implausible()) return std::nullopt;
        return opensave::messages::implausibleValues(path, found.outOfRange, namedValues(found));
    };
}

}  // namespace quillmoor::state
