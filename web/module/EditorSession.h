#pragma once

// Both editors over one save state held in memory, for the browser page: the
// open and save of the windows on a memory file store, the windows' rules for
// every change, the values that differ from the file as opened, and the item
// search. Plain C++; Bindings.cpp hands it to JavaScript.

#include "character/FieldRules.h"
#include "character/PartyRecord.h"
#include "items/InventoryRecord.h"
#include "items/ItemSearch.h"
#include "opensave/OpenSaveWorkflow.h"
#include "safekeeping/MemoryFileStore.h"
#include "state/EditHistory.h"
#include "state/FieldControls.h"
#include "state/Fields.h"
#include "state/StateSnapshot.h"
#include "state/WholeStateContent.h"
#include "web/module/SessionUi.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillmoor::web {

using Bytes = std::vector<std::uint8_t>;

struct OpenReport {
    opensave::OpenResult result = opensave::OpenResult::Stopped;
    std::vector<opensave::Message> messages;
    std::string caption;
    int beeps = 0;  // values clamped on the way in, as the windows beep for them
    // Declined: the question about values the game never writes, for the page
    // to ask; Yes opens the file again without it.
    std::optional<opensave::Message> question;
};

struct SaveReport {
    opensave::SaveResult result = opensave::SaveResult::Stopped;
    std::vector<opensave::Message> messages;
    std::vector<opensave::Message> questions;
    bool unanswered = false;  // the page has to ask the last question and save again
    bool reload = false;      // the changed-file question was answered Reload: nothing was written
    Bytes bytes;              // the whole file after a completed save
};

struct InsertVerdict {
    std::u32string inserted;  // what reaches the field in place of the selection
    bool beep = false;
};

// A line of the page's changed list.
struct ChangedListEntry {
    std::string label;  // "Character 1 (index 4), HP", "Slot 12, item"
    std::string before;
    std::string after;
};

class EditorSession {
public:
    EditorSession();

    // `askFirst` false opens a file whose values the game never writes without
    // asking; true declines it with the question in the report, and the file
    // open before stays open.
    OpenReport open(const Bytes& bytes, const std::string& fileName, bool askFirst = true);
    // The emulator whose save state is open, as a player names it ("ZSNES").
    const std::string& emulator() const { return emulator_; }
    bool isOpen() const { return workflow_->hasSaveTarget(); }
    // A value was set since the last open or completed save.
    bool unsaved() const { return isOpen() && (party_.anyChanged() || inventory_.anyChanged()); }

    // Every field is named by the core's state::FieldId (parsed from its key,
    // state::parseFieldKey) and shown and set as the windows' controls do
    // (state::FieldControls).
    // The field's text rule (name, numbers, Fol, Encounters, quantities).
    std::optional<character::TextFieldRule> textRule(const state::FieldId& id) const;
    // Characters typed (`paste` false: each meets the key rule) or pasted
    // into a text field that keeps `keptLength` characters besides the selection.
    InsertVerdict insert(const state::FieldId& id, const std::u32string& typed, int keptLength, bool paste) const;
    // A text field's new text, after the field's clamp.
    state::TypedText setText(const state::FieldId& id, const std::string& text) { return controls_.setText(id, text); }
    void setIndex(const state::FieldId& id, int index) { controls_.setIndex(id, index); }
    void setChecked(const state::FieldId& id, bool checked) { controls_.setChecked(id, checked); }
    // The Check All button of a character: its caption says what a click does.
    void checkAll(int characterIndex);
    std::string checkAllCaption(int characterIndex) const;

    // The windows' undo history over the same values: each step puts back
    // the values whole, so a change and its undo are no change to a save.
    // Typing into one field is one step until seal() (the field lost the
    // focus); a list choice, a box and Check All are one step each.
    void seal() { history_.seal(); }
    bool undo();
    bool redo();
    bool canUndo() const { return isOpen() && history_.canUndo(); }
    bool canRedo() const { return isOpen() && history_.canRedo(); }

    std::string text(const state::FieldId& id) const { return controls_.text(id); }
    int index(const state::FieldId& id) const { return controls_.index(id); }
    bool checked(const state::FieldId& id) const { return controls_.checked(id); }

    // The values a save would write otherwise than the file held them when opened.
    std::vector<ChangedListEntry> changes() const;

    // The file as it is now, read again just before a save. Other bytes are
    // another file at the path (the page cannot tell a file written in place
    // from one renamed over it): the save compares it with what the page
    // read or wrote, asks when a value it writes changed there, and refuses
    // only a file that is no longer a save state the editors read.
    void replaceFile(const Bytes& bytes);
    // `answers`, in order, to the questions the save asks (the changed-file
    // question takes a ChangedFileChoice; Save My Changes writes only the
    // values set since the last open or completed save onto the file as it
    // is now, and the page then shows the file's values with them).
    SaveReport save(const std::vector<Answer>& answers);

    items::SearchResult search(const std::string& typed) { return search_.press(typed); }
    void resetSearch() { search_ = items::ItemSearch(); }

    const character::PartyRecord& party() const { return party_; }
    const items::InventoryRecord& inventory() const { return inventory_; }

private:
    int clampOnOpen();

    safekeeping::MemoryFileStore store_;
    character::PartyRecord party_;
    items::InventoryRecord inventory_;
    state::WholeStateContent content_{party_, inventory_};
    state::EditHistory history_;
    state::FieldControls controls_{party_, inventory_, history_};
    SessionUi ui_;
    std::unique_ptr<opensave::OpenSaveWorkflow> workflow_;
    std::string path_;
    state::StateSnapshot openedLook_;  // the values as the file held them when opened
    std::string emulator_;
    items::ItemSearch search_;
};

}  // namespace quillmoor::web
