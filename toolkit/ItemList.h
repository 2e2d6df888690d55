#pragma once

#include <QComboBox>

#include <functional>

class QCompleter;
class QSortFilterProxyModel;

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
//
// Typing finds an item: the first character moves to the next label that
// begins with it, as every drop-down list does, and opens the finder under the
// list, the labels that hold what has been typed anywhere in them. Further
// characters narrow the finder without moving the list; Up, Down and Enter or
// a click choose from it, Esc closes it and leaves the list as it is. The same
// character typed again and again keeps stepping through the labels that begin
// with it, as before. The list itself always holds the 512 labels in code order.
class ItemList : public QComboBox {
    Q_OBJECT
public:
    explicit ItemList(QWidget* parent = nullptr);

    void showPopup() override;

    // The items the finder offers before the others (an equipment place's
    // kinds); the rest follow in code order.
    void setPreferredItems(std::function<bool(int)> preferred);

    // What has been typed into the finder; empty while it is closed. It
    // stays open, hidden, while nothing matches, until Esc or Backspace.
    QString findText() const { return findText_; }
    bool finderShown() const;
    // The finder's list, made when the player first types into this list.
    QAbstractItemView* finderView() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ensureFinder();
    void showFinder();
    void closeFinder();

    std::function<bool(int)> preferred_;
    QSortFilterProxyModel* ordered_ = nullptr;
    QCompleter* finder_ = nullptr;
    QString findText_;
    bool refreshing_ = false;
};

}  // namespace quillmoor::toolkit
