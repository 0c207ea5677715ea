#pragma once
// Named presets of tool pages: per group, per preset name, a flat mapping from control name to value.
// One JSON file (presets.json) in the application-data folder, written atomically. Widget-free: the page
// side captures and applies control values through the conversion helpers below.

#include "common/json.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace tavindo {

inline constexpr char PRESET_GROUP_BATCH[] = "batch_image";
inline constexpr char PRESET_GROUP_LOGO[] = "logo_watermark";
inline constexpr char PRESET_GROUP_RENAME[] = "batch_rename";
inline constexpr char PRESET_GROUP_LINES[] = "line_tool";
constexpr int PRESET_VERSION = 1;

// Control names of each group, in the order their values are written.
extern const std::array<const char*, 16> BATCH_PRESET_FIELDS;
extern const std::array<const char*, 17> LOGO_PRESET_FIELDS;
extern const std::array<const char*, 17> RENAME_PRESET_FIELDS;
extern const std::array<const char*, 10> LINE_PRESET_FIELDS;

// <app data>/presets.json
QString presets_path();

// How a control holds its value.
enum class PresetControlKind {
    Check,   // check box: boolean
    Integer, // spin box, slider: integer
    Real,    // real-valued spin box: number
    Text,    // combo box (current text), line edit: text
};

// A stored value converted for a control of `kind`, or std::nullopt when it does not fit (the control is
// then left alone):
// - Check: a boolean; an integer counts as true when it is not 0.
// - Integer: an integer, or text holding one (ASCII, Persian or Arabic-Indic digits, optional sign,
//   surrounding whitespace); a real or a text like "2.5" is rejected, never truncated. Values beyond the
//   int range are clamped (the control clamps further).
// - Real: any finite number, or text holding one.
// - Text: text; an integer gives its decimal form.
std::optional<bool> preset_bool(const ordered_json& value);
std::optional<int> preset_int(const ordered_json& value);
std::optional<double> preset_real(const ordered_json& value);
std::optional<QString> preset_text(const ordered_json& value);
// The same, as the JSON value the control would be set to.
std::optional<ordered_json> preset_convert(const ordered_json& value, PresetControlKind kind);

class PresetBook {
public:
    // Orders preset names; the program passes the Persian alphabetical order (persian_less of the text core).
    using NameLess = std::function<bool(const QString&, const QString&)>;

    explicit PresetBook(QString path = presets_path(), NameLess less = {});

    // Fills the book from the file. A missing file leaves it empty. A file that cannot be read or parsed
    // leaves it empty, is set aside before the first save, and the returned text (also load_error()) says
    // so; it is empty otherwise. Never throws.
    QString load();
    // Writes the whole book atomically. Throws UserError "ذخیره پریست‌ها ممکن نشد: {error}".
    void save();

    const QString& path() const { return path_; }
    const QString& load_error() const { return load_error_; }
    // The path the damaged file was moved to (empty when nothing was set aside).
    const QString& set_aside_path() const { return set_aside_path_; }

    QStringList group_names() const;
    // The group's preset names in the book's name order.
    QStringList names(const QString& group) const;
    std::optional<ordered_json> get(const QString& group, const QString& name) const;
    // Stores a copy of `values` (an object), replacing a preset of the same name.
    void put(const QString& group, const QString& name, const ordered_json& values);
    bool remove(const QString& group, const QString& name);
    bool contains(const QString& group, const QString& name) const;

    // {"version": 1, "groups": {...}}
    ordered_json to_json() const;
    // The file's bytes: UTF-8, one-space indentation, non-ASCII unescaped.
    QByteArray file_bytes() const;

private:
    QString path_;
    NameLess less_;
    ordered_json groups_ = ordered_json::object();
    QString load_error_;
    QString set_aside_path_;
    bool damaged_on_disk_ = false;
};

} // namespace tavindo
