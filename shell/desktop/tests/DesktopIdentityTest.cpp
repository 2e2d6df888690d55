// The icon comes out of the programs' resources in every size, and each
// program names itself to the desktop as its desktop entry expects.
#include "shell/desktop/DesktopIdentity.h"

#include "shell/ProgramFiles.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

using quillmoor::shell::EditorProgram;

TEST(ApplicationIcon, DrawsEverySizeFromItsOwnPicture)
{
    const QIcon icon = quillmoor::applicationIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 32, 48, 64, 128}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        const QImage image = icon.pixmap(size, size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        // A picture, not a blank: the card's body is opaque in the middle.
        EXPECT_EQ(qAlpha(image.pixel(size / 3, size * 2 / 3)), 255);
    }
}

// A line "Key=value" of a desktop entry template, or an empty string.
QString entryValue(const QString& path, const QString& key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QTextStream lines(&file);
    const QString prefix = key + QLatin1Char('=');
    while (!lines.atEnd()) {
        const QString line = lines.readLine();
        if (line.startsWith(prefix)) return line.mid(prefix.size());
    }
    return {};
}

TEST(IdentifyToDesktop, MatchesTheDesktopEntryOfEachProgram)
{
    for (const EditorProgram program : {EditorProgram::Main, EditorProgram::Item}) {
        SCOPED_TRACE(quillmoor::shell::programName(program).toStdString());
        quillmoor::shell::identifyToDesktop(program);

        const QString entry = QStringLiteral(QUILLMOOR_TEST_DESKTOP_DIR "/") +
                              quillmoor::shell::desktopEntryName(program) + QStringLiteral(".desktop.in");
        ASSERT_TRUE(QFile::exists(entry)) << entry.toStdString();
        // The windows' class on X is the application name: a desktop groups
        // them under the entry whose StartupWMClass names it.
        EXPECT_EQ(QCoreApplication::applicationName(), quillmoor::shell::programName(program));
        EXPECT_EQ(entryValue(entry, QStringLiteral("StartupWMClass")), QCoreApplication::applicationName());
        EXPECT_EQ(QGuiApplication::desktopFileName(), quillmoor::shell::desktopEntryName(program));
        EXPECT_EQ(entryValue(entry, QStringLiteral("Icon")), QStringLiteral("quillmoor"));
        EXPECT_TRUE(QApplication::windowIcon().availableSizes().contains(QSize(32, 32)));
    }
}

}  // namespace
