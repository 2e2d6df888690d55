#include "toolkit/WindowPlacement.h"

#include "toolkit/SharedSettings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace quillmoor::toolkit {

QString WindowPlacement::key(const char* name) const
{
    return QStringLiteral("windows/%1/%2").arg(program_, QLatin1String(name));
}

void WindowPlacement::remember(const QWidget& window, std::optional<int> page) const
{
    const auto settings = sharedSettings();
    // The normal place, not the maximised one, so that a window maximised
    // when it closed comes back at its old size when it is restored. Kept
    // as the frame's corner, where move() puts it, and the inside's size.
    const QPoint frameOffset = window.geometry().topLeft() - window.pos();
    const QRect normal =
        window.isMaximized() && window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
    settings->setValue(key("geometry"), QRect(normal.topLeft() - frameOffset, normal.size()));
    settings->setValue(key("maximized"), window.isMaximized());
    if (page) settings->setValue(key("page"), *page);
}

bool WindowPlacement::onSomeScreen(const QRect& frame)
{
    // Enough of the top of the window, where it is taken hold of, to see and
    // drag it: a thumb's width of its title bar.
    const QRect grip(frame.topLeft(), QSize(std::min(frame.width(), 48), std::min(frame.height(), 24)));
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [&](const QScreen* screen) {
        const QRect shown = screen->availableGeometry().intersected(grip);
        return shown.width() >= grip.width() / 2 && shown.height() >= grip.height() / 2 && !grip.isEmpty();
    });
}

bool WindowPlacement::restore(QWidget& window) const
{
    const auto settings = sharedSettings();
    const QRect kept = settings->value(key("geometry")).toRect();
    if (!kept.isValid()) return false;
    const bool resizable = window.minimumSize() != window.maximumSize();
    if (resizable) window.resize(kept.size().expandedTo(window.minimumSizeHint()));
    if (onSomeScreen(kept)) window.move(kept.topLeft());
    if (resizable && settings->value(key("maximized")).toBool()) window.setWindowState(Qt::WindowMaximized);
    return true;
}

std::optional<int> WindowPlacement::page() const
{
    const QVariant kept = sharedSettings()->value(key("page"));
    bool ok = false;
    const int page = kept.toInt(&ok);
    if (!kept.isValid() || !ok) return std::nullopt;
    return page;
}

}  // namespace quillmoor::toolkit
