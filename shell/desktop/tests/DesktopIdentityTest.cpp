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

TEST(ApplicationIcon, DrawsEachSizeFromItsOwnPicture)
{
    const QIcon icon = quillmoor::applicationIcon();
    ASSERT_FALSE(icon.isNull());
    // The sizes a window hands on; larger ones are drawn all the same.
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(64, 64)}));
    // Between the pictures' sizes the next larger one is scaled down; above
    // the largest, the largest is drawn as it is.
    const struct {
        int asked;
        int drawn;
    } cases[] = {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {100, 100}, {128, 128}, {256, 128}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(icon.actualSize(QSize(c.asked, c.asked)), QSize(c.drawn, c.drawn));
        const QImage image = icon.pixmap(c.asked, c.asked).toImage();
        ASSERT_EQ(image.size(), QSize(c.drawn, c.drawn));
        // A picture, not a blank: the card's body is opaque, its corner
        // outside the card transparent.
        EXPECT_EQ(qAlpha(image.pixel(c.drawn / 3, c.drawn * 2 / 3)), 255);
        EXPECT_EQ(qAlpha(image.pixel(c.drawn - 1, c.drawn - 1)), 0);
        if (c.asked == c.drawn && QList<int>{16, 32, 48, 64, 128}.contains(c.asked)) {
            const QImage own(QStringLiteral(":/quillmoor/icons/quillmoor-%1.png").arg(c.asked));
            EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                      own.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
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
