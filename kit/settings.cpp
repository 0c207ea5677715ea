/*
 * Reads and writes the settings store through the SettingKey table and turns each stored value
 * into the type its key expects. Every reader falls back to the key's default, or to empty text
 * for JSON, and never fails, so a missing, hand-edited or damaged entry still gives a usable
 * value. Writes and removals pass values straight to QSettings.
 */
#include "kit/settings.h"

#include "common/json.h"
#include "common/store_file.h"

#include <QSettings>

namespace tavindo {

const std::vector<const SettingKey*>& all_setting_keys() {
    using namespace settings_keys;
    // Built once, on the first call, from pointers to the inline key objects. A key left out of
    // this list can still be read, but it is not listed.
    static const std::vector<const SettingKey*> keys = {&OUTPUT_DIR,      &WINDOW_GEOMETRY,    &TEXT_OPTIONS,
                                                        &LETTER_CHOICES,  &RECENT_TOOLS,       &LAST_INPUT_DIR,
                                                        &UI_FONT_PERCENT, &VAULT_LOCK_MINUTES, &SPELL_CHECK};
    return keys;
}

int read_int_setting(QSettings& settings, const QString& key, int fallback) {
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return fallback;
    bool ok = false;
    // Going through text means an int and a string such as " 15 " both read as 15. "15m" or an
    // empty string fails toInt and gives the fallback.
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? number : fallback;
}

int read_setting_int(QSettings& settings, const SettingKey& key) {
    return read_int_setting(settings, QString::fromLatin1(key.key), key.default_value.toInt());
}

QString read_setting_text(QSettings& settings, const SettingKey& key) {
    const QVariant value = settings.value(QString::fromLatin1(key.key));
    if (!value.isValid() || !value.canConvert<QString>())
        return key.default_value.toString();
    return value.toString();
}

QByteArray read_setting_bytes(QSettings& settings, const SettingKey& key) {
    const QVariant value = settings.value(QString::fromLatin1(key.key));
    return value.isValid() ? value.toByteArray() : key.default_value.toByteArray();
}

QString read_setting_json(QSettings& settings, const SettingKey& key) {
    const QVariant value = settings.value(QString::fromLatin1(key.key));
    if (!value.isValid() || !value.canConvert<QString>())
        return QString();
    const QString text = value.toString();
    // Pages parse the text again: only a text within the nesting limit is handed on.
    const ordered_json parsed = parse_json_or_discarded(text.toUtf8());
    // Any key that is not JsonList must hold an object. The original text is returned, not a
    // re-serialised copy, so its key order is kept.
    const bool fits = key.type == SettingType::JsonList ? parsed.is_array() : parsed.is_object();
    return fits ? text : QString();
}

int read_vault_lock_minutes(QSettings& settings) {
    const int stored = read_setting_int(settings, settings_keys::VAULT_LOCK_MINUTES);
    // A stored 30 is a valid number but is not in this list, so it reads as the default 5.
    for (int allowed : {0, 1, 5, 15})
        if (stored == allowed)
            return stored;
    return settings_keys::VAULT_LOCK_MINUTES.default_value.toInt();
}

void write_setting(QSettings& settings, const SettingKey& key, const QVariant& value) {
    settings.setValue(QString::fromLatin1(key.key), value);
}

void remove_setting(QSettings& settings, const SettingKey& key) { settings.remove(QString::fromLatin1(key.key)); }

} // namespace tavindo
