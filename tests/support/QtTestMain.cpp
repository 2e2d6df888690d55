// GoogleTest main for window tests: one QApplication on the offscreen
// platform unless another is asked for, with a home and data folder of the
// run's own, emptied before each test; the settings (the recent files, the
// windows' places) are in Qt's test folder under that home, never the user's.
#include "tests/support/PrivateHome.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QStandardPaths>

int main(int argc, char** argv)
{
    quillmoor::testing::PrivateHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    quillmoor::testing::emptyBeforeEachTest(home);
    return RUN_ALL_TESTS();
}
