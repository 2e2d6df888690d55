// One open through the platform's own message box rather than the scripted one.

#include "mainwindow/tests/MainWindowHarness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace quillmoor::mainwindow::testing {
namespace {

TEST(SystemMessageBox, ReportsASuccessfulOpenWithTitleTextAndIcon)
{
    toolkit::ScriptedToolkit scripted;
    toolkit::Toolkit& standIn = scripted.toolkit();
    // Only the message member comes from the platform; the others stay scripted, so no real file
    // dialog opens. The harness gets a pointer to this object, which is why it is declared before
    // the harness and destroyed after it.
    toolkit::Toolkit mixed{toolkit::systemToolkit().messages,
                           standIn.openDialog,
                           standIn.pointer,
                           standIn.beeper,
                           standIn.desktop,
                           standIn.fileWatch};
    MainWindowHarness harness(&mixed);
    const auto path = harness.write("game.zs1", quillmoor::testing::realisticSaveState());
    scripted.chooseFiles({QString::fromStdString(path.string())});

    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer closer;
    // The box is modal: keyClick below does not return until it is closed, so a timer running in
    // the box's own event loop must read and close it. A tick before the box appears finds no
    // QMessageBox and does nothing. The values are copied before the click, while the box is still
    // open.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->button(QMessageBox::Ok)->click();
        }
    });
    closer.start(20);
    QTest::keyClick(&harness.window(), Qt::Key_O, Qt::ControlModifier);
    closer.stop();

    EXPECT_EQ(title, QStringLiteral("Success"));
    EXPECT_EQ(text, QStringLiteral("Opening the file was successful!"));
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_EQ(harness.window().windowTitle(), QStringLiteral("Quillmoor Save State Editor - Main - game.zs1"));
}

}  // namespace
}  // namespace quillmoor::mainwindow::testing
