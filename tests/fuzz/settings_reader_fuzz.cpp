// The settings file check and the settings reader take any file content without crashing, without blocking and
// without unbounded memory: check_settings_file decides whether the file is used; a file it accepts is read by
// QSettings key by key, and every value passes the JSON gate the pages parse settings through.
#include "common/settings_file.h"
#include "common/store_file.h"
#include "fuzz_util.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = tavindo::fuzz::scratch_file(data, size, ".conf");
    const tavindo::SettingsFileCheck check = tavindo::check_settings_file(path);
    if (check.set_aside_path.isEmpty() && check.notice.isEmpty()) {
        QSettings settings(path, QSettings::IniFormat);
        for (const QString& key : settings.allKeys()) {
            const QVariant value = settings.value(key);
            if (value.canConvert<QString>())
                (void)tavindo::parse_json_or_discarded(value.toString().toUtf8());
        }
    } else if (!check.set_aside_path.isEmpty()) {
        QFile::remove(check.set_aside_path);
    }
    QFile::remove(path);
    return 0;
}
