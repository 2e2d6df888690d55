// The main window comes back where it was, at its size and on its character
// tab, unless that place is off every screen.
#include "mainwindow/MainWindow.h"
#include "toolkit/testing/ScriptedToolkit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quillmoor::mainwindow::testing {
namespace {

class RememberedPlacement : public ::testing::Test {
protected:
    RememberedPlacement() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path()); }

    std::unique_ptr<MainWindow> start()
    {
        shell::ShellEnvironment environment;
        environment.endProgram = [] {};
        return std::make_unique<MainWindow>(scripted.toolkit(), nullptr, nullptr, std::move(environment));
    }
    // Left at this place and tab, the window is closed as a player closes it.
    void leave(const QPoint& place, const QSize& size, int tab)
    {
        auto window = start();
        window->show();
        window->resize(size);
        window->move(place);
        auto* tabs = window->findChild<QTabBar*>(QStringLiteral("TabStrip1"));
        tabs->setCurrentIndex(tab - 1);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab - 1).center());
        window->close();
    }
    int visiblePage(MainWindow& window)
    {
        for (int c = 0; c < character::kCharacterCount; ++c) {
            if (window.findChild<QWidget*>(QStringLiteral("ptrGroup_%1").arg(c))->isVisibleTo(&window)) return c;
        }
        return -1;
    }

    QTemporaryDir settings;
    toolkit::ScriptedToolkit scripted;
};

TEST_F(RememberedPlacement, ComesBackWhereItWasAtItsSizeOnItsTab)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint place = screen.topLeft() + QPoint(31, 42);
    auto first = start();
    const QSize size = first->sizeHint() + QSize(40, 30);
    first.reset();
    leave(place, size, 6);

    auto window = start();
    EXPECT_EQ(window->pos(), place);
    EXPECT_EQ(window->size(), size);
    EXPECT_EQ(window->findChild<QTabBar*>(QStringLiteral("TabStrip1"))->currentIndex(), 5);
    EXPECT_EQ(visiblePage(*window), 1);  // tab 6 shows character index 1
}

TEST_F(RememberedPlacement, APlaceOffEveryScreenIsNotRestored)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    auto first = start();
    const QSize size = first->sizeHint() + QSize(20, 10);
    const QPoint defaultPlace = first->pos();
    first.reset();
    for (const QPoint off : {screen.bottomRight() + QPoint(200, 200), screen.topLeft() - QPoint(5000, 0),
                             screen.topLeft() - QPoint(0, 3000)}) {
        leave(off, size, 1);
        auto window = start();
        EXPECT_EQ(window->pos(), defaultPlace) << off.x() << ',' << off.y();
        EXPECT_EQ(window->size(), size);
    }
}

TEST(WindowPlacementRule, AWindowIsOnAScreenWhenItsTopCanBeTakenHoldOf)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(toolkit::WindowPlacement::onSomeScreen(QRect(screen.topLeft(), QSize(400, 300))));
    // Mostly off the right edge, its left end still there to drag.
    EXPECT_TRUE(toolkit::WindowPlacement::onSomeScreen(QRect(screen.right() - 30, screen.top() + 10, 400, 300)));
    EXPECT_FALSE(toolkit::WindowPlacement::onSomeScreen(QRect(screen.right() + 1, screen.top(), 400, 300)));
    // Its title bar above the screen, only its lower part showing.
    EXPECT_FALSE(toolkit::WindowPlacement::onSomeScreen(QRect(screen.left(), screen.top() - 200, 400, 300)));
}

}  // namespace
}  // namespace quillmoor::mainwindow::testing
