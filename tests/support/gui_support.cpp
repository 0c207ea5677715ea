/*
 * Prepares the process for widget tests: isolate_user_folders must run before the QApplication
 * exists, prepare_application after it, and settle pumps events for a fixed time.
 */
#include "tests/support/gui_support.h"

#include "kit/theme/theme.h"
#include "kit/theme/app_look.h"
#include "kit/widgets/wheel_guard.h"
#include "kit/widgets/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace tavindo::test {

void isolate_user_folders() {
    // Static, so the folder is made once and kept until the program exits.
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/tavindo-test-XXXXXX"));
    const QByteArray path = home.path().toUtf8();
    qputenv("HOME", path);
    qputenv("XDG_CONFIG_HOME", path + "/.config");
    qputenv("XDG_DATA_HOME", path + "/.local/share");
    // APPDATA and USERPROFILE are removed rather than redirected.
    qunsetenv("APPDATA");
    qunsetenv("USERPROFILE");
    QDir(home.path()).mkpath(QStringLiteral("Desktop"));
    QDir(home.path()).mkpath(QStringLiteral("Downloads"));
}

void prepare_application() {
    QApplication::setLayoutDirection(Qt::RightToLeft);
    install_qt_translations();
    QFont font(load_app_font());
    font.setPointSize(10);
    QApplication::setFont(font);
    THEME.apply();
    install_wheel_guard();
    install_dialog_fitting();
    dialog_seams::set_noninteractive(true);
}

void settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        // Deferred deletions are delivered explicitly, so widgets released with deleteLater are
        // gone before the loop ends.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (timer.elapsed() < ms);
}

} // namespace tavindo::test
