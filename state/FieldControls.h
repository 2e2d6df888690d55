#pragma once

// The fields as the windows' controls show and set them, named by FieldId:
// a text field (its rules and clamp), a list (its index) or a check box. A
// front end that draws its own controls (the page) reads and sets every
// field through here, each change through the undo history as a window's
// control makes it.

#include "character/FieldRules.h"
#include "character/PartyRecord.h"
#include "items/InventoryRecord.h"
#include "state/EditHistory.h"
#include "state/Fields.h"

#include <optional>
#include <string>

namespace quillmoor::state {

enum class ControlKind { Text, List, Check };
ControlKind controlOf(const EditField& field);

// A text field's rules: which keys reach it, its longest text, its clamp.
// None for a list or a check box.
std::optional<character::TextFieldRule> textRuleOf(const EditField& field);

// What a text field holds once its clamp has had its say, and whether the
// clamp beeped.
struct TypedText {
    std::string text;
    bool beep = false;
};

class FieldControls {
public:
    FieldControls(character::PartyRecord& party, items::InventoryRecord& inventory, EditHistory& history)
        : party_(party), inventory_(inventory), history_(history)
    {
    }

    // What the field's control shows: a text field's text ("" for any other),
    // a list's index (-1 for any other), a box's check.
    std::string text(const FieldId& id) const;
    int index(const FieldId& id) const;
    bool checked(const FieldId& id) const;

    // A control's change, as the windows make it: a value equal to the one
    // shown is no change; typing is one step of the history per field, a
    // list choice or a box one step each. A change that does not fit the
    // control (an index outside its list, text for a box) changes nothing.
    TypedText setText(const FieldId& id, const std::string& text);
    void setIndex(const FieldId& id, int index);
    void setChecked(const FieldId& id, bool checked);

private:
    character::PartyRecord& party_;
    items::InventoryRecord& inventory_;
    EditHistory& history_;
};

}  // namespace quillmoor::state
