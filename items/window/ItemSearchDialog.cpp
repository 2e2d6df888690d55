/*
 * Runs a modal search: the text of the name box goes to a search object that lives as long as the
 * dialog, and a hit becomes the current entry of the list. That index change drives the rest: one
 * connection rewrites the line under the list, another sets whether the entry can be handed back
 * to the caller. The caller's function runs before the dialog accepts, so the slot has been dealt
 * with by the time exec() returns. The constructor lays the rows out from top to bottom, each
 * placed from the measured height of those above.
 */
#include "items/window/ItemSearchDialog.h"

#include "items/window/SlotControls.h"
#include "toolkit/ItemList.h"
#include "toolkit/Toolkit.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <exception>
#include <utility>

namespace quillmoor::items {

QString ItemSearchDialog::instructions()
{
    return QStringLiteral(
        "Insert the item name in the textbox and press enter. If you didn't find the item that you were searching "
        "for, press enter again. Once you find the item that you are looking for, look at the number(s)/letter(s). "
        "When you are going to edit the item, click on the box and press the first number/letter that you seen when "
        "you searched. If you can't find it in the first section, press the key again until the first section is "
        "done and search through the second section.");
}

ItemSearchDialog::ItemSearchDialog(toolkit::Toolkit& toolkit, QWidget* parent, SearchTarget target)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      toolkit_(toolkit),
      target_(std::move(target))
{
    setObjectName(QStringLiteral("frmItemSearch"));
    setWindowTitle(QStringLiteral("Item Search"));
    setModal(true);
    const toolkit::TwipScale scale = slotNumberScale(font());

    instructionLabel_ = new QLabel(instructions(), this);
    instructionLabel_->setObjectName(QStringLiteral("Label2"));
    instructionLabel_->setWordWrap(true);
    const int textWidth = scale.px(5055);
    // The wrapped text may need more room than the drawn 1455 twips, depending on the font. If
    // that height is 97 pixels and the text needs 120, the label gets 120 and shift is 23; if the
    // text needs only 80, the label keeps 97 and shift is 0.
    const int textHeight = std::max(scale.px(1455), instructionLabel_->heightForWidth(textWidth));
    instructionLabel_->setGeometry(scale.px(120), scale.px(120), textWidth, textHeight);
    // Whatever the text needs beyond its drawn height moves the rest down.
    const int shift = textHeight - scale.px(1455);

    itemList_ = new toolkit::ItemList(this);
    itemList_->setObjectName(QStringLiteral("cmbItems"));
    itemList_->setGeometry(scale.rect(120, 1560, 5115, 315).translated(0, shift));

    // Under the list, the code and section of the label it shows, so that the
    // player knows which section to step to in a slot's list. It follows the
    // list: empty until a search shows something, kept when one finds nothing.
    foundWhere_ = new QLabel(this);
    foundWhere_->setObjectName(QStringLiteral("lblFoundWhere"));
    foundWhere_->setAccessibleName(QStringLiteral("Found item"));
    foundWhere_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a list at top 100 with
    // height 21 has bottom() 120, and the first free row is 121.
    const int whereTop = itemList_->geometry().bottom() + 1 + scale.px(45);
    const int whereHeight = std::max(foundWhere_->fontMetrics().height() + 2, scale.px(195));
    foundWhere_->setGeometry(scale.px(120), whereTop, scale.px(5115), whereHeight);
    connect(itemList_, &QComboBox::currentIndexChanged, this, [this](int code) {
        const QString where = QString::fromStdString(describeItemPlace(code));
        foundWhere_->setText(where);
        foundWhere_->setAccessibleDescription(where);
    });
    // The row below moves down by the added line.
    const int lineShift = whereTop + whereHeight - (itemList_->geometry().bottom() + 1);

    itemName_ = new QLineEdit(this);
    itemName_->setObjectName(QStringLiteral("txtItemName"));
    const int rowTop = scale.px(2040) + shift + lineShift;
    const int rowHeight = std::max(scale.px(285), itemName_->sizeHint().height());
    itemName_->setGeometry(scale.px(1080), rowTop, scale.px(2775), rowHeight);

    nameLabel_ = new QLabel(QStringLiteral("Item Name:"), this);
    nameLabel_->setObjectName(QStringLiteral("Label1"));
    nameLabel_->setBuddy(itemName_);
    nameLabel_->setGeometry(scale.px(120), rowTop, nameLabel_->sizeHint().width(), rowHeight);

    searchButton_ = new QPushButton(QStringLiteral("Search"), this);
    searchButton_->setObjectName(QStringLiteral("cmdSearch"));
    searchButton_->setDefault(true);  // Enter anywhere in the dialog searches
    searchButton_->setGeometry(scale.px(4080), rowTop, scale.px(1095), rowHeight);
    connect(searchButton_, &QPushButton::clicked, this, &ItemSearchDialog::search);

    // Below the search row, the way back into the slot the search came from.
    const bool haveSlot = target_.slot > 0 && target_.put;
    putButton_ = new QPushButton(
        haveSlot ? QStringLiteral("&Put in Slot %1").arg(target_.slot) : QStringLiteral("&Put in Slot"), this);
    putButton_->setObjectName(QStringLiteral("cmdPutInSlot"));
    // An auto-default button takes over as the default while it has the focus, and Enter would
    // then put the item instead of searching.
    putButton_->setAutoDefault(false);
    putButton_->setEnabled(false);
    putButton_->setToolTip(haveSlot ? QStringLiteral("Puts the item shown above into slot %1").arg(target_.slot)
                                    : QStringLiteral("Open the search from a slot's item list to put an item there"));
    const int putTop = rowTop + rowHeight + scale.px(120);
    putButton_->setGeometry(scale.px(3255), putTop, scale.px(1920), rowHeight);
    // An index of -1 means that the list shows nothing, so there is no item to put. A search that
    // finds nothing leaves the index alone, and the button goes on offering the item still shown.
    connect(itemList_, &QComboBox::currentIndexChanged, this,
            [this, haveSlot](int code) { putButton_->setEnabled(haveSlot && code >= 0); });
    connect(putButton_, &QPushButton::clicked, this, [this] {
        const int code = itemList_->currentIndex();
        if (code < 0 || !target_.put) return;
        // The slot is changed first, then accept() closes the dialog with the result that tells
        // the caller to move the focus back to that slot.
        target_.put(code);
        accept();
    });

    setTabOrder(itemName_, searchButton_);
    setTabOrder(searchButton_, itemList_);
    setTabOrder(itemList_, putButton_);
    itemName_->setFocus();
    // Set last, because putTop already carries the extra height of the instructions and of the
    // line under the list.
    setFixedSize(scale.px(5355), putTop + rowHeight + scale.px(120));
}

void ItemSearchDialog::keyPressEvent(QKeyEvent* event)
{
    // Esc does not close the dialog; only its close box does.
    if (event->key() == Qt::Key_Escape) {
        // QDialog's own handler would reject the dialog on Esc, so the key ends here. Other keys
        // must still reach that handler, which turns Enter into a click on the default button.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ItemSearchDialog::search()
{
    // The search object remembers earlier presses, so pressing again with the same text can go on
    // from the last hit. Only a hit touches the list; the other outcomes show a message and leave
    // the previous item in place. Exceptions are caught here because this runs as a slot, and Qt
    // does not support letting them escape into its event loop.
    try {
        const SearchResult result = search_.press(itemName_->text().toStdString());
        switch (result.outcome) {
        case SearchOutcome::Shown: itemList_->setCurrentIndex(result.line); break;
        case SearchOutcome::NotFound: toolkit_.messages.show(this, searchNotFoundMessage()); break;
        case SearchOutcome::NoMore: toolkit_.messages.show(this, searchNoMoreMessage()); break;
        }
    } catch (const std::exception&) {
        toolkit_.messages.show(this, searchErrorMessage());
    }
}

}  // namespace quillmoor::items
