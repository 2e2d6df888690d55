#pragma once

#include "toolkit/Toolkit.h"

#include <QLabel>

namespace quillmoor::shell {

// A label that shows an address and opens it with the desktop's default
// handler. Its colour tells the user what happened: blue at rest, red while a
// mouse button is held on it, magenta once it has been used, for as long as
// the label lives. It takes keyboard focus, and Enter or Space opens it too.
class LinkLabel final : public QLabel {
    Q_OBJECT

public:
    static inline const QColor restColour{0, 0, 255};
    static inline const QColor pressedColour{255, 0, 0};
    static inline const QColor usedColour{255, 0, 255};

    // caption is what the label shows; target is what it opens.
    LinkLabel(const QString& caption, QString target, toolkit::DesktopShell& desktop, QWidget* parent = nullptr);

    QColor textColour() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setTextColour(const QColor& colour);
    void open();

    QString target_;
    toolkit::DesktopShell& desktop_;
};

}  // namespace quillmoor::shell
