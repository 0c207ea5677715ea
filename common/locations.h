#pragma once
// Process-wide names and folders: the application identity, shipped resources, user data.

#include "tavindo_version.h"

#include <QString>

namespace tavindo {

inline const QString APP_ORG = QStringLiteral("Ornavet");
inline const QString APP_NAME = QStringLiteral("Tavindo");
inline const QString APP_DISPLAY_NAME = QStringLiteral("تاویندو");
inline const char APP_VERSION_ASCII[] = TAVINDO_VERSION;          // command line, files
// Shown to the user (Persian digits where it is shown).
inline const QString APP_VERSION = QString::fromLatin1(TAVINDO_VERSION);
inline const QString APP_AUTHOR = QStringLiteral("تیم تاویندو");
inline const QString HELP_FILE_NAME = QStringLiteral("آموزش استفاده از تاویندو.html");

// Folder of the shipped files (icon, fonts, help). TAVINDO_RESOURCE_DIR overrides it; otherwise the
// first of <exe>/resources, <exe>/../resources, <exe>/../../resources, <exe>/../share/tavindo that exists.
QString resource_dir();
QString resource_path(const QString& relative_path);

// <base>/Ornavet/Tavindo with base = $APPDATA, else $XDG_DATA_HOME, else ~/.local/share; created with
// mode 0700 (whatever the umask) when missing. Always that folder, never another one in its place: when it
// cannot be created or written, app_data_dir_problem() says so.
QString app_data_dir();
// Empty when app_data_dir() is a writable folder; otherwise a Persian message naming it.
QString app_data_dir_problem();
// app_data_dir(), or a UserError with app_data_dir_problem() when it cannot be used.
QString usable_app_data_dir();
QString crash_log_path();

// The user's Desktop and Downloads folders (fixed for the run): $USERPROFILE/<name> when it exists,
// else ~/<name> when it exists, else the XDG folder, else the home folder.
QString _local_user_folder(const QString& folder_name);
const QString& DESKTOP();
const QString& DOWNLOADS();

} // namespace tavindo
