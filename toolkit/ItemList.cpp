#include "toolkit/ItemList.h"

#include "toolkit/CatalogueListModel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QProxyStyle>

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

// The program's own style, but with a popup that drops below the list and
// honours its number of visible entries. Some styles (Fusion among them) give
// a list that takes no typing a popup as high as the screen instead.
class ShortPopupStyle final : public QProxyStyle {
public:
    ShortPopupStyle() { setParent(QCoreApplication::instance()); }  // follows the application's style

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ComboBox_Popup) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

WheelOnlyWithFocus& wheelFilter()
{
    static auto* filter = new WheelOnlyWithFocus;  // lives as long as the lists may
    return *filter;
}

ShortPopupStyle* shortPopupStyle()
{
    static QPointer<ShortPopupStyle> style = new ShortPopupStyle;
    return style;
}

}  // namespace

ItemList::ItemList(QWidget* parent) : QComboBox(parent)
{
    setModel(&CatalogueListModel::shared());
    setCurrentIndex(-1);
    setMaxVisibleItems(kItemListVisibleEntries);
    // Tab and a click give the focus, the wheel does not.
    setFocusPolicy(Qt::StrongFocus);
    installEventFilter(&wheelFilter());
}

void ItemList::showPopup()
{
    // Only the popup depends on this style; the list looks the same under it.
    // Given at once, the style would make every list's popup view at start (a
    // style change remakes the view's delegate), a good part of a window's start.
    if (style() != shortPopupStyle()) {
        setStyle(shortPopupStyle());
        // A view made earlier (the accessibility tree asks for it) was set up
        // for a screen-high popup, which scrolls with arrows instead of a bar.
        view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    QComboBox::showPopup();
}

}  // namespace quillmoor::toolkit
