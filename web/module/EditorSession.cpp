#include "web/module/EditorSession.h"

#include "catalogue/ItemCatalogue.h"
#include "character/CharacterLayout.h"
#include "character/StatusCodes.h"
#include "character/Talents.h"
#include "savestate/Messages.h"
#include "state/PlausibilityCheck.h"
#include "state/SavePreview.h"
#include "state/StateDiff.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <string_view>
#include <utility>

namespace quillmoor::web {

namespace {

using character::EquipmentPlace;
using character::NumberField;
using Kind = FieldKey::Kind;

// The program name that starts the caption after an open.
constexpr const char* kPageName = "Quillmoor Save State Editor";

// The quantity box's rule as a text rule: digits, two of them, and the
// quantity change rule in place of a clamp.
constexpr character::TextFieldRule kQuantityRule{character::KeyRule::Digits, items::kQuantityLength, std::nullopt};

std::optional<int> number(std::string_view text)
{
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::vector<std::string_view> split(std::string_view text)
{
    std::vector<std::string_view> parts;
    while (true) {
        const auto dot = text.find('.');
        parts.push_back(text.substr(0, dot));
        if (dot == std::string_view::npos) return parts;
        text.remove_prefix(dot + 1);
    }
}

bool inRange(int value, int first, int last) { return value >= first && value <= last; }

}  // namespace

std::optional<FieldKey> FieldKey::parse(const std::string& text)
{
    const auto parts = split(text);
    if (parts.size() == 1 && parts[0] == "fol") return FieldKey{Kind::Fol};
    if (parts.size() == 1 && parts[0] == "encounters") return FieldKey{Kind::Encounters};
    if (parts.size() == 3 && parts[0] == "slot") {
        const auto n = number(parts[1]);
        if (!n || !inRange(*n, 1, items::kSlotCount)) return std::nullopt;
        if (parts[2] == "item") return FieldKey{Kind::SlotItem, *n};
        if (parts[2] == "quantity") return FieldKey{Kind::SlotQuantity, *n};
        return std::nullopt;
    }
    if (parts.size() < 2 || parts[0].size() < 2 || parts[0][0] != 'c') return std::nullopt;
    const auto c = number(parts[0].substr(1));
    if (!c || !inRange(*c, 0, character::kCharacterCount - 1)) return std::nullopt;
    if (parts.size() == 2) {
        if (parts[1] == "name") return FieldKey{Kind::Name, *c};
        if (parts[1] == "status") return FieldKey{Kind::Status, *c};
        return std::nullopt;
    }
    if (parts.size() != 3) return std::nullopt;
    const auto which = number(parts[2]);
    if (!which) return std::nullopt;
    if (parts[1] == "number" && inRange(*which, 0, character::kNumberFieldCount - 1)) {
        return FieldKey{Kind::Number, *c, *which};
    }
    if (parts[1] == "equipment" && inRange(*which, 0, character::kEquipmentPlaceCount - 1)) {
        return FieldKey{Kind::Equipment, *c, *which};
    }
    if (parts[1] == "talent" && inRange(*which, 0, character::kTalentCount - 1)) {
        return FieldKey{Kind::Talent, *c, *which};
    }
    if (parts[1] == "technique" && inRange(*which, 1, character::kTechniqueCount)) {
        return FieldKey{Kind::Technique, *c, *which};
    }
    return std::nullopt;
}

bool FieldKey::isText() const
{
    switch (kind) {
    case Kind::Fol:
    case Kind::Encounters:
    case Kind::Name:
    case Kind::Number:
    case Kind::SlotQuantity: return true;
    default: return false;
    }
}

EditorSession::EditorSession()
    : workflow_(std::make_unique<savestate::OpenSaveWorkflow>(
          savestate::ProgramIdentity{kPageName, savestate::messages::mainSaveSucceeded()}, ui_, content_))
{
    workflow_->setFileStore(store_);
    // The windows' safe save: above all its check that no byte this save
    // writes was changed in the file since it was read. Its backups stay in
    // the store, in memory; the page offers its own copy as a download.
    workflow_->setSafeSaving(true);
}

OpenReport EditorSession::open(const Bytes& bytes, const std::string& fileName, bool askFirst)
{
    // The store holds one file, under the name the player knows it by, so
    // that the messages name it as the windows name theirs.
    std::string previousPath = std::exchange(path_, fileName.empty() ? std::string("save state") : fileName);
    savestate::MemoryFileStore previousStore = std::exchange(store_, savestate::MemoryFileStore());
    store_.put(path_, bytes);
    ui_.start({});
    workflow_->setPlausibilityCheck(askFirst ? state::plausibilityCheck() : nullptr);
    OpenReport report;
    const savestate::OpenOutcome outcome = workflow_->openSaveState(path_);
    report.result = outcome.result;
    report.messages = ui_.messages();
    if (outcome.result == savestate::OpenResult::Declined) {
        // The question was answered No for now: the page asks it, and the file
        // that was open stays so meanwhile.
        if (!ui_.questions().empty()) report.question = ui_.questions().back();
        path_ = std::move(previousPath);
        store_ = std::move(previousStore);
    }
    if (outcome.result == savestate::OpenResult::Loaded) {
        std::ostringstream warnings;  // the open's own messages said it all
        openedLook_ = state::readSnapshot(bytes, path_, warnings);
        emulator_ = outcome.emulator;
        report.caption = ui_.caption();  // names an emulator other than ZSNES, as the windows' does
        report.beeps = clampOnOpen();
        search_ = items::ItemSearch();
    }
    return report;
}

// The windows' fields clamp what an open puts in them, as they clamp what is
// typed: a stored Stamina of 1200 shows, and is saved, as 1000.
int EditorSession::clampOnOpen()
{
    int beeps = 0;
    for (int c = 0; c < character::kCharacterCount; ++c) {
        for (int f = 0; f < character::kNumberFieldCount; ++f) {
            if (setText(FieldKey{Kind::Number, c, f}, text(FieldKey{Kind::Number, c, f})).beep) ++beeps;
        }
    }
    if (setText(FieldKey{Kind::Encounters}, party_.encounters.shown).beep) ++beeps;
    for (int n = 1; n <= items::kSlotCount; ++n)
        setText(FieldKey{Kind::SlotQuantity, n}, inventory_.slot(n).quantityText);
    return beeps;
}

std::optional<character::TextFieldRule> EditorSession::textRule(const FieldKey& key) const
{
    switch (key.kind) {
    case Kind::Fol: return character::kFolRule;
    case Kind::Encounters: return character::kEncountersRule;
    case Kind::Name: return character::kNameRule;
    case Kind::Number: return character::ruleOf(static_cast<NumberField>(key.which));
    case Kind::SlotQuantity: return kQuantityRule;
    default: return std::nullopt;
    }
}

InsertVerdict EditorSession::insert(const FieldKey& key, const std::u32string& typed, int keptLength, bool paste) const
{
    const auto rule = textRule(key);
    if (!rule || !isOpen()) return {};
    const int room = rule->maxLength - keptLength;
    InsertVerdict verdict;
    if (key.kind == Kind::SlotQuantity) {
        // The quantity box refuses a paste that is not all digits, and
        // anything typed but a digit, with a beep.
        const bool digits = std::all_of(typed.begin(), typed.end(), [](char32_t c) {
            return c != character::kBackspace && items::filterQuantityKey(c);
        });
        if (!digits) return {{}, true};
        verdict.inserted = typed.substr(0, static_cast<std::size_t>(std::max(0, room)));
        return verdict;
    }
    if (paste) {
        const character::PasteVerdict pasted = character::judgePaste(*rule, typed, room);
        return {pasted.inserted, pasted.beep};
    }
    for (const char32_t c : typed) {
        if (c == character::kBackspace) continue;
        switch (character::judgeTypedCharacter(*rule, c, room - static_cast<int>(verdict.inserted.size()))) {
        case character::TypedVerdict::Pass: verdict.inserted += c; break;
        case character::TypedVerdict::RefuseWithBeep: verdict.beep = true; break;
        case character::TypedVerdict::Refuse: break;
        }
    }
    return verdict;
}

TextChange EditorSession::setText(const FieldKey& key, const std::string& text)
{
    TextChange change{text, false};
    if (key.kind == Kind::SlotQuantity) {
        if (auto limited = items::clampQuantity(text)) change.text = *limited;
    } else if (const auto rule = textRule(key); rule && rule->clampMaximum) {
        if (auto clamped = character::clampToMaximum(text, *rule->clampMaximum)) {
            change = {*clamped, true};
        }
    }
    switch (key.kind) {
    case Kind::Fol: party_.setFol(change.text); break;
    case Kind::Encounters: party_.setEncounters(change.text); break;
    case Kind::Name: party_.character(key.character).setName(change.text); break;
    case Kind::Number:
        party_.character(key.character).setNumber(static_cast<NumberField>(key.which), change.text);
        break;
    case Kind::SlotQuantity: inventory_.setQuantityText(key.character, change.text); break;
    default: return {};
    }
    return change;
}

void EditorSession::setIndex(const FieldKey& key, int index)
{
    switch (key.kind) {
    case Kind::Status:
        if (inRange(index, 0, static_cast<int>(character::kStatusNames.size()) - 1)) {
            party_.character(key.character).setStatus(index);
        }
        break;
    case Kind::Equipment:
        if (inRange(index, 0, catalogue::kItemCodeCount - 1)) {
            party_.character(key.character).setItem(static_cast<EquipmentPlace>(key.which), index);
        }
        break;
    case Kind::SlotItem:
        if (inRange(index, 0, catalogue::kItemCodeCount - 1)) inventory_.setItemCode(key.character, index);
        break;
    default: break;
    }
}

void EditorSession::setChecked(const FieldKey& key, bool checked)
{
    if (key.kind == Kind::Talent) party_.character(key.character).setTalent(key.which, checked);
    if (key.kind == Kind::Technique) party_.character(key.character).setTechnique(key.which, checked);
}

std::string EditorSession::checkAllCaption(int characterIndex) const
{
    return party_.character(characterIndex).allTechniquesLearned() ? "Uncheck All" : "Check All";
}

void EditorSession::checkAll(int characterIndex)
{
    // The caption decides: "Check All" checks every box, "Uncheck All" clears them.
    const bool check = checkAllCaption(characterIndex) == "Check All";
    for (int k = 1; k <= character::kTechniqueCount; ++k) party_.character(characterIndex).setTechnique(k, check);
}

std::string EditorSession::text(const FieldKey& key) const
{
    switch (key.kind) {
    case Kind::Fol: return party_.fol.shown;
    case Kind::Encounters: return party_.encounters.shown;
    case Kind::Name: return party_.character(key.character).name.shown;
    case Kind::Number: return party_.character(key.character).number(static_cast<NumberField>(key.which)).shown;
    case Kind::SlotQuantity: return inventory_.slot(key.character).quantityText;
    default: return {};
    }
}

int EditorSession::index(const FieldKey& key) const
{
    switch (key.kind) {
    case Kind::Status: return party_.character(key.character).status.shown;
    case Kind::Equipment: return party_.character(key.character).item(static_cast<EquipmentPlace>(key.which)).shown;
    case Kind::SlotItem: return inventory_.slot(key.character).itemCode;
    default: return -1;
    }
}

bool EditorSession::checked(const FieldKey& key) const
{
    if (key.kind == Kind::Talent) return party_.character(key.character).talent(key.which);
    if (key.kind == Kind::Technique) return party_.character(key.character).technique(key.which).shown;
    return false;
}

std::vector<ValueChange> EditorSession::changes() const
{
    if (!isOpen()) return {};
    // The windows' save, made on a copy of the fields' bytes as opened, then
    // compared with them as the command line compares two files.
    const auto after = state::previewSave(openedLook_, party_, inventory_);
    if (!after) return {};
    std::vector<ValueChange> list;
    for (const state::Difference& difference : state::compareStates(openedLook_, *after).values) {
        list.push_back(
            {state::targetHeading(difference.target) + ", " + difference.field, difference.a.text, difference.b.text});
    }
    return list;
}

void EditorSession::replaceFile(const Bytes& bytes)
{
    if (isOpen()) store_.put(path_, bytes);
}

SaveReport EditorSession::save(const std::vector<bool>& answers)
{
    ui_.start(answers);
    SaveReport report;
    report.result = workflow_->saveChanges().result;
    report.messages = ui_.messages();
    report.questions = ui_.questions();
    report.unanswered = ui_.unanswered();
    if (report.result == savestate::SaveResult::Saved) report.bytes = store_.bytes(path_);
    return report;
}

}  // namespace quillmoor::web
