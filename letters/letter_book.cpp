// The letter book file and the small functions that turn its records into letter text.
#include "letters/letter_book.h"
#include "common/system_errors.h"

#include "common/digits.h"
#include "common/locations.h"
#include "common/output_files.h"
#include "common/store_file.h"
#include "common/user_error.h"
#include "letters/letter_catalogue.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cmath>
#include <limits>

namespace tavindo {

namespace {

// These three replace an empty name, label or title when a record is read, so every record has a
// non-empty key for the by-name lookups; make_names_unique then numbers any duplicates of them.
const QString DEFAULT_PROFILE_NAME = QStringLiteral("پروفایل");
const QString DEFAULT_CONTACT_LABEL = QStringLiteral("مخاطب");
const QString DEFAULT_SNIPPET_TITLE = QStringLiteral("بند");

// Any JSON scalar as text: strings as they are, numbers in decimal, booleans as true/false; absent for null,
// arrays and objects.
std::optional<QString> scalar_text(const ordered_json& value) {
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // dump() gives the JSON spelling of the value, so 3 becomes "3", 2.5 becomes "2.5" and true
    // becomes "true"; digits are not localized here.
    if (value.is_number() || value.is_boolean())
        return QString::fromStdString(value.dump());
    return std::nullopt;
}

// A text member: missing or unreadable gives the fallback.
QString text_of(const ordered_json& object, const char* key, const QString& fallback = QString()) {
    // A member that is present but null, an array or an object also yields the fallback through
    // value_or, so {"name": null} reads like a missing name.
    if (!object.is_object())
        return fallback;
    auto it = object.find(key);
    if (it == object.end())
        return fallback;
    return scalar_text(*it).value_or(fallback);
}

// A real number from a number or the text of a number.
std::optional<double> real_of(const ordered_json& value) {
    // Non-finite values are refused, so every caller gets either a usable real or nothing. A
    // string is trimmed before parsing, so " 12.5 " gives 12.5.
    if (value.is_number()) {
        const double v = value.get<double>();
        return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    }
    if (value.is_string()) {
        bool ok = false;
        const double v = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
        if (ok && std::isfinite(v))
            return v;
    }
    return std::nullopt;
}

// The comparison is done in long double before the cast back, so a value at or above the cap never
// reaches qint64(v) and cannot overflow it. For example, 0 or -5 give 1, and 1e30 gives
// LETTER_NUMBER_MAX.
qint64 clamp_counter(long double v) {
    if (v < 1)
        return 1;
    if (v >= static_cast<long double>(LETTER_NUMBER_MAX))
        return LETTER_NUMBER_MAX;
    return qint64(v);
}

// next_number: an integer or the text of one unchanged, a real truncated toward zero, anything else 1; then
// at least 1. A number too large for a counter is capped rather than reset, so a repair never lowers a counter
// below a number that may have been issued.
qint64 counter_of(const ordered_json& object) {
    auto it = object.find("next_number");
    if (it == object.end())
        return 1;
    // Unsigned integers are read as unsigned, so a value above the long long range is capped
    // instead of turning negative and being reset to 1.
    if (it->is_number_integer()) {
        if (it->is_number_unsigned())
            return clamp_counter(static_cast<long double>(it->get<unsigned long long>()));
        return clamp_counter(static_cast<long double>(it->get<long long>()));
    }
    // Truncation goes toward zero: 12.9 gives 12, and -3.5 gives -3, which is then raised to 1.
    if (it->is_number_float()) {
        const double v = it->get<double>();
        return std::isfinite(v) ? clamp_counter(std::trunc(static_cast<long double>(v))) : 1;
    }
    if (it->is_string()) {
        const QString text = QString::fromStdString(it->get<std::string>()).trimmed();
        bool ok = false;
        const qlonglong whole = text.toLongLong(&ok);
        if (ok)
            return clamp_counter(static_cast<long double>(whole));
        const double v = text.toDouble(&ok);
        if (ok && std::isfinite(v))
            return clamp_counter(std::trunc(static_cast<long double>(v)));
    }
    return 1;
}

// A missing key yields a reference to a static null rather than a temporary, so the reference
// outlives the call. A null is then refused by real_of and the margin takes its fallback.
const ordered_json& member(const ordered_json& object, const char* key) {
    static const ordered_json null_value;
    auto it = object.find(key);
    return it == object.end() ? null_value : *it;
}

// Only an empty string counts as missing; a name made of spaces is kept as it is.
QString or_default(const QString& value, const QString& fallback) {
    return value.isEmpty() ? fallback : value;
}

} // namespace

// Both ends of 0 to 120 are accepted. Rounding uses nearbyint under the current rounding mode:
// 12.34 gives 123.4, then 123, then 12.3; under the default mode the tie 12.25 gives 122.5, then
// 122 (ties to even), then 12.2.
double _letter_margin_value(const ordered_json& raw, double fallback) {
    const std::optional<double> value = real_of(raw);
    if (!value || *value < 0.0 || *value > 120.0)
        return fallback;
    return std::nearbyint(*value * 10.0) / 10.0;
}

// --- LetterMargins / LetterProfile ---

double LetterMargins::body_width_mm() const {
    // For example, left 120 and right 100 would leave -10 mm, so 20 is returned; the defaults give
    // 210 - 20 - 20 = 170.
    return std::max(20.0, LETTER_PAGE_WIDTH_MM - left - right);
}

// With the default margins this gives 297 - 45 - 30 = 222 mm.
double LetterMargins::body_height_mm() const {
    return std::max(20.0, LETTER_PAGE_HEIGHT_MM - top - bottom);
}

// Braced initialization follows the member order of LetterMargins: top, bottom, left, right.
LetterMargins LetterProfile::margins() const {
    return LetterMargins{margin_top, margin_bottom, margin_left, margin_right};
}

// The empty check comes first so no file lookup is made for an unset path. The file test runs on
// every call, so the result can change between calls.
bool LetterProfile::has_letterhead() const {
    return !letterhead_path.isEmpty() && QFileInfo(letterhead_path).isFile();
}

// Margins are written as they stand; one outside 0 to 120 is replaced by its default the next time
// the book is read.
ordered_json LetterProfile::to_dict() const {
    return ordered_json{
        {"name", name.toStdString()},
        {"org_name", org_name.toStdString()},
        {"person_name", person_name.toStdString()},
        {"person_title", person_title.toStdString()},
        {"phone", phone.toStdString()},
        {"email", email.toStdString()},
        {"website", website.toStdString()},
        {"address", address.toStdString()},
        {"logo_path", logo_path.toStdString()},
        {"number_prefix", number_prefix.toStdString()},
        {"next_number", next_number},
        {"letterhead_path", letterhead_path.toStdString()},
        {"margin_top", margin_top},
        {"margin_bottom", margin_bottom},
        {"margin_left", margin_left},
        {"margin_right", margin_right},
    };
}

LetterProfile LetterProfile::from_dict(const ordered_json& data) {
    LetterProfile p;
    // A non-object still gets the default name, so the profile has a lookup key; all other fields
    // keep the struct defaults.
    if (!data.is_object()) {
        p.name = DEFAULT_PROFILE_NAME;
        return p;
    }
    p.name = or_default(text_of(data, "name"), DEFAULT_PROFILE_NAME);
    p.org_name = text_of(data, "org_name");
    p.person_name = text_of(data, "person_name");
    p.person_title = text_of(data, "person_title");
    p.phone = text_of(data, "phone");
    p.email = text_of(data, "email");
    p.website = text_of(data, "website");
    p.address = text_of(data, "address");
    p.logo_path = text_of(data, "logo_path");
    p.number_prefix = text_of(data, "number_prefix");
    p.next_number = counter_of(data);
    p.letterhead_path = text_of(data, "letterhead_path");
    // A default LetterMargins supplies the fallbacks, so a missing or refused margin takes the
    // struct's 45/30/20/20.
    const LetterMargins d;
    p.margin_top = _letter_margin_value(member(data, "margin_top"), d.top);
    p.margin_bottom = _letter_margin_value(member(data, "margin_bottom"), d.bottom);
    p.margin_left = _letter_margin_value(member(data, "margin_left"), d.left);
    p.margin_right = _letter_margin_value(member(data, "margin_right"), d.right);
    return p;
}

// --- LetterContact ---

ordered_json LetterContact::to_dict() const {
    return ordered_json{{"label", label.toStdString()}, {"name", name.toStdString()},   {"title", title.toStdString()},
                        {"org", org.toStdString()},     {"style", style.toStdString()}, {"city", city.toStdString()},
                        {"note", note.toStdString()}};
}

// text_of returns fallbacks for a non-object, so such input gives the default label and empty
// fields with no separate check.
LetterContact LetterContact::from_dict(const ordered_json& data) {
    LetterContact c;
    c.label = or_default(text_of(data, "label"), DEFAULT_CONTACT_LABEL);
    c.name = text_of(data, "name");
    c.title = text_of(data, "title");
    c.org = text_of(data, "org");
    const QString style = text_of(data, "style");
    // A style not in LETTER_ADDRESS_STYLES, including an empty one, is replaced by the list's
    // first entry.
    c.style = LETTER_ADDRESS_STYLES.contains(style) ? style : LETTER_ADDRESS_STYLES.first();
    c.city = text_of(data, "city");
    c.note = text_of(data, "note");
    return c;
}

// --- LetterHistoryItem ---

LetterHistoryItem::LetterHistoryItem()
    : tone(LETTER_DEFAULT_TONE), layout(LETTER_LAYOUT_SIMPLE), length(LETTER_DEFAULT_LENGTH),
      extra_position(LETTER_DEFAULT_EXTRA_POSITION) {}

ordered_json LetterHistoryItem::to_dict() const {
    ordered_json vals = ordered_json::object();
    // Values are written as JSON strings. from_dict reads scalars back as text, so a saved form
    // returns unchanged.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        vals[it.key().toStdString()] = it.value().toStdString();
    return ordered_json{
        {"saved_at", saved_at},
        {"template_key", template_key.toStdString()},
        {"title", title.toStdString()},
        {"subject", subject.toStdString()},
        {"recipient", recipient.toStdString()},
        {"number", number.toStdString()},
        {"date_text", date_text.toStdString()},
        {"tone", tone.toStdString()},
        {"layout", layout.toStdString()},
        {"length", length.toStdString()},
        {"profile", profile.toStdString()},
        {"attachment", attachment.toStdString()},
        {"extra", extra.toStdString()},
        {"extra_position", extra_position.toStdString()},
        {"values", vals},
        {"text", text.toStdString()},
    };
}

LetterHistoryItem LetterHistoryItem::from_dict(const ordered_json& data) {
    LetterHistoryItem h;
    // A non-object keeps every default set by the constructor.
    if (!data.is_object())
        return h;
    auto saved = data.find("saved_at");
    // A number or numeric text is accepted; a missing or unreadable value gives 0.
    h.saved_at = saved == data.end() ? 0.0 : real_of(*saved).value_or(0.0);
    h.template_key = text_of(data, "template_key");
    h.title = text_of(data, "title");
    h.subject = text_of(data, "subject");
    h.recipient = text_of(data, "recipient");
    h.number = text_of(data, "number");
    h.date_text = text_of(data, "date_text");
    // An empty tone, layout, length or extra position falls back to the constructor's default, so
    // the form always has a choice to restore.
    h.tone = or_default(text_of(data, "tone"), LETTER_DEFAULT_TONE);
    h.layout = or_default(text_of(data, "layout"), LETTER_LAYOUT_SIMPLE);
    h.length = or_default(text_of(data, "length"), LETTER_DEFAULT_LENGTH);
    h.profile = text_of(data, "profile");
    h.attachment = text_of(data, "attachment");
    h.extra = text_of(data, "extra");
    h.extra_position = or_default(text_of(data, "extra_position"), LETTER_DEFAULT_EXTRA_POSITION);
    auto vals = data.find("values");
    if (vals != data.end() && vals->is_object()) {
        for (auto it = vals->begin(); it != vals->end(); ++it) {
            const ordered_json& v = it.value();
            QString text;
            // A scalar becomes its text, an array or object keeps its JSON text, and null becomes
            // an empty string; the key is inserted in every case.
            if (auto scalar = scalar_text(v))
                text = *scalar;
            else if (!v.is_null())
                text = QString::fromUtf8(json_dump(v));
            h.values.insert(QString::fromStdString(it.key()), text);
        }
    }
    h.text = text_of(data, "text");
    return h;
}

// --- LetterSnippet ---

ordered_json LetterSnippet::to_dict() const {
    return ordered_json{{"title", title.toStdString()}, {"text", text.toStdString()}};
}

LetterSnippet LetterSnippet::from_dict(const ordered_json& data) {
    LetterSnippet s;
    s.title = or_default(text_of(data, "title"), DEFAULT_SNIPPET_TITLE);
    s.text = text_of(data, "text");
    return s;
}

// --- LetterBook ---

QString letter_book_path() {
    return QDir(app_data_dir()).filePath(QStringLiteral("letter_book.json"));
}

// An empty path selects the file in the application-data folder.
LetterBook::LetterBook(const QString& path_) : path(path_.isEmpty() ? letter_book_path() : path_) {}

namespace {

// Gives every record after the first of an equal name the name followed by a space and the first free number
// from 2 on ("مخاطب ۲"); free means used by no record of the list, before or after it.
template <typename Record> void make_names_unique(QVector<Record>& records, QString Record::*name) {
    // Every existing name is collected first, so a generated name never equals the name of a later
    // record. For example, A, A, "A ۲" make the second A into "A ۳", and the third record stays "A
    // ۲".
    QSet<QString> taken;
    for (const Record& r : records)
        taken.insert(r.*name);
    // Only the first record of each name is kept unchanged; a generated name is added to both sets
    // so it cannot be produced twice.
    QSet<QString> seen;
    for (Record& r : records) {
        if (!seen.contains(r.*name)) {
            seen.insert(r.*name);
            continue;
        }
        QString candidate;
        // The loop always ends, because taken holds a finite number of names.
        for (int n = 2;; ++n) {
            candidate = r.*name + QLatin1Char(' ') + persianize_digits(QString::number(n));
            if (!taken.contains(candidate))
                break;
        }
        r.*name = candidate;
        taken.insert(candidate);
        seen.insert(candidate);
    }
}

} // namespace

void make_contact_labels_unique(QVector<LetterContact>& contacts) {
    make_names_unique(contacts, &LetterContact::label);
}

// Only the four lists are replaced; load_error and set_aside_path are left alone. Lists that are
// not arrays, and items that are not objects, are skipped rather than repaired. History is not
// trimmed here; to_dict caps it at the next save.
void LetterBook::load_dict(const ordered_json& data) {
    profiles.clear();
    contacts.clear();
    snippets.clear();
    history.clear();
    auto each = [&data](const char* key, auto&& take) {
        auto it = data.find(key);
        if (it == data.end() || !it->is_array())
            return;
        for (const auto& item : *it) {
            if (item.is_object())
                take(item);
        }
    };
    each("profiles", [this](const ordered_json& o) { profiles << LetterProfile::from_dict(o); });
    each("contacts", [this](const ordered_json& o) { contacts << LetterContact::from_dict(o); });
    each("snippets", [this](const ordered_json& o) { snippets << LetterSnippet::from_dict(o); });
    each("history", [this](const ordered_json& o) { history << LetterHistoryItem::from_dict(o); });
    // Records are found by name: two of one name (two unlabelled contacts both repaired to "مخاطب") would
    // make the second unreachable, and anything done to it would happen to the first.
    make_names_unique(profiles, &LetterProfile::name);
    make_contact_labels_unique(contacts);
    make_names_unique(snippets, &LetterSnippet::title);
}

// All state is cleared before reading, so a failed load never leaves records or errors from an
// earlier load.
void LetterBook::load(bool set_aside) {
    profiles.clear();
    contacts.clear();
    snippets.clear();
    history.clear();
    load_error.clear();
    set_aside_path.clear();
    damaged_pending_ = false;

    const StoreRead read = read_store_file(path);
    // A missing file leaves an empty book with no error and nothing pending.
    if (read.missing())
        return;
    QString problem;
    ordered_json data;
    if (!read.ok()) {
        problem = read.problem;
    } else {
        JsonParse parsed = parse_json_bounded(read.bytes);
        // Nesting depth is checked first, then a syntax error with a known byte position, then any
        // other parse failure.
        if (parsed.too_deep) {
            problem = QStringLiteral("ساختار فایل بیش از اندازه تودرتو است");
        } else if (!parsed.ok() && parsed.error_byte > 0) {
            problem = QStringLiteral("متن فایل در بایت %1 خراب است یا JSON معتبر نیست")
                          .arg(persianize_digits(QString::number(parsed.error_byte)));
        } else if (!parsed.ok()) {
            // A number too large for a double (out_of_range) is refused apart from the syntax errors.
            problem = QStringLiteral("متن فایل JSON معتبر نیست");
        } else {
            data = std::move(parsed.value);
        }
    }
    // A file that parses but whose top level is not an object gets its own message; only the parse
    // problems carry a detail.
    if (problem.isEmpty() && !data.is_object()) {
        load_error = QStringLiteral("ساختار فایل دفترچه نامه\u200cها ناشناخته است.");
    } else if (!problem.isEmpty()) {
        load_error = QStringLiteral("فایل دفترچه نامه\u200cها خوانده نشد: %1").arg(problem);
    }
    if (!load_error.isEmpty()) {
        if (!set_aside) {
            damaged_pending_ = true; // a later save still moves it aside first
            return;
        }
        // Keep the damaged file for the user: move it aside now, before anything could overwrite it.
        set_aside_path = set_aside_damaged(path);
        // If the move fails, the file stays marked so that save() retries the move and refuses to
        // write over the file.
        damaged_pending_ = set_aside_path.isEmpty();
        return;
    }
    // Records are read only from a file that loaded without error.
    load_dict(data);
}

ordered_json LetterBook::to_dict() const {
    ordered_json out = ordered_json::object();
    // The version is written, but load_dict does not read it.
    out["version"] = LETTER_BOOK_VERSION;
    ordered_json p = ordered_json::array(), c = ordered_json::array(), s = ordered_json::array(),
                 h = ordered_json::array();
    for (const LetterProfile& item : profiles)
        p.push_back(item.to_dict());
    for (const LetterContact& item : contacts)
        c.push_back(item.to_dict());
    for (const LetterSnippet& item : snippets)
        s.push_back(item.to_dict());
    // History is newest first, so the cap drops the oldest entries.
    for (int i = 0; i < history.size() && i < LETTER_HISTORY_LIMIT; ++i)
        h.push_back(history[i].to_dict());
    out["profiles"] = std::move(p);
    out["contacts"] = std::move(c);
    out["snippets"] = std::move(s);
    out["history"] = std::move(h);
    return out;
}

QByteArray LetterBook::to_json_bytes() const {
    // A line feed is appended after the dumped object.
    return json_dump(to_dict(), 1) + '\n';
}

void LetterBook::save() {
    // A damaged file still at the path is moved aside before anything is written. If the move
    // fails, the throw happens before write_file_atomic, so the damaged file is left untouched.
    if (damaged_pending_) {
        set_aside_path = set_aside_damaged(path);
        if (set_aside_path.isEmpty())
            throw UserError(QStringLiteral("فایل خراب دفترچه نامه\u200cها کنار گذاشته نشد؛ برای اینکه از دست نرود، "
                                           "روی آن ذخیره نمی\u200cشود: %1")
                                .arg(QDir::toNativeSeparators(path)));
        // The flag is cleared only after a successful move, so a failed attempt is retried by the
        // next save.
        damaged_pending_ = false;
    }
    write_file_atomic(path, to_json_bytes());
}

// All three lookups return the first match as a pointer into the vector; any change to that
// vector, or a reload, can invalidate it.
LetterProfile* LetterBook::profile_named(const QString& name) {
    for (LetterProfile& p : profiles) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

LetterContact* LetterBook::contact_labeled(const QString& label) {
    for (LetterContact& c : contacts) {
        if (c.label == label)
            return &c;
    }
    return nullptr;
}

LetterSnippet* LetterBook::snippet_titled(const QString& title) {
    for (LetterSnippet& s : snippets) {
        if (s.title == title)
            return &s;
    }
    return nullptr;
}

void LetterBook::add_history(const LetterHistoryItem& item) {
    // Prepending keeps the list newest first; resizing then drops entries from the old end.
    history.prepend(item);
    if (history.size() > LETTER_HISTORY_LIMIT)
        history.resize(LETTER_HISTORY_LIMIT);
}

void LetterBook::replace_profile(int index, LetterProfile edited) {
    if (index < 0 || index >= profiles.size())
        return;
    // For example, an edited copy made while the counter was 5, stored after numbers were issued
    // up to 8, keeps 8.
    edited.next_number = std::max(edited.next_number, profiles[index].next_number);
    profiles[index] = std::move(edited);
}

// --- Letter text from book records ---

QString letter_number_preview(const LetterProfile* profile, int jalali_year) {
    if (!profile)
        return QString();
    // rightJustified pads but does not cut: 12 gives "0012" and 12345 stays "12345". The year is
    // not padded.
    const QString counter = QString::number(profile->next_number).rightJustified(4, QLatin1Char('0'));
    // The digits of the prefix are converted along with the year and the counter.
    return persianize_digits(profile->number_prefix + QString::number(jalali_year) + QLatin1Char('/') + counter);
}

QString consume_letter_number(LetterProfile& profile, int jalali_year) {
    // The check runs before anything is issued, so LETTER_NUMBER_MAX itself is never handed out
    // and the increment below cannot overflow.
    if (profile.next_number >= LETTER_NUMBER_MAX)
        throw UserError(
            QStringLiteral("شمارنده نامه\u200cهای پروفایل «%1» به بیشترین مقدار رسیده است.").arg(profile.name));
    const QString number = letter_number_preview(&profile, jalali_year);
    // The increment starts from at least 1, so a counter set below 1 still moves forward.
    profile.next_number = std::max<qint64>(profile.next_number, 1) + 1;
    return number;
}

Ymd today_jalali() {
    // currentDate gives the local calendar date, which is then converted.
    const QDate today = QDate::currentDate();
    return gregorian_to_jalali(today.year(), today.month(), today.day());
}

QString jalali_date_text(int year, int month, int day, bool spelled) {
    if (!spelled) {
        // The year is not padded; month and day are padded to two digits, so 1405, 5, 2 gives
        // 1405/05/02 before digit conversion.
        return persianize_digits(QString::number(year) + QLatin1Char('/') +
                                 QString::number(month).rightJustified(2, QLatin1Char('0')) + QLatin1Char('/') +
                                 QString::number(day).rightJustified(2, QLatin1Char('0')));
    }
    // The range is checked before the lookup, and value() also gives an empty string for any index
    // outside the list.
    const QString name = month >= 1 && month <= 12 ? JALALI_MONTH_NAMES.value(month - 1) : QString();
    return persianize_digits(QString::number(day) + QLatin1Char(' ') + name + QLatin1Char(' ') + QString::number(year))
        .trimmed();
}

int letter_month_days(int year, int month) {
    const int days = days_in_month(Calendar::Jalali, year, month);
    // days_in_month returning zero or less, as for a month outside 1 to 12, is treated as a 31-day
    // month.
    return days > 0 ? days : 31;
}

int clamp_letter_day(int year, int month, int day) {
    // For example, day 0 becomes 1, and day 30 of a month that has 29 days that year becomes 29.
    return std::max(1, std::min(day, letter_month_days(year, month)));
}

QStringList letter_address_lines(const LetterContact* contact) {
    QStringList lines;
    if (!contact)
        return lines;
    const QString title = contact->title.trimmed();
    const QString org = contact->org.trimmed();
    const QString name = contact->name.trimmed();
    // Fields are trimmed first, so a field of spaces counts as empty. With both title and org the
    // line names the position at the organisation; with org alone it addresses the management;
    // with neither there is no position line.
    if (!title.isEmpty() && !org.isEmpty())
        lines << QStringLiteral("%1 محترم %2").arg(title, org);
    else if (!org.isEmpty())
        lines << QStringLiteral("مدیریت محترم %1").arg(org);
    else if (!title.isEmpty())
        lines << QStringLiteral("%1 محترم").arg(title);
    if (!name.isEmpty()) {
        // The style is checked again because a contact may be built without from_dict.
        // LETTER_ADDRESS_NO_TITLE prints the bare name; any other style is put before the name.
        const QString style =
            LETTER_ADDRESS_STYLES.contains(contact->style) ? contact->style : LETTER_ADDRESS_STYLES.first();
        lines << (style == LETTER_ADDRESS_NO_TITLE ? name : style + QLatin1Char(' ') + name);
    }
    return lines;
}

const QStringList LETTER_ATTACHMENT_CHOICES = {QStringLiteral("قرارداد"), QStringLiteral("فاکتور"),
                                               QStringLiteral("تصویر مدارک"), QStringLiteral("گزارش"),
                                               QStringLiteral("صورت\u200cجلسه")};

QString letter_attachment_text(const QStringList& checked, int pages) {
    QStringList parts;
    // For example, checked contract and invoice with pages 3 give "قرارداد، فاکتور — ۳ برگ". Zero
    // or negative pages add no page part.
    if (!checked.isEmpty())
        parts << checked.join(QStringLiteral("، "));
    if (pages > 0)
        parts << persianize_digits(QString::number(pages)) + QStringLiteral(" برگ");
    return parts.join(QStringLiteral(" — "));
}

} // namespace tavindo
