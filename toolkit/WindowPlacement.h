#pragma once

#include <QRect>
#include <QString>

#include <optional>

class QWidget;

namespace quillmoor::toolkit {

// Where a program's main window was when the program last ended: its place
// and size on the desktop, and a page of the window's choosing (the main
// editor's character tab). Kept per program in the settings file the recent
// files are in.
class WindowPlacement {
public:
    explicit WindowPlacement(QString program) : program_(std::move(program)) {}

    // Keeps the window's normal place and size, and the page when given.
    void remember(const QWidget& window, std::optional<int> page = std::nullopt) const;
    // Gives the window its remembered size (where it can be resized) and
    // place. A place no screen shows enough of to take hold of the window is
    // left to the platform, the size still taken. False when nothing is kept.
    bool restore(QWidget& window) const;
    std::optional<int> page() const;

    // Whether a window at this place could be seen and dragged on a screen.
    static bool onSomeScreen(const QRect& frame);

private:
    QString key(const char* name) const;

    QString program_;
};

}  // namespace quillmoor::toolkit
