/*
 * Keeps a short list of paths, newest first, and the last folder in the shared settings; the class
 * itself holds no state.
 */
#include "toolkit/RecentFiles.h"

#include "toolkit/SharedSettings.h"

#include <QFileInfo>
#include <QSettings>

#include <memory>

namespace quillmoor::toolkit {

namespace {

const QString kFilesKey = QStringLiteral("recent/files");
const QString kFolderKey = QStringLiteral("recent/folder");

std::unique_ptr<QSettings> shared() { return sharedSettings(); }

}  // namespace

// Cut on reading too, in case the stored list is longer than the limit.
QStringList RecentFiles::files() const { return shared()->value(kFilesKey).toStringList().mid(0, kMaximum); }

void RecentFiles::add(const QString& absolutePath)
{
    const auto settings = shared();
    QStringList files = settings->value(kFilesKey).toStringList();
    // Removing before prepending moves a known path up: [a, b, c] with b added becomes [b, a, c].
    files.removeAll(absolutePath);
    files.prepend(absolutePath);
    settings->setValue(kFilesKey, files.mid(0, kMaximum));
    settings->setValue(kFolderKey, QFileInfo(absolutePath).absolutePath());
}

// The folder stays, so lastFolder() still answers after the list is emptied.
void RecentFiles::clear() { shared()->remove(kFilesKey); }

QString RecentFiles::lastFolder() const { return shared()->value(kFolderKey).toString(); }

}  // namespace quillmoor::toolkit
