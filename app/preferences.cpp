/*
 * Reads one integer setting, returning the fallback when the stored value is absent or not a
 * number.
 */
#include "app/preferences.h"

#include <QSettings>

namespace tavindo {

int read_int_setting(QSettings& settings, const QString& key, int fallback) {
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return fallback;
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? number : fallback;
}

} // namespace tavindo
