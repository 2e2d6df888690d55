#pragma once

#include "items/ItemSearch.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillmoor::toolkit {
struct Toolkit;
}

namespace quillmoor::items {

// The inventory slot a search was opened from, and how to put an item there.
struct SearchTarget {
    int slot = 0;  // 0: none, and the button that puts the item there is disabled
    std::function<void(int code)> put;
};

// Finds an item's label from part of its name and shows it in a list of its
// own. Made anew for every use, so every use starts a fresh search. Only the
// close box closes it, and the button that puts the item shown into the slot
// the search was opened from, which changes that slot and nothing else.
class ItemSearchDialog final : public QDialog {
    Q_OBJECT
public:
    ItemSearchDialog(toolkit::Toolkit& toolkit, QWidget* parent = nullptr, SearchTarget target = {});

    static QString instructions();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void search();

    toolkit::Toolkit& toolkit_;
    ItemSearch search_;
    QLabel* instructionLabel_;
    QComboBox* itemList_;
    QLabel* foundWhere_;
    QLabel* nameLabel_;
    QLineEdit* itemName_;
    QPushButton* searchButton_;
    SearchTarget target_;
    QPushButton* putButton_;
};

}  // namespace quillmoor::items
