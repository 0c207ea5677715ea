// main for page and kit tests: a QApplication on the offscreen platform, right to left, with the theme applied.
#include "tests/support/gui_support.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    tavindo::test::isolate_user_folders();
    QApplication app(argc, argv);
    tavindo::test::prepare_application();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
