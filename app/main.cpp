// Tavindo: start-up.
#include "app/main_window.h"
#include "app/startup.h"
#include "kit/theme/theme.h"
#include "common/locations.h"
#include "common/output_files.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

int main(int argc, char** argv) {
    using namespace tavindo;
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    TavindoApplication app(argc, argv);
    install_exception_hook();
    try {
        QApplication::setLayoutDirection(Qt::RightToLeft);
        QApplication::setApplicationName(APP_DISPLAY_NAME);
        QApplication::setApplicationDisplayName(APP_DISPLAY_NAME);
        QApplication::setOrganizationName(APP_ORG);
        const QString icon = resource_path(QStringLiteral("icon.ico"));
        if (QFileInfo::exists(icon))
            QApplication::setWindowIcon(QIcon(icon));
        QFont font(load_app_font());
        font.setPointSize(10);
        QApplication::setFont(font);
        THEME.apply();

        // Temporaries of ours that a killed write left in the data folder.
        remove_abandoned_temporaries(app_data_dir());
        QString lock_problem;
        const auto lock = acquire_single_instance_lock(&lock_problem);
        if (!lock && !lock_problem.isEmpty()) {
            close_splash_screen();
            QMessageBox box(QMessageBox::Critical, APP_DISPLAY_NAME, lock_problem);
            box.setTextFormat(Qt::PlainText);
            box.setLayoutDirection(Qt::RightToLeft);
            box.exec();
            return 1;
        }
        if (!lock) {
            close_splash_screen();
            QMessageBox box(QMessageBox::Information, APP_DISPLAY_NAME,
                            QStringLiteral("%1 همین حالا در حال اجراست؛ از همان پنجره باز استفاده کنید.\n\nاجرای دو نسخه "
                                           "همزمان باعث میشود تغییرهای دفترچه نامهها و گاوصندوق رمز روی هم نوشته شوند.")
                                .arg(APP_DISPLAY_NAME));
            box.setTextFormat(Qt::PlainText);
            box.setLayoutDirection(Qt::RightToLeft);
            box.exec();
            return 0;
        }
        QTimer::singleShot(120, [] { close_splash_screen(); });

        MainWindow window;
        window.show();
        return app.exec();
    } catch (...) {
        report_unhandled_error(QStringLiteral("start-up"), QStringLiteral("an error escaped start-up"));
        return 1;
    }
}
