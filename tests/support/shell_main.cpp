// main for window tests: the program's own application object (it routes exceptions that escape event
// handlers to the crash log and dialog) on the offscreen platform, right to left, with the theme applied.
#include "app/startup.h"
#include "tests/support/gui_support.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    tavindo::test::isolate_user_folders();
    tavindo::TavindoApplication app(argc, argv);
    tavindo::test::prepare_application();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
