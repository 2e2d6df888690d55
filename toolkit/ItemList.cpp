#include "toolkit/ItemList.h"

#include "toolkit/CatalogueListModel.h"

#include <QComboBox>
#include <QEvent>
#include <QProxyStyle>
#include <QStyleFactory>

namespace quillmoor::toolkit {

namespace {

// One filter for every item list of the program.
class WheelOnlyWithFocus final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel) return false;
        auto* list = qobject_cast<QComboBox*>(watched);
        if (list == nullptr || list->hasFocus()) return false;
        // Kept from the list, and left unaccepted so that it goes on to the
        // widget behind.
        event->ignore();
        return true;
    }
};

WheelOnlyWithFocus& wheelFilter()
{
    static auto* filter = new WheelOnlyWithFocus;  // lives as long as the lists may
    return *filter;
}

}  // namespace

void makeItemList(QComboBox& list)
{
    list.setModel(&CatalogueListModel::shared());
    list.setCurrentIndex(-1);
    list.setMaxVisibleItems(kItemListVisibleEntries);
    // Tab and a click give the focus, the wheel does not.
    list.setFocusPolicy(Qt::StrongFocus);
    list.installEventFilter(&wheelFilter());
}

}  // namespace quillmoor::toolkit
