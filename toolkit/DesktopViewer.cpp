/*
 * Tells whether an installed application could open a type of document, by reading the desktop's
 * own text files and starting nothing. fromProcess() turns environment variables into ordered
 * search directories. hasDesktopViewer() derives the association files from them, gathers
 * candidate and removed entry ids, and stops at the first remaining candidate whose entry file is
 * found and can run. The files go through one small key file reader that gives empty values for
 * what is absent, so a missing file counts like one with nothing to say. Nothing is kept between
 * calls.
 */
#include "toolkit/DesktopViewer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>

namespace quillmoor::toolkit {

namespace {

// A variable set to nothing counts as unset. Empty parts are dropped, so "/a::/b" gives two
// directories; an empty one would turn into a path from the root, such as "/mimeapps.list".
QStringList dirsFrom(const char* variable, const QString& fallback)
{
    const QString value = qEnvironmentVariable(variable);
    QStringList dirs = (value.isEmpty() ? fallback : value).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return dirs;
}

// The value is one directory and is not split at colons. The fallback is appended to the home path
// as it stands, so it has to begin with a slash.
QString homeDirFrom(const char* variable, const QString& underHome)
{
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? QDir::homePath() + underHome : value;
}

// One key file: group -> key -> value, as far as the lookup needs it.
using KeyFile = QHash<QString, QHash<QString, QString>>;

// A file that cannot be opened gives an empty map, so callers need not check that it exists. Keys
// before the first group header land under an empty group name, and a key repeated within a group
// keeps its last value.
KeyFile readKeyFile(const QString& path)
{
    KeyFile groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return groups;
    QTextStream in(&file);
    QString group;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // "[Default Applications]" has 22 characters; the 20 between the brackets become the
            // group.
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // The first equals sign splits the line, so a value may hold more of them: "Exec=env A=1
        // viewer" gives the value "env A=1 viewer". A line without one (-1) or with an empty key
        // (0) is skipped.
        if (equals <= 0) continue;
        groups[group].insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return groups;
}

// "a.desktop;b.desktop;" gives two ids, the trailing semicolon adding none. An absent group or
// type gives an empty list.
QStringList entriesOf(const KeyFile& file, const QString& group, const QString& mimeType)
{
    return file.value(group).value(mimeType).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

bool programFound(const QString& program, const QStringList& path)
{
    if (program.isEmpty()) return false;
    if (QDir::isAbsolutePath(program)) return QFileInfo(program).isExecutable();
    return !QStandardPaths::findExecutable(program, path).isEmpty();
}

QString firstWord(const QString& command)
{
    QString word = command.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    // An Exec value of "viewer" in quotes followed by %f gives the bare name viewer. The size
    // check keeps a lone quote mark from counting as both the opening and the closing one.
    if (word.startsWith(QLatin1Char('"')) && word.endsWith(QLatin1Char('"')) && word.size() >= 2) {
        word = word.mid(1, word.size() - 2);
    }
    return word;
}

// An entry that cannot be read has no Exec value, and an empty program name is never found, so it
// is refused without a check of its own.
bool entryCanRun(const QString& desktopFile, const DesktopViewerEnvironment& environment)
{
    const auto entry = readKeyFile(desktopFile).value(QStringLiteral("Desktop Entry"));
    if (entry.value(QStringLiteral("Hidden")) == QLatin1String("true")) return false;
    const QString tryExec = entry.value(QStringLiteral("TryExec"));
    if (!tryExec.isEmpty() && !programFound(tryExec, environment.programPath)) return false;
    if (!programFound(firstWord(entry.value(QStringLiteral("Exec"))), environment.programPath)) return false;
    if (entry.value(QStringLiteral("Terminal")) == QLatin1String("true")) {
        // The terminal setting may carry arguments, so just its first word is looked up.
        const QString terminal =
            environment.terminal.isEmpty() ? QStringLiteral("x-terminal-emulator") : firstWord(environment.terminal);
        if (!programFound(terminal, environment.programPath)) return false;
    }
    return true;
}

// The first directory that holds the id wins, so a user's own copy of an entry stands in for the
// system's, even when that copy is marked hidden.
QString findDesktopFile(const QString& id, const QStringList& dataDirs)
{
    for (const QString& dir : dataDirs) {
        const QString path = dir + QStringLiteral("/applications/") + id;
        if (QFileInfo(path).isFile()) return path;
    }
    return {};
}

}  // namespace

DesktopViewerEnvironment DesktopViewerEnvironment::fromProcess()
{
    DesktopViewerEnvironment environment;
    environment.configDirs << homeDirFrom("XDG_CONFIG_HOME", QStringLiteral("/.config"))
                           << dirsFrom("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    environment.dataDirs << homeDirFrom("XDG_DATA_HOME", QStringLiteral("/.local/share"))
                         << dirsFrom("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString& name : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        environment.desktopNames << name.toLower();
    environment.terminal = qEnvironmentVariable("TERMINAL");
    environment.programPath = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    environment.sandboxed = qEnvironmentVariableIsSet("FLATPAK_ID") || qEnvironmentVariableIsSet("SNAP");
    return environment;
}

bool hasDesktopViewer(const QString& mimeType, const DesktopViewerEnvironment& environment)
{
    if (environment.sandboxed) return true;

    // The lists in the order the desktop reads them: the user's, the
    // system's, then those installed with the applications.
    QStringList lists;
    auto addLists = [&](const QString& dir) {
        // For /etc/xdg and the desktop name gnome this gives /etc/xdg/gnome-mimeapps.list, ahead
        // of /etc/xdg/mimeapps.list. The names are lower case because the files are named so.
        for (const QString& desktop : environment.desktopNames) lists << dir + '/' + desktop + "-mimeapps.list";
        lists << dir + QStringLiteral("/mimeapps.list");
    };
    for (const QString& dir : environment.configDirs) addLists(dir);
    for (const QString& dir : environment.dataDirs) {
        addLists(dir + QStringLiteral("/applications"));
        lists << dir + QStringLiteral("/applications/defaults.list");
    }

    QStringList candidates;
    QSet<QString> removed;
    for (const QString& list : lists) {
        const KeyFile file = readKeyFile(list);
        candidates << entriesOf(file, QStringLiteral("Default Applications"), mimeType)
                   << entriesOf(file, QStringLiteral("Added Associations"), mimeType);
        for (const QString& id : entriesOf(file, QStringLiteral("Removed Associations"), mimeType)) removed << id;
    }
    for (const QString& dir : environment.dataDirs) {
        candidates << entriesOf(readKeyFile(dir + QStringLiteral("/applications/mimeinfo.cache")),
                                QStringLiteral("MIME Cache"), mimeType);
    }

    // Removed ids are filtered here and not while gathering, because an id removed in one of the
    // lists may still stand in a mimeinfo.cache. An id listed twice costs a second look at most,
    // since the answer is just yes or no.
    for (const QString& id : candidates) {
        if (removed.contains(id)) continue;
        const QString desktopFile = findDesktopFile(id, environment.dataDirs);
        if (!desktopFile.isEmpty() && entryCanRun(desktopFile, environment)) return true;
    }
    return false;
}

}  // namespace quillmoor::toolkit
