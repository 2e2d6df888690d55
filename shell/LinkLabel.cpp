#include "shell/LinkLabel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace quillmoor::shell {

LinkLabel::LinkLabel(const QString& caption, QString target, toolkit::DesktopShell& desktop, QWidget* parent)
    : QLabel(caption, parent), target_(std::move(target)), desktop_(desktop)
{
    setTextFormat(Qt::PlainText);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab only: a click leaves the focus where it was, so Enter
    // still presses the dialog's default button afterwards.
    setFocusPolicy(Qt::TabFocus);
    // Room for the focus frame around the text.
    setContentsMargins(1, 0, 1, 0);
    setTextColour(restColour);
    setAccessibleName(caption);
    setAccessibleDescription(tr("Link: opens %1").arg(target_));
}

QColor LinkLabel::textColour() const { return palette().color(QPalette::Active, QPalette::WindowText); }

void LinkLabel::setTextColour(const QColor& colour)
{
    QPalette colours = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::WindowText, colour);
    }
    setPalette(colours);
}

void LinkLabel::open()
{
    // A failure to open leaves the dialog as it is: the user sees nothing
    // happen and can copy the address from the label instead.
    desktop_.openAddress(target_);
}

void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    setTextColour(pressedColour);
    event->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    setTextColour(usedColour);
    event->accept();
    // A click is a left-button release over the label that was pressed on it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open();
}

void LinkLabel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (event->isAutoRepeat()) break;
        setTextColour(usedColour);
        open();
        event->accept();
        return;
    default: break;
    }
    QLabel::keyPressEvent(event);
}

void LinkLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(QPalette::Window);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

}  // namespace quillmoor::shell
