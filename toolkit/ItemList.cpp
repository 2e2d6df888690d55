#include "toolkit/ItemList.h"

#include "toolkit/CatalogueListModel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QSortFilterProxyModel>

#include <utility>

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

// The catalogue with the preferred items first, each part in code order.
class PreferredFirst final : public QSortFilterProxyModel {
public:
    PreferredFirst(std::function<bool(int)> preferred, QObject* parent)
        : QSortFilterProxyModel(parent), preferred_(std::move(preferred))
    {
    }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        const bool leftFirst = preferred_(left.row());
        if (leftFirst != preferred_(right.row())) return leftFirst;
        return left.row() < right.row();
    }

private:
    std::function<bool(int)> preferred_;
};

bool isFindText(const QKeyEvent& event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = event.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

// Whether the text is one character typed over and over.
bool sameCharacterOnly(const QString& text, const QString& typed)
{
    if (typed.size() != 1) return false;
    for (const QChar c : text) {
        if (c != typed.at(0)) return false;
    }
    return true;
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
    closeFinder();
    QComboBox::showPopup();
}

void ItemList::setPreferredItems(std::function<bool(int)> preferred)
{
    preferred_ = std::move(preferred);
    if (finder_ != nullptr) {
        delete finder_;
        delete ordered_;
        finder_ = nullptr;
        ordered_ = nullptr;
    }
}

bool ItemList::finderShown() const { return finder_ != nullptr && finder_->popup()->isVisible(); }

bool ItemList::eventFilter(QObject* watched, QEvent* event)
{
    // A click elsewhere closes the finder, and what was typed into it goes;
    // a refresh that finds nothing hides it but keeps the typing.
    if (finder_ != nullptr && watched == finder_->popup() && event->type() == QEvent::Hide && !refreshing_) {
        findText_.clear();
    }
    return QComboBox::eventFilter(watched, event);
}

void ItemList::focusOutEvent(QFocusEvent* event)
{
    if (!finderShown()) findText_.clear();
    QComboBox::focusOutEvent(event);
}

QAbstractItemView* ItemList::finderView() const { return finder_ == nullptr ? nullptr : finder_->popup(); }

void ItemList::ensureFinder()
{
    if (finder_ != nullptr) return;
    QAbstractItemModel* source = &CatalogueListModel::shared();
    if (preferred_) {
        ordered_ = new PreferredFirst(preferred_, this);
        ordered_->setSourceModel(source);
        ordered_->sort(0);
        source = ordered_;
    }
    finder_ = new QCompleter(source, this);
    finder_->setWidget(this);
    finder_->setCompletionMode(QCompleter::PopupCompletion);
    finder_->setFilterMode(Qt::MatchContains);
    finder_->setCaseSensitivity(Qt::CaseInsensitive);
    finder_->setModelSorting(QCompleter::UnsortedModel);
    finder_->setMaxVisibleItems(kItemListVisibleEntries);
    QAbstractItemView* view = finder_->popup();
    view->setObjectName(QStringLiteral("lstFoundItems"));
    view->setAccessibleName(QStringLiteral("Items found"));
    view->installEventFilter(this);
    connect(finder_, qOverload<const QModelIndex&>(&QCompleter::activated), this, [this](const QModelIndex& found) {
        findText_.clear();
        const QVariant code = found.data(CatalogueListModel::kItemCodeRole);
        if (code.isValid()) setCurrentIndex(code.toInt());
    });
}

void ItemList::showFinder()
{
    ensureFinder();
    refreshing_ = true;
    finder_->setCompletionPrefix(findText_);
    finder_->complete(rect());
    refreshing_ = false;
    // Enter takes the first match when the player has not moved in the finder.
    QAbstractItemView* view = finder_->popup();
    if (finder_->completionCount() > 0) view->setCurrentIndex(finder_->completionModel()->index(0, 0));
}

void ItemList::closeFinder()
{
    findText_.clear();
    if (finder_ != nullptr) finder_->popup()->hide();
}

void ItemList::keyPressEvent(QKeyEvent* event)
{
    if (findText_.isEmpty()) {
        findText_.clear();
        QComboBox::keyPressEvent(event);
        // A space opens the list itself, as before.
        if (isFindText(*event) && event->text() != QStringLiteral(" ")) {
            findText_ = event->text();
            showFinder();
            event->accept();
        }
        return;
    }
    if (isFindText(*event)) {
        if (sameCharacterOnly(findText_, event->text())) {
            QComboBox::keyPressEvent(event);  // steps on, as without the finder
        } else {
            findText_ += event->text();
            showFinder();
        }
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        findText_.chop(1);
        if (findText_.isEmpty()) {
            closeFinder();
        } else {
            showFinder();
        }
        event->accept();
        return;
    case Qt::Key_Escape:
        closeFinder();
        event->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // These would step the list behind the finder.
        event->accept();
        return;
    default: QComboBox::keyPressEvent(event);
    }
}

}  // namespace quillmoor::toolkit
