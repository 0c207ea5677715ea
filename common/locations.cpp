/*
 * Finds the folders the program reads from and writes to. Resources come from an environment
 * override, then from paths relative to the executable, then from a build-time fallback. The
 * per-user data folder sits under APPDATA, XDG_DATA_HOME or ~/.local/share and is created on every
 * call to app_data_dir; app_data_dir_problem checks that it is usable, and usable_app_data_dir
 * turns a problem into a UserError. Desktop and Downloads are looked up once, on first use, and
 * cached.
 */
#include "common/locations.h"

#include "common/output_files.h"
#include "common/unicode.h"
#include "common/user_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tavindo {

QString resource_dir() {
    // The override is returned as is, without checking that the folder exists.
    const QString forced = qEnvironmentVariable("TAVINDO_RESOURCE_DIR");
    if (!forced.isEmpty())
        return forced;
    // Without a QCoreApplication, paths are taken relative to the current working folder.
    QString exe_dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    // Installed (<prefix>/bin next to <prefix>/share/tavindo) first: a stray /resources never wins over it.
    const QStringList candidates = {exe_dir + "/../share/tavindo", exe_dir + "/resources", exe_dir + "/../resources",
                                    exe_dir + "/../../resources"};
    for (const QString& c : candidates) {
        if (QFileInfo(c).isDir())
            return QDir::cleanPath(c);
    }
#ifdef TAVINDO_SOURCE_RESOURCES
    return QStringLiteral(TAVINDO_SOURCE_RESOURCES);
#else
    return exe_dir;
#endif
}

QString resource_path(const QString& relative_path) { return QDir(resource_dir()).filePath(relative_path); }

QString app_data_dir() {
    // APPDATA wins over XDG_DATA_HOME. If neither is set, the folder is
    // ~/.local/share/APP_ORG/APP_NAME.
    QString base = qEnvironmentVariable("APPDATA");
    if (base.isEmpty())
        base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::home().filePath(".local/share");
    const QString dir = QDir(base).filePath(APP_ORG + "/" + APP_NAME);
    make_folder(dir, true); // failures are reported by app_data_dir_problem() and by the writes themselves
    return dir;
}

QString app_data_dir_problem() {
    const QString dir = app_data_dir();
    const QFileInfo info(dir);
    // The folder must both be a directory and be writable; an empty string means no problem.
    if (info.isDir() && info.isWritable())
        return QString();
    return QStringLiteral("پوشهٔ داده‌های برنامه %1 ساخته نشد یا نوشتنی نیست؛ دسترسی‌های آن را بررسی کنید.")
        .arg(QStringLiteral("«") + ltr_isolate(dir) + QStringLiteral("»"));
}

QString usable_app_data_dir() {
    const QString problem = app_data_dir_problem();
    if (!problem.isEmpty())
        throw UserError(problem);
    return app_data_dir();
}

QString crash_log_path() { return QDir(app_data_dir()).filePath("crash.log"); }

// Looks in USERPROFILE first, then the home folder, then the standard location, and falls back to
// the home folder itself. Any name other than Desktop maps to the download location.
QString _local_user_folder(const QString& folder_name) {
    const QString profile = qEnvironmentVariable("USERPROFILE");
    if (!profile.isEmpty()) {
        const QString p = QDir(profile).filePath(folder_name);
        if (QFileInfo(p).isDir())
            return p;
    }
    const QString in_home = QDir::home().filePath(folder_name);
    if (QFileInfo(in_home).isDir())
        return in_home;
    const auto location = folder_name == QLatin1String("Desktop") ? QStandardPaths::DesktopLocation
                                                                  : QStandardPaths::DownloadLocation;
    const QString xdg = QStandardPaths::writableLocation(location);
    if (!xdg.isEmpty() && QFileInfo(xdg).isDir())
        return xdg;
    return QDir::homePath();
}

const QString& DESKTOP() {
    // Computed on the first call only; folders created or removed later are not seen.
    static const QString value = _local_user_folder(QStringLiteral("Desktop"));
    return value;
}

const QString& DOWNLOADS() {
    static const QString value = _local_user_folder(QStringLiteral("Downloads"));
    return value;
}

} // namespace tavindo
