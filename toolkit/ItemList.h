#pragma once

#include <QComboBox>

namespace quillmoor::toolkit {

// How many entries an item list's popup shows at a time; a scroll bar gives
// the rest.
inline constexpr int kItemListVisibleEntries = 20;

// One of the programs' item lists: the shared catalogue model, no entry
// selected, a popup of kItemListVisibleEntries entries, and a mouse wheel that
// changes the list only while it has the focus. Over any other list the wheel
// goes to what lies behind it, so scrolling a page never changes an item by
// accident. Cheap to make: nothing here makes the popup's view, and the style
// that keeps the popup short is given to the list when it first drops down.
class ItemList : public QComboBox {
public:
    explicit ItemList(QWidget* parent = nullptr);

    void showPopup() override;
};

}  // namespace quillmoor::toolkit
