#include "web/module/EditorSession.h"

#include "catalogue/ItemCatalogue.h"
#include "character/CharacterLayout.h"
#include "character/StatusCodes.h"
#include "character/Talents.h"
#include "opensave/Messages.h"
#include "state/PlausibilityCheck.h"
#include "state/SavePreview.h"
#include "state/StateDiff.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace quillmoor::web {

namespace {

// The program name that starts the caption after an open.
constexpr const char* kPageName = "Quillmoor Save State Editor";

}  // namespace

EditorSession::EditorSession()
    : workflow_(std::make_unique<opensave::OpenSaveWorkflow>(
          opensave::ProgramIdentity{kPageName, opensave::messages::mainSaveSucceeded()}, ui_, content_))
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
    safekeeping::MemoryFileStore previousStore = std::exchange(store_, safekeeping::MemoryFileStore());
    store_.put(path_, bytes);
    // The page hands the player the whole file after a save: a compressed
    // state is replaced whole, as a new file renamed over the old one is on
    // disk, not rewritten a part at a time under a journal of its bytes.
    store_.renameOnReplace(true);
    ui_.start({});
    workflow_->setPlausibilityCheck(askFirst ? state::plausibilityCheck() : nullptr);
    OpenReport report;
    const opensave::OpenOutcome outcome = workflow_->openSaveState(path_);
    report.result = outcome.result;
    report.messages = ui_.messages();
    if (outcome.result == opensave::OpenResult::Declined) {
        // The question was answered No for now: the page asks it, and the file
        // that was open stays so meanwhile.
        if (!ui_.questions().empty()) report.question = ui_.questions().back();
        path_ = std::move(previousPath);
        store_ = std::move(previousStore);
    }
    if (outcome.result == opensave::OpenResult::Loaded) {
        std::ostringstream warnings;  // the open's own messages said it all
        openedLook_ = state::readSnapshot(bytes, path_, warnings);
        emulator_ = outcome.emulator;
        report.caption = ui_.caption();  // names an emulator other than ZSNES, as the windows' does
        report.beeps = clampOnOpen();
        search_ = items::ItemSearch();
    }
    // An open that read into the page, all the way or until stopped, starts a
    // new history; one that was refused leaves the page and its history.
    if (outcome.result == opensave::OpenResult::Loaded || outcome.result == opensave::OpenResult::Stopped) {
        history_.clear();
    }
    return report;
}

// The windows' fields clamp what an open puts in them, as they clamp what is
// typed: a stored Stamina of 1200 shows, and is saved, as 1000.
int EditorSession::clampOnOpen()
{
    // The fields catching up with the file: no step of the player's.
    const state::EditHistory::Pause pause(history_);
    int beeps = 0;
    const auto retype = [this, &beeps](const state::FieldId& id) {
        if (controls_.setText(id, controls_.text(id)).beep) ++beeps;
    };
    for (int c = 0; c < character::kCharacterCount; ++c) {
        for (const auto& field : state::characterFields()) {
            if (field.kind == state::FieldKind::Number) retype({state::EditTarget::character(c), field});
        }
    }
    retype({state::EditTarget::party(), state::PartyField::Encounters});
    for (int n = 1; n <= items::kSlotCount; ++n) retype({state::EditTarget::slot(n), state::SlotField::Quantity});
    return beeps;
}

std::optional<character::TextFieldRule> EditorSession::textRule(const state::FieldId& id) const
{
    return state::isValid(id) ? state::textRuleOf(id.field) : std::nullopt;
}

InsertVerdict EditorSession::insert(const state::FieldId& id, const std::u32string& typed, int keptLength,
                                    bool paste) const
{
    const auto rule = textRule(id);
    if (!rule || !isOpen()) return {};
    const int room = rule->maxLength - keptLength;
    InsertVerdict verdict;
    if (id.target.kind == state::EditTarget::Kind::Slot) {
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

std::string EditorSession::checkAllCaption(int characterIndex) const
{
    return party_.character(characterIndex).allTechniquesLearned() ? "Uncheck All" : "Check All";
}

void EditorSession::checkAll(int characterIndex)
{
    // The caption decides: "Check All" checks every box, "Uncheck All" clears them.
    const bool check = checkAllCaption(characterIndex) == "Check All";
    auto& record = party_.character(characterIndex);
    // One step for the 32 boxes, as the windows' button is.
    history_.beginGroup();
    for (int k = 1; k <= character::kTechniqueCount; ++k) {
        history_.change(record.technique(k), [&] { record.setTechnique(k, check); });
    }
    history_.endGroup();
}

bool EditorSession::undo() { return isOpen() && history_.undo(); }

bool EditorSession::redo() { return isOpen() && history_.redo(); }

std::vector<ChangedListEntry> EditorSession::changes() const
{
    if (!isOpen()) return {};
    // The windows' save, made on a copy of the fields' bytes as opened, then
    // compared with them as the command line compares two files.
    const auto after = state::previewSave(openedLook_, party_, inventory_);
    if (!after) return {};
    std::vector<ChangedListEntry> list;
    for (const state::Difference& difference : state::compareStates(openedLook_, *after).values) {
        list.push_back(
            {state::targetHeading(difference.target) + ", " + difference.field, difference.a.text, difference.b.text});
    }
    return list;
}

void EditorSession::replaceFile(const Bytes& bytes)
{
    if (isOpen() && (!store_.exists(path_) || store_.bytes(path_) != bytes)) store_.putNewFile(path_, bytes);
}

SaveReport EditorSession::save(const std::vector<Answer>& answers)
{
    ui_.start(answers);
    // The text being typed is a step of its own before the save.
    history_.seal();
    SaveReport report;
    const opensave::SaveOutcome saved = workflow_->saveChanges();
    report.result = saved.result;
    // Only a save that wrote every value makes the file match the page.
    if (saved.result == opensave::SaveResult::Saved && saved.failedSteps == 0) history_.markSaved();
    report.messages = ui_.messages();
    report.questions = ui_.questions();
    report.unanswered = ui_.unanswered();
    report.reload = ui_.reloadChosen();
    if (report.result == opensave::SaveResult::Saved) report.bytes = store_.bytes(path_);
    return report;
}

}  // namespace quillmoor::web
