#pragma once

#include <QString>
#include <QStringList>

namespace quillmoor::toolkit {

// The save states either editor opened last, newest first, and the folder of
// the last one: one list for both programs, kept in the user's settings. Each
// call reads or writes the settings afresh, so what the other program opened
// meanwhile is there.
class RecentFiles {
public:
    static constexpr int kMaximum = 8;

    QStringList files() const;
    // A file an open read: first in the list, once.
    void add(const QString& absolutePath);
    void clear();
    // Where the open dialog starts; empty before the first open.
    QString lastFolder() const;
};

}  // namespace quillmoor::toolkit
