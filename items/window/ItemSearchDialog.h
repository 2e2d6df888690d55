#pragma once

#include "items/ItemSearch.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillmoor::toolkit {
struct Toolkit;
}

namespace quillmoor::items {

// Finds an item's label from part of its name and shows it in a list of its
// own; it changes nothing elsewhere. Made anew for every use, so every use
// starts a fresh search. Only the close box closes it.
class ItemSearchDialog final : public QDialog {
    Q_OBJECT
public:
    ItemSearchDialog(toolkit::Toolkit& toolkit, QWidget* parent = nullptr);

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
};

}  // namespace quillmoor::items
