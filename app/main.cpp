// Tavindo: start-up.
#include "app/main_window.h"
#include "app/startup.h"
#include "common/jobs.h"
#include "common/locations.h"
#include "kit/theme/app_look.h"
#include "kit/theme/theme.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/wheel_guard.h"
#include "common/output_files.h"
#include "common/settings_file.h"
#include "images/image_ops.h"

#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {
// `--help` and `--version` answer on standard output and end before any window exists.
bool answer_command_line(int argc, char** argv) {
    using namespace tavindo;
    // Options are checked in argument order and the first recognised one answers; unrecognised
    // arguments are passed over, so "tavindo --foo -v" still prints the version.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            // The display name goes through UTF-8 because printf takes bytes, while the version is
            // already a plain C string.
            std::printf("%s %s\n", APP_DISPLAY_NAME.toUtf8().constData(), APP_VERSION_ASCII);
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            const QString help = QStringLiteral("%1 — جعبه‌ابزار فارسی کارهای اداری\n\n"
                                                "استفاده: tavindo [گزینه‌ها]\n\n"
                                                "  --help, -h       همین راهنما\n"
                                                "  --version, -v    نسخه برنامه\n\n"
                                                "بدون گزینه، پنجره برنامه باز می‌شود. کار از خط فرمان: tavindo-cli "
                                                "--help\n")
                                     .arg(APP_DISPLAY_NAME);
            std::fputs(help.toUtf8().constData(), stdout);
            return true;
        }
    }
    // No option matched, so main goes on to build the application.
    return false;
}
} // namespace

int main(int argc, char** argv) {
    using namespace tavindo;
    limit_memory_arenas();
    if (answer_command_line(argc, argv))
        return 0;
    // These attributes and the rounding policy only take effect when set before the application
    // object below is constructed. PassThrough keeps a fractional scale such as 1.5 instead of
    // rounding it to 2.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    TavindoApplication app(argc, argv);
    install_exception_hook();
    // Anything thrown from here on, including while the event loop runs inside exec(), is reported
    // and ends the program with exit code 1.
    try {
        QApplication::setLayoutDirection(Qt::RightToLeft);
        QApplication::setApplicationName(APP_DISPLAY_NAME);
        QApplication::setApplicationDisplayName(APP_DISPLAY_NAME);
        QApplication::setOrganizationName(APP_ORG);
        // The menu entry resources/tavindo.desktop (window-to-launcher matching on Wayland).
        QGuiApplication::setDesktopFileName(QStringLiteral("tavindo"));
        install_qt_translations();
        const QIcon icon = app_icon();
        if (!icon.isNull())
            QApplication::setWindowIcon(icon);
        // The loaded font is copied so its size can be set to 10 points before it becomes the
        // application-wide default.
        QFont font(load_app_font());
        font.setPointSize(10);
        QApplication::setFont(font);
        THEME.apply();
        install_wheel_guard();
        install_dialog_fitting();
        // HEIC/HEIF (and AVIF) through libvips when this machine's libheif can decode them.
        register_extra_image_formats();

        // Temporaries of ours that a killed write left in the data folder.
        remove_abandoned_temporaries(app_data_dir());
        QString lock_problem;
        // lock stays alive until main returns, so the single-instance lock is held for the whole
        // run.
        const auto lock = acquire_single_instance_lock(&lock_problem);
        // A missing lock that comes with a problem text is a failure and exits with 1; a missing
        // lock without one, handled next, means another instance is running, which exits with 0
        // after the notice.
        if (!lock && !lock_problem.isEmpty()) {
            close_splash_screen();
            warn(nullptr, lock_problem, APP_DISPLAY_NAME);
            return 1;
        }
        if (!lock) {
            close_splash_screen();
            info(nullptr,
                 QStringLiteral("%1 همین حالا در حال اجراست؛ از همان پنجره باز استفاده کنید.\n\nاجرای دو نسخه "
                                "هم‌زمان باعث می‌شود تغییرهای دفترچه نامه‌ها و گاوصندوق رمز روی هم نوشته "
                                "شوند.")
                     .arg(APP_DISPLAY_NAME),
                 APP_DISPLAY_NAME);
            return 0;
        }
        // The timer fires no earlier than 120 ms from here and only once app.exec() is running the
        // event loop, so the splash stays up until then.
        QTimer::singleShot(120, [] { close_splash_screen(); });

        // A settings file that is a link, a FIFO or damaged is moved aside before QSettings opens it.
        const SettingsFileCheck settings_check = check_settings_file(settings_file_path());
        // Only the text page is built now; each other page is built when it is first shown.
        MainWindow window(nullptr, PageBuilding::when_shown);
        window.show();
        if (!settings_check.notice.isEmpty()) {
            const QString notice = settings_check.notice;
            // The notice is copied into the lambda and the window is the timer's context, so the
            // warning appears over the shown window once the loop runs and is dropped if the
            // window is gone first.
            QTimer::singleShot(200, &window, [&window, notice] { warn(&window, notice, APP_DISPLAY_NAME); });
        }
        return app.exec();
    } catch (...) {
        report_unhandled_error(QStringLiteral("start-up"), QStringLiteral("an error escaped start-up"));
        return 1;
    }
}
