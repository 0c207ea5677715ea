/*
 * Keeps named presets, grouped by tool, in presets.json in the application data folder, and
 * converts stored values to the kind a control expects. load fills groups_ and drops entries that
 * are not objects. An unreadable or wrongly shaped file leaves the book empty and marks it
 * damaged, so the next save first renames that file aside. save writes the whole book atomically.
 * The preset_* converters accept loose forms, such as numbers written as text with Persian digits
 * or integers for check boxes; anything else gives nullopt.
 */
#include "common/preset_book.h"

#include "common/locations.h"
#include "common/output_files.h"
#include "common/store_file.h"
#include "common/user_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <cmath>

namespace tavindo {

const std::array<const char*, 16> BATCH_PRESET_FIELDS = {
    "batch_resize_combo", "batch_width_spin",   "batch_height_spin",  "batch_percent_spin",
    "batch_adjust_combo", "batch_wm_text",      "batch_wm_position",  "batch_wm_size",
    "batch_wm_opacity",   "batch_wm_tiled",     "batch_format_combo", "batch_quality_spin",
    "batch_target_kb",    "batch_name_pattern", "batch_start_number", "batch_digits"};

const std::array<const char*, 17> LOGO_PRESET_FIELDS = {
    "logo_position",  "logo_size",         "logo_opacity",       "logo_margin",        "logo_custom_x",
    "logo_custom_y",  "logo_text",         "logo_text_position", "logo_text_custom_x", "logo_text_custom_y",
    "logo_text_size", "logo_text_opacity", "logo_text_shadow",   "logo_text_font",     "logo_format_combo",
    "logo_quality",   "logo_suffix"};

const std::array<const char*, 17> RENAME_PRESET_FIELDS = {
    "rn_base_name",     "rn_keep_original", "rn_prefix", "rn_suffix",   "rn_separator",
    "rn_numbering",     "rn_start",         "rn_step",   "rn_digits",   "rn_date_source",
    "rn_date_position", "rn_sort_by",       "rn_case",   "rn_sanitize", "rn_space_replacement",
    "rn_new_extension", "rn_lower_ext"};

const std::array<const char*, 10> LINE_PRESET_FIELDS = {
    "line_sort_combo",      "line_unique",         "line_ignore_case",  "line_trim",
    "line_drop_empty",      "line_remove_numbers", "line_number_lines", "line_number_start",
    "line_separator_combo", "line_persian_numbers"};

QString presets_path() {
    return QDir(app_data_dir()).filePath(QStringLiteral("presets.json"));
}

// --- value conversion ---

namespace {

// Persian and Arabic-Indic digits and the Arabic decimal separator as ASCII; surrounding whitespace trimmed.
QString ascii_number_text(const QString& text) {
    // For example "۱۲٫۵" becomes "12.5", and U+2212 becomes '-'. Other characters are kept, so the
    // parsers below reject them.
    QString out = text.trimmed();
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(char16_t(u'0' + (u - 0x06F0)));
        else if (u >= 0x0660 && u <= 0x0669)
            c = QChar(char16_t(u'0' + (u - 0x0660)));
        else if (u == 0x066B)
            c = QLatin1Char('.');
        else if (u == 0x2212)
            c = QLatin1Char('-');
    }
    return out;
}

// The comparisons are done in long double, so a value outside int range is clamped instead of
// overflowing the cast.
int clamp_to_int(long double v) {
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return int(v);
}

// Accepts an optional sign followed by decimal digits only: "", "+" and "12.0" all give nullopt.
// The running value stops at 1e12, so a long run of digits stays bounded; "99999999999" then
// clamps to INT_MAX.
std::optional<int> int_from_text(const QString& raw) {
    const QString text = ascii_number_text(raw);
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i >= text.size())
        return std::nullopt;
    long double value = 0;
    for (; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        value = std::min<long double>(value * 10 + (u - u'0'), 1e12L);
    }
    return clamp_to_int(negative ? -value : value);
}

std::optional<double> real_from_text(const QString& raw) {
    const QString text = ascii_number_text(raw);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Only plain decimal notation: no "inf", "nan" or hexadecimal forms.
        if (!((u >= u'0' && u <= u'9') || u == u'.' || u == u'-' || u == u'+' || u == u'e' || u == u'E'))
            return std::nullopt;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

// Any nonzero integer counts as true. Reals and strings such as "true" give nullopt.
std::optional<bool> preset_bool(const ordered_json& value) {
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number_integer())
        return value.is_number_unsigned() ? value.get<std::uint64_t>() != 0 : value.get<std::int64_t>() != 0;
    return std::nullopt;
}

std::optional<int> preset_int(const ordered_json& value) {
    // Unsigned is tested first because is_number_integer is also true for unsigned values, and
    // reading a large unsigned as int64 would wrap. Reals give nullopt rather than being rounded.
    if (value.is_number_unsigned())
        return clamp_to_int(static_cast<long double>(value.get<std::uint64_t>()));
    if (value.is_number_integer())
        return clamp_to_int(static_cast<long double>(value.get<std::int64_t>()));
    if (value.is_string())
        return int_from_text(QString::fromStdString(value.get<std::string>()));
    return std::nullopt; // reals, booleans, null, containers
}

std::optional<double> preset_real(const ordered_json& value) {
    if (value.is_number_unsigned())
        return double(value.get<std::uint64_t>());
    if (value.is_number_integer())
        return double(value.get<std::int64_t>());
    if (value.is_number_float()) {
        const double v = value.get<double>();
        return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    }
    if (value.is_string())
        return real_from_text(QString::fromStdString(value.get<std::string>()));
    return std::nullopt;
}

// Integers become their decimal text; reals, booleans and containers give nullopt.
std::optional<QString> preset_text(const ordered_json& value) {
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_unsigned())
        return QString::number(value.get<std::uint64_t>());
    if (value.is_number_integer())
        return QString::number(value.get<std::int64_t>());
    return std::nullopt;
}

// Returns the value in the JSON type the kind expects, for example Integer from "۴۲" gives 42, or
// nullopt when preset_bool, preset_int, preset_real or preset_text refuses it.
std::optional<ordered_json> preset_convert(const ordered_json& value, PresetControlKind kind) {
    switch (kind) {
    case PresetControlKind::Check:
        if (auto v = preset_bool(value))
            return ordered_json(*v);
        break;
    case PresetControlKind::Integer:
        if (auto v = preset_int(value))
            return ordered_json(*v);
        break;
    case PresetControlKind::Real:
        if (auto v = preset_real(value))
            return ordered_json(*v);
        break;
    case PresetControlKind::Text:
        if (auto v = preset_text(value))
            return ordered_json(v->toStdString());
        break;
    }
    return std::nullopt;
}

// --- the book ---

PresetBook::PresetBook(QString path, NameLess less) : path_(std::move(path)), less_(std::move(less)) {}

QString PresetBook::load() {
    // State is reset first, so a reload never mixes with earlier content. A missing file then
    // gives an empty book, no error and no damage mark.
    groups_ = ordered_json::object();
    load_error_.clear();
    damaged_on_disk_ = false;
    const StoreRead read = read_store_file(path_);
    if (read.missing())
        return {};
    ordered_json data;
    if (read.ok())
        data = parse_json_bounded(read.bytes).value;
    // Valid JSON of another shape (a list, a number) is no preset file either: kept aside like a damaged one.
    if (!read.ok() || !data.is_object()) {
        // Only a regular file is ever set aside; anything else at that path makes the save fail instead.
        damaged_on_disk_ = read.status != StoreReadStatus::NotRegular && QFileInfo(path_).isFile();
        load_error_ = QStringLiteral(
            "فایل پریست‌ها خوانده نشد یا خراب بود؛ پریست‌ها خالی شروع شدند "
            "و "
            "فایل "
            "قبلی پیش از ذخیره بعدی با نام دیگری کنار گذاشته می‌شود.");
        return load_error_;
    }
    auto groups = data.find("groups");
    // A valid object without a "groups" object loads as empty and is not marked damaged, so the
    // next save replaces it.
    if (groups == data.end() || !groups->is_object())
        return {};
    // Groups and presets that are not objects are skipped one by one; the rest load.
    for (auto group = groups->begin(); group != groups->end(); ++group) {
        if (!group.value().is_object())
            continue;
        ordered_json presets = ordered_json::object();
        for (auto preset = group.value().begin(); preset != group.value().end(); ++preset) {
            if (preset.value().is_object())
                presets[preset.key()] = preset.value();
        }
        groups_[group.key()] = std::move(presets);
    }
    return {};
}

ordered_json PresetBook::to_json() const {
    // PRESET_VERSION is written with every save; load does not read it.
    return ordered_json{{"version", PRESET_VERSION}, {"groups", groups_}};
}

QByteArray PresetBook::file_bytes() const {
    return json_dump(to_json(), 1);
}

void PresetBook::save() {
    const QString prefix = QStringLiteral("ذخیره پریست‌ها ممکن نشد: ");
    // The damaged file is renamed aside before anything is written. When that fails, the save
    // stops and the file is not overwritten. The mark is cleared afterwards, so only the first
    // save renames.
    if (damaged_on_disk_ && QFileInfo::exists(path_)) {
        const QString aside = set_aside_damaged(path_);
        if (aside.isEmpty())
            throw UserError(
                prefix +
                QStringLiteral(
                    "فایل خراب قبلی کنار گذاشته نشد و رونویسی نمی‌شود."));
        set_aside_path_ = aside;
    }
    damaged_on_disk_ = false;
    // make_folder's result is ignored; a folder that is missing afterwards makes write_file_atomic
    // throw, and that message gets the same prefix.
    make_folder(QFileInfo(path_).absolutePath());
    try {
        write_file_atomic(path_, file_bytes());
    } catch (const UserError& e) {
        throw UserError(prefix + e.message());
    }
}

QStringList PresetBook::group_names() const {
    QStringList out;
    for (auto it = groups_.begin(); it != groups_.end(); ++it)
        out << QString::fromStdString(it.key());
    return out;
}

QStringList PresetBook::names(const QString& group) const {
    QStringList out;
    auto it = groups_.find(group.toStdString());
    if (it == groups_.end())
        return out;
    for (auto preset = it->begin(); preset != it->end(); ++preset)
        out << QString::fromStdString(preset.key());
    // Sorted with less_ when one was given, otherwise by QString's operator<. The sort is stable,
    // so names that compare equal keep their stored order. Group names, by contrast, keep the
    // order in the file.
    if (less_)
        std::stable_sort(out.begin(), out.end(), less_);
    else
        std::stable_sort(out.begin(), out.end());
    return out;
}

std::optional<ordered_json> PresetBook::get(const QString& group, const QString& name) const {
    auto it = groups_.find(group.toStdString());
    if (it == groups_.end())
        return std::nullopt;
    auto preset = it->find(name.toStdString());
    if (preset == it->end())
        return std::nullopt;
    return *preset;
}

bool PresetBook::contains(const QString& group, const QString& name) const {
    return get(group, name).has_value();
}

void PresetBook::put(const QString& group, const QString& name, const ordered_json& values) {
    // operator[] creates the group when it is missing. A group entry that is not an object is
    // replaced, and a non-object value is stored as an empty object.
    ordered_json& presets = groups_[group.toStdString()];
    if (!presets.is_object())
        presets = ordered_json::object();
    presets[name.toStdString()] = values.is_object() ? values : ordered_json::object();
}

bool PresetBook::remove(const QString& group, const QString& name) {
    auto it = groups_.find(group.toStdString());
    if (it == groups_.end())
        return false;
    // erase returns how many entries went, 0 or 1. A group left empty stays in the book.
    return it->erase(name.toStdString()) > 0;
}

} // namespace tavindo
