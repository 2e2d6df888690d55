#pragma once

#include <QTabBar>

namespace quillmoor::mainwindow {

// The tab strip "Character 1" to "Character 8". Selecting a tab alone shows
// nothing: the page follows on the release of a key while the strip has the
// focus, or of the left mouse button over it, and then it follows whichever
// tab is selected at that moment, whatever the key was.
class CharacterTabStrip final : public QTabBar {
    Q_OBJECT
public:
    explicit CharacterTabStrip(QWidget* parent = nullptr);

signals:
    // tabNumber counts from 1
    void released(int tabNumber);

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace quillmoor::mainwindow
