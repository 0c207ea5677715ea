#pragma once
// Every key of the settings store, with its type and default, and defensive reads: a damaged value never
// stops the program. Pages read and write through this table; the settings page lists it.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <vector>

class QSettings;

namespace tavindo {

enum class SettingType { Text, Integer, Bytes, JsonObject, JsonList };

struct SettingKey {
    const char* key;
    SettingType type;
    QVariant default_value; // the value used when the stored one is missing or damaged
};

namespace settings_keys {
inline const SettingKey OUTPUT_DIR{"output_dir", SettingType::Text, QString()};           // empty: DESKTOP
inline const SettingKey WINDOW_GEOMETRY{"window_geometry", SettingType::Bytes, QByteArray()};
inline const SettingKey TEXT_OPTIONS{"text_options", SettingType::JsonObject, QString()};  // option -> bool
inline const SettingKey LETTER_CHOICES{"letter_choices", SettingType::JsonObject, QString()};
inline const SettingKey RECENT_TOOLS{"recent_tools", SettingType::JsonList, QString()};    // tool ids
inline const SettingKey LAST_INPUT_DIR{"last_input_dir", SettingType::Text, QString()};
inline const SettingKey UI_FONT_PERCENT{"ui_font_percent", SettingType::Integer, 100};
inline const SettingKey VAULT_LOCK_MINUTES{"vault_lock_minutes", SettingType::Integer, 5};
inline const SettingKey SPELL_CHECK{"spell_check", SettingType::Integer, 1}; // 0: no spelling marks
} // namespace settings_keys

// The whole table, in the order the settings page and a reset list them.
const std::vector<const SettingKey*>& all_setting_keys();

// The stored integer, or `fallback` when missing, empty or not a number.
int read_int_setting(QSettings& settings, const QString& key, int fallback = 0);
int read_setting_int(QSettings& settings, const SettingKey& key);
// The stored text, or the default when missing or not text.
QString read_setting_text(QSettings& settings, const SettingKey& key);
QByteArray read_setting_bytes(QSettings& settings, const SettingKey& key);
// The stored JSON text (object or list as the key says); empty when missing, unparsable or of another type.
QString read_setting_json(QSettings& settings, const SettingKey& key);
// The vault's auto-lock minutes: 0 (never), 1, 5 or 15; any other stored value (a hand-edited 999 or -1) is
// read as the default, as the settings page shows it.
int read_vault_lock_minutes(QSettings& settings);
void write_setting(QSettings& settings, const SettingKey& key, const QVariant& value);
void remove_setting(QSettings& settings, const SettingKey& key);

} // namespace tavindo
