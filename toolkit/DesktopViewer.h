#pragma once

// Whether a freedesktop.org desktop has an application set to open a type of
// document. The desktop's opener runs apart from the program and reports no
// failure back, so the program asks the desktop's own lists beforehand.

#include <QString>
#include <QStringList>

namespace quillmoor::toolkit {

struct DesktopViewerEnvironment {
    QStringList configDirs;    // XDG_CONFIG_HOME, then XDG_CONFIG_DIRS
    QStringList dataDirs;      // XDG_DATA_HOME, then XDG_DATA_DIRS
    QStringList desktopNames;  // XDG_CURRENT_DESKTOP, lower case
    QString terminal;          // TERMINAL, the user's choice of terminal program
    QStringList programPath;   // PATH
    bool sandboxed = false;    // in a sandbox the desktop portal decides

    static DesktopViewerEnvironment fromProcess();
};

// True when an application is set or associated for the type, its desktop
// entry is installed and not hidden, its program can be found, and, if it
// runs in a terminal, a terminal program can be found too.
bool hasDesktopViewer(const QString& mimeType, const DesktopViewerEnvironment& environment);

}  // namespace quillmoor::toolkit
