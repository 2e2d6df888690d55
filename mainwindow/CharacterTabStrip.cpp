/*
 * Fills the strip with one tab per character and turns key and mouse releases into the released
 * signal, which carries the selected tab's number.
 */
#include "mainwindow/CharacterTabStrip.h"

#include "character/CharacterFields.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace quillmoor::mainwindow {

CharacterTabStrip::CharacterTabStrip(QWidget* parent) : QTabBar(parent)
{
    setObjectName(QStringLiteral("TabStrip1"));
    setExpanding(false);
    for (int t = 1; t <= character::kCharacterCount; ++t) addTab(QString::fromStdString(character::tabCaption(t)));
}

void CharacterTabStrip::keyReleaseEvent(QKeyEvent* event)
{
    QTabBar::keyReleaseEvent(event);
    emit released(currentIndex() + 1);
}

void CharacterTabStrip::mouseReleaseEvent(QMouseEvent* event)
{
    QTabBar::mouseReleaseEvent(event);
    // The position is where the button was let go, so a press dragged off the strip emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit released(currentIndex() + 1);
    }
}

}  // namespace quillmoor::mainwindow
