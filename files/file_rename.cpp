/*
 * Plans batch renames from user options and performs them in two journaled phases that can be
 * finished or rolled back after an interruption. plan_rename orders the paths and builds each new
 * name from a date stamp, prefix, stem, number, suffix, case, sanitising and extension, avoiding
 * clashes both inside the plan and with existing files. apply_rename writes a journal, moves each
 * changing file to a temporary name in its own folder, marks phase two, then gives each temporary
 * its new name, while a RunLock beside the journal shows the run is alive.
 * describe_unfinished_renames and recover_rename read a leftover journal, even a damaged one, and
 * finish or roll back its files.
 */
#include "files/file_rename.h"

#include "common/digits.h"
#include "common/locations.h"
#include "common/output_files.h"
#include "common/store_file.h"
#include "common/unicode.h"
#include "common/user_error.h"
#include "persian/calendars.h"
#include "text/text_clean.h"
#include "text/text_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <optional>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace tavindo {

const QStringList RENAME_CASES = {QStringLiteral("بدون تغییر"), QStringLiteral("همه حروف کوچک"),
                                  QStringLiteral("همه حروف بزرگ"), QStringLiteral("حرف اول بزرگ")};
const QStringList RENAME_SORTS = {QStringLiteral("ترتیب انتخاب"), QStringLiteral("نام فایل"),
                                  QStringLiteral("تاریخ ساخت"), QStringLiteral("تاریخ آخرین تغییر"),
                                  QStringLiteral("حجم فایل")};
// The code compares these lists by index, not by text. Date source 0 means no date, 1 and 3 are
// Jalali, 3 and 4 use the file's date, and position 1 means the start. Reordering a list changes
// behaviour.
const QStringList RENAME_DATE_SOURCES = {
    QStringLiteral("بدون تاریخ"), QStringLiteral("تاریخ امروز (شمسی)"), QStringLiteral("تاریخ امروز (میلادی)"),
    QStringLiteral("تاریخ ساخت فایل (شمسی)"), QStringLiteral("تاریخ ساخت فایل (میلادی)")};
const QStringList RENAME_DATE_POSITIONS = {QStringLiteral("انتها"), QStringLiteral("ابتدا")};

ordered_json RenameOptions::to_dict() const {
    return ordered_json{{"base_name", base_name.toStdString()},
                        {"keep_original_name", keep_original_name},
                        {"prefix", prefix.toStdString()},
                        {"suffix", suffix.toStdString()},
                        {"numbering", numbering},
                        {"start_number", start_number},
                        {"step", step},
                        {"digits", digits},
                        {"separator", separator.toStdString()},
                        {"date_source", date_source.toStdString()},
                        {"date_position", date_position.toStdString()},
                        {"case_mode", case_mode.toStdString()},
                        {"sanitize", sanitize},
                        {"space_replacement", space_replacement.toStdString()},
                        {"sort_by", sort_by.toStdString()},
                        {"new_extension", new_extension.toStdString()},
                        {"lowercase_extension", lowercase_extension}};
}

RenameOptions RenameOptions::from_dict(const ordered_json& data) {
    // `d` holds the defaults, so every key that is missing or unreadable keeps its default value.
    const RenameOptions d;
    RenameOptions o;
    // `choice` also replaces a label that is not in its list with the default, so a saved label
    // that is no longer offered never reaches the planner.
    auto choice = [&](const char* key, const QStringList& choices, const QString& fallback) {
        const QString value = json_qstring(data, key, fallback);
        return choices.contains(value) ? value : fallback;
    };
    o.base_name = json_qstring(data, "base_name", d.base_name);
    o.keep_original_name = json_get(data, "keep_original_name", d.keep_original_name);
    o.prefix = json_qstring(data, "prefix", d.prefix);
    o.suffix = json_qstring(data, "suffix", d.suffix);
    o.numbering = json_get(data, "numbering", d.numbering);
    o.start_number = json_get(data, "start_number", d.start_number);
    o.step = json_get(data, "step", d.step);
    o.digits = json_get(data, "digits", d.digits);
    o.separator = json_qstring(data, "separator", d.separator);
    o.date_source = choice("date_source", RENAME_DATE_SOURCES, d.date_source);
    o.date_position = choice("date_position", RENAME_DATE_POSITIONS, d.date_position);
    o.case_mode = choice("case_mode", RENAME_CASES, d.case_mode);
    o.sanitize = json_get(data, "sanitize", d.sanitize);
    o.space_replacement = json_qstring(data, "space_replacement", d.space_replacement);
    o.sort_by = choice("sort_by", RENAME_SORTS, d.sort_by);
    o.new_extension = json_qstring(data, "new_extension", d.new_extension);
    o.lowercase_extension = json_get(data, "lowercase_extension", d.lowercase_extension);
    return o;
}

ordered_json RenameEntry::to_dict() const {
    return ordered_json{{"source", source.toStdString()},
                        {"target", target.toStdString()},
                        {"changes", changes()},
                        {"date_from_modification", date_from_modification}};
}

RenameEntry RenameEntry::from_dict(const ordered_json& data) {
    RenameEntry e;
    e.source = json_qstring(data, "source");
    e.target = json_qstring(data, "target");
    e.date_from_modification = json_get(data, "date_from_modification", false);
    return e;
}

ordered_json RenameResult::to_dict() const {
    ordered_json errors_json = ordered_json::array(), left_json = ordered_json::array();
    for (const QString& e : errors)
        errors_json.push_back(e.toStdString());
    ordered_json placed_json = ordered_json::array();
    for (const QString& p : left_temporaries)
        left_json.push_back(p.toStdString());
    for (const RenameEntry& e : placed)
        placed_json.push_back(ordered_json{{"source", e.source.toStdString()}, {"target", e.target.toStdString()}});
    return ordered_json{
        {"renamed", renamed}, {"errors", errors_json}, {"left_temporaries", left_json}, {"placed", placed_json}};
}

namespace {

bool has_unsafe_char(const QString& text) {
    for (QChar c : text) {
        // Slashes, backslashes, C0 controls and DEL are refused in every typed field, so no part
        // can add a folder level or a control character to a name.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    }
    return false;
}

// Python's split of a name into stem and suffix: the suffix starts at the last dot, unless that dot is the
// first or the last character.
void split_name(const QString& name, QString* stem, QString* extension) {
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // For example, "a.tar.gz" gives "a.tar" and ".gz", while ".bashrc" and "notes." keep the whole
    // name as the stem with no extension.
    if (dot > 0 && dot < name.size() - 1) {
        *stem = name.left(dot);
        *extension = name.mid(dot);
    } else {
        *stem = name;
        extension->clear();
    }
}

bool lexists(const QString& path) {
    // This is also true for a dangling link, so a broken link still counts as holding its name.
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

QString folder_of(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absolutePath());
}

bool usable_single_name(const QString& name) {
    // Accepts only something that can be one entry in a folder: not empty, not "." or "..", and
    // with no slash or NUL.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace

void _check_rename_options(const RenameOptions& o) {
    const std::pair<const QString*, QString> typed[] = {
        {&o.base_name, QStringLiteral("نام پایه")},
        {&o.prefix, QStringLiteral("پیشوند")},
        {&o.suffix, QStringLiteral("پسوند")},
        {&o.separator, QStringLiteral("جداکننده")},
        {&o.space_replacement, QStringLiteral("جایگزین فاصله")},
    };
    for (const auto& field : typed) {
        if (has_unsafe_char(*field.first))
            throw UserError(
                QStringLiteral("«%1» نمی\u200cتواند «/»، «\\» یا نویسهٔ کنترلی داشته باشد.").arg(field.second));
    }
    // An empty new extension means each file keeps its own extension, so there is nothing to
    // check.
    if (o.new_extension.isEmpty())
        return;
    const QString bare = o.new_extension.startsWith(QLatin1Char('.')) ? o.new_extension.mid(1) : o.new_extension;
    const QVector<uint> points = bare.toUcs4();
    // After an optional leading dot, the extension must have 1 to RENAME_EXTENSION_MAX code
    // points, each a letter, digit, underscore or hyphen. For example, ".tar.gz" fails on its
    // inner dot.
    bool ok = !points.isEmpty() && points.size() <= RENAME_EXTENSION_MAX;
    for (uint c : points)
        ok = ok && (QChar::isLetter(c) || QChar::isDigit(c) || c == '_' || c == '-');
    if (!ok)
        throw UserError(persianize_digits(
            QStringLiteral("پسوند جدید باید ۱ تا %1 حرف، رقم، «_» یا «-» باشد.").arg(RENAME_EXTENSION_MAX)));
}

QDateTime _creation_time(const QString& path, bool* from_modification) {
    const QFileInfo info(path);
    if (from_modification)
        *from_modification = false;
    // A missing file gives an invalid time, which callers treat as having no time.
    if (!info.exists())
        return QDateTime();
    const QDateTime birth = info.birthTime();
    // The birth time is used where the file system provides it. Otherwise the modification time is
    // used and `from_modification` is set, so the plan can say so.
    if (birth.isValid())
        return birth;
    if (from_modification)
        *from_modification = true;
    return info.lastModified();
}

QString _date_stamp(const QString& source, const QString& path, const QDate& today, bool* from_modification) {
    if (from_modification)
        *from_modification = false;
    const int index = RENAME_DATE_SOURCES.indexOf(source);
    // Index 0 (no date) and an unknown label (-1) both give no stamp.
    if (index <= 0)
        return QString();
    QDate date = today;
    // Indexes 3 and 4 use the file's creation date, read in local time, and keep today's date when
    // no valid time can be read.
    if (index >= 3) {
        const QDateTime created = _creation_time(path, from_modification);
        if (created.isValid())
            date = created.toLocalTime().date();
    }
    Ymd ymd{date.year(), date.month(), date.day()};
    // Indexes 1 and 3 are converted to the Jalali calendar. For example, 2024-03-20 becomes
    // 1403-01-01.
    if (index == 1 || index == 3)
        ymd = gregorian_to_jalali(ymd.year, ymd.month, ymd.day);
    // The year is zero-padded to 4 digits and the month and day to 2, giving for example
    // "1403-01-01".
    return QStringLiteral("%1-%2-%3")
        .arg(ymd.year, 4, 10, QLatin1Char('0'))
        .arg(ymd.month, 2, 10, QLatin1Char('0'))
        .arg(ymd.day, 2, 10, QLatin1Char('0'));
}

QString _apply_case(const QString& name, const QString& mode) {
    const int index = RENAME_CASES.indexOf(mode);
    if (index == 1)
        return name.toLower();
    if (index == 2)
        return name.toUpper();
    if (index != 3)
        return name;
    // Title case works on code points. A letter that follows a non-letter is title-cased and every
    // other letter is lowered. For example, "my_FILE 2x" becomes "My_File 2X".
    QVector<uint> points = name.toUcs4();
    bool after_letter = false;
    for (uint& c : points) {
        const bool letter = QChar::isLetter(c);
        if (letter)
            c = after_letter ? QChar::toLower(c) : QChar::toTitleCase(c);
        after_letter = letter;
    }
    return QString::fromUcs4(points.constData(), points.size());
}

RenamePlan plan_rename(const QStringList& paths, const RenameOptions& options, const QDate& today) {
    _check_rename_options(options);
    // The sort keys are filled only for the chosen sort. from_modification records that a creation
    // time was taken from the modification time.
    struct Item {
        QString path;
        qint64 number_key = 0;
        QString name_key;
        bool from_modification = false;
    };
    std::vector<Item> items;
    QSet<QString> seen;
    // An unknown sort label falls back to 0, which keeps the order given.
    const int sort = std::max(0, RENAME_SORTS.indexOf(options.sort_by));
    for (const QString& given : paths) {
        const QString path = QDir::cleanPath(QFileInfo(given).absoluteFilePath());
        // Paths that are equal after cleaning are dropped, keeping the first. `seen` is used again
        // later to tell the plan's own files from other files.
        if (seen.contains(path))
            continue;
        seen.insert(path);
        Item item;
        item.path = path;
        const QFileInfo info(path);
        if (sort == 1) {
            item.name_key = info.fileName().toLower();
        } else if (sort == 2) {
            const QDateTime t = _creation_time(path, &item.from_modification);
            // Files with no readable time or size sort first, with key 0.
            item.number_key = t.isValid() ? t.toMSecsSinceEpoch() : 0;
        } else if (sort == 3) {
            item.number_key = info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
        } else if (sort == 4) {
            item.number_key = info.exists() ? info.size() : 0;
        }
        items.push_back(item);
    }
    // stable_sort keeps the given order among equal keys, so files with the same size or time stay
    // as selected.
    if (sort == 1)
        std::stable_sort(items.begin(), items.end(),
                         [](const Item& a, const Item& b) { return a.name_key < b.name_key; });
    else if (sort > 1)
        std::stable_sort(items.begin(), items.end(),
                         [](const Item& a, const Item& b) { return a.number_key < b.number_key; });

    // Any position other than index 1, including an unknown label, puts the date at the end.
    const bool at_start = options.date_position == RENAME_DATE_POSITIONS.value(1);
    // A step or digit count below 1 is raised to 1, so numbers always increase and have at least
    // one digit.
    const qint64 step = std::max(1, options.step);
    const int digits = std::max(1, options.digits);
    QString new_extension;
    if (!options.new_extension.isEmpty())
        new_extension = options.new_extension.startsWith(QLatin1Char('.')) ? options.new_extension
                                                                           : QLatin1Char('.') + options.new_extension;
    qint64 counter = options.start_number;
    QSet<QString> given_targets; // lowercased
    RenamePlan plan;
    for (const Item& item : items) {
        const QFileInfo info(item.path);
        QString own_stem, own_extension;
        split_name(info.fileName(), &own_stem, &own_extension);
        RenameEntry entry{item.path, QString(), item.from_modification};
        bool stamp_from_modification = false;
        const QString stamp = _date_stamp(options.date_source, item.path, today, &stamp_from_modification);
        entry.date_from_modification = entry.date_from_modification || stamp_from_modification;

        QString stem = options.keep_original_name || options.base_name.isEmpty() ? own_stem : options.base_name;
        QString number;
        if (options.numbering) {
            // The magnitude is padded to `digits`, and a negative counter gets its minus sign in
            // front of the padding. For example, -7 with 3 digits becomes "-007".
            number = QString::number(std::llabs(counter)).rightJustified(digits, QLatin1Char('0'));
            if (counter < 0)
                number.prepend(QLatin1Char('-'));
        }
        // Empty parts are dropped, so no separator is doubled. For example, prefix "img", stem
        // "trip", number "001" and separator "_" give "img_trip_001".
        auto joined = [&] {
            QStringList parts;
            for (const QString& part : {at_start ? stamp : QString(), options.prefix, stem, number, options.suffix,
                                        at_start ? QString() : stamp}) {
                if (!part.isEmpty())
                    parts << part;
            }
            return parts.join(options.separator);
        };
        QString name = joined();
        // A name over the length bound is shortened in its stem, so the number, prefix, suffix and date that
        // tell the files apart survive.
        const auto too_long = [&] {
            return name.toUtf8().size() > FILENAME_MAX_BYTES || code_point_count(name) > FILENAME_MAX_CHARS;
        };
        // One code point at a time is taken off the end of the stem, with whitespace trimmed,
        // until the name fits or the stem is empty. If the name is still too long once the stem is
        // gone, the loop ends there.
        while (too_long() && !stem.isEmpty()) {
            stem = strip_whitespace(left_code_points(stem, code_point_count(stem) - 1));
            name = joined();
        }
        // Space replacement, case and sanitising apply to the joined name only, never to the
        // extension.
        if (!options.space_replacement.isEmpty())
            name.replace(QLatin1Char(' '), options.space_replacement);
        name = _apply_case(name, options.case_mode);
        if (options.sanitize)
            name = sanitize_filename(name);
        QString extension = new_extension.isEmpty() ? own_extension : new_extension;
        if (options.lowercase_extension)
            extension = extension.toLower();

        const QString folder = info.absolutePath();
        QString candidate_name = name + extension;
        // When two files of the plan want the same name in one folder, the later one gets "_2",
        // then "_3", and so on. The comparison is lowercased, so "A.txt" and "a.txt" clash too.
        for (int n = 2; given_targets.contains((folder + QLatin1Char('/') + candidate_name).toLower()); ++n)
            candidate_name = name + QStringLiteral("_%1").arg(n) + extension;
        // The whole plan fails with a UserError rather than hold a name that cannot be one folder
        // entry.
        if (!usable_single_name(candidate_name))
            throw UserError(QStringLiteral("نام تازهٔ «%1» برای فایل «%2» یک نام فایل درست نیست.")
                                .arg(quote_input(candidate_name), quote_input(info.fileName())));
        entry.target = folder + QLatin1Char('/') + candidate_name;
        // A file outside the plan holds the name: the run will give the next free "name (n)" (get_unique_path),
        // and the plan says so.
        auto held = [&](const QString& path) {
            // A name is held by an existing entry that is not one of the plan's files, or by a
            // target already given. An existing file of the plan does not hold its name, because
            // it is expected to move away.
            return (lexists(path) && !seen.contains(path)) || given_targets.contains(path.toLower());
        };
        if (held(entry.target)) {
            const QString wanted = entry.target;
            given_targets.insert(wanted.toLower()); // a later file of the plan wanting it takes "_2"
            // numbered_path is tried with n = 1, 2, … from the wanted path until it gives a name
            // that nothing holds.
            for (int n = 1; held(entry.target); ++n)
                entry.target = numbered_path(wanted, n);
        }
        given_targets.insert(entry.target.toLower());
        plan.push_back(entry);
        // The counter advances for every file, including files whose name does not change.
        counter += step;
    }
    return plan;
}

QString _temporary_name(const QString& path, const QString& token, int n) {
    // Temporaries sit in the source's folder, so both renames stay within one folder. File n of
    // token T is named marker + T + "." + n.
    return QFileInfo(path).absolutePath() + QLatin1Char('/') + QLatin1String(RENAME_TEMP_MARKER) + token +
           QLatin1Char('.') + QString::number(n);
}

bool is_rename_token(const QString& token) {
    // Exactly eight lowercase hex digits, as apply_rename makes them. The check runs before a
    // token is put into a path.
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{8}$"));
    return pattern.match(token).hasMatch();
}

QString rename_journal_folder() {
    return QDir(app_data_dir()).filePath(QStringLiteral("rename-journals"));
}

QString rename_journal_path(const QString& folder, const QString& token) {
    return QDir(folder).filePath(QStringLiteral("rename-") + token + QStringLiteral(".json"));
}

QStringList unfinished_rename_runs(const QString& journal_folder) {
    const QDir folder(journal_folder.isEmpty() ? rename_journal_folder() : journal_folder);
    QStringList tokens;
    // Journals are listed oldest first (sorted by time, then reversed). Names whose part after
    // "rename-" is not a valid token are ignored.
    for (const QFileInfo& journal : folder.entryInfoList({QStringLiteral("rename-*.json")}, QDir::Files | QDir::Hidden,
                                                         QDir::Time | QDir::Reversed)) {
        const QString token = journal.completeBaseName().mid(int(qstrlen("rename-")));
        if (is_rename_token(token))
            tokens << token;
    }
    return tokens;
}

namespace {

const char JOURNAL_PHASE_ONE[] = "phase-one";
const char JOURNAL_PHASE_TWO[] = "phase-two";

struct Moving {
    RenameEntry entry;
    QString temporary;
};

// Held by a run for as long as it works on its files (the system drops it when the process ends, even by
// kill -9), so a recovery never works against a run that is still going.
class RunLock {
public:
    // The lock is a separate file beside the journal, so the journal can be rewritten whole while
    // it is held.
    explicit RunLock(const QString& journal) : path_(journal + QStringLiteral(".lock")) {
#ifdef Q_OS_UNIX
        fd_ = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
#endif
    }
    ~RunLock() {
#ifdef Q_OS_UNIX
        if (fd_ >= 0) {
            // Only the holder removes the lock file, so a failed take never deletes a file that
            // another run has locked.
            if (held_)
                ::unlink(QFile::encodeName(path_).constData());
            ::close(fd_);
        }
#endif
    }
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;
    // Takes the lock without waiting; false when another process holds it.
    bool take() {
#ifdef Q_OS_UNIX
        // When the lock file could not be opened, the lock counts as taken. LOCK_NB makes a lock
        // held elsewhere fail at once instead of waiting.
        held_ = fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
#else
        held_ = true;
#endif
        return held_;
    }

private:
    QString path_;
    int fd_ = -1;
    bool held_ = false;
};

void write_journal(const QString& path, const QString& token, const char* state, const std::vector<Moving>& moving) {
    ordered_json entries = ordered_json::array();
    for (const Moving& m : moving)
        entries.push_back(ordered_json{{"source", m.entry.source.toStdString()},
                                       {"temporary", m.temporary.toStdString()},
                                       {"target", m.entry.target.toStdString()}});
    WriteOptions options;
    options.owner_only = true;
    // The whole journal, with token, state and entries, is rewritten on each call through
    // write_file_atomic with owner-only access.
    write_file_atomic(
        path, json_dump(ordered_json{{"token", token.toStdString()}, {"state", state}, {"entries", entries}}, 1),
        options);
}

[[noreturn]] void journal_not_written(const QString& reason) {
    throw UserError(QStringLiteral("دفترچهٔ تغییر نام نوشته نشد و به هیچ فایلی دست زده نشد: ") + reason);
}

// Gives the temporary file its new name (or the next free "name (n)" when the name is taken meanwhile),
// else takes it back to its old name, else leaves it, reporting each failure in `result`.
void place(const Moving& m, RenameResult& result) {
    const QString& target = m.entry.target;
    const QString new_name = QFileInfo(target).fileName();
    QString error, used = target;
    // The first attempt is made without replacing anything at the planned target.
    bool placed = rename_no_replace(m.temporary, target, &error);
    // The name was taken after the plan was made: the next free "name (n)" instead.
    for (int attempt = 0; !placed && attempt < 16 && lexists(target) && lexists(m.temporary); ++attempt) {
        used = get_unique_path(target);
        // A free name that would fall outside the target's folder is not used.
        if (folder_of(used) != folder_of(target))
            break;
        placed = rename_no_replace(m.temporary, used, &error);
    }
    if (placed) {
        ++result.renamed;
        result.placed.push_back(RenameEntry{m.entry.source, used, m.entry.date_from_modification});
    } else if (rename_no_replace(m.temporary, m.entry.source)) {
        result.errors << new_name + QStringLiteral(": ") + error;
    } else {
        result.left_temporaries << m.temporary;
        result.errors << new_name + QStringLiteral(": ") + error +
                             QStringLiteral("؛ فایل با نام موقت %1 مانده است")
                                 .arg(QStringLiteral("«") + ltr_isolate(m.temporary) + QStringLiteral("»"));
    }
}

// What a journal still tells: its entries (only ours, each inside one folder) and whether phase one ended.
struct JournalRead {
    bool found = false;  // the journal exists and could be read
    bool intact = false; // it parsed whole, with this token
    bool finish = false; // phase one had ended
    std::vector<Moving> entries;
};

// Takes an entry when it names our own temporary of this run and stays inside one folder.
void take_entry(const QString& token, const QString& source, const QString& temporary, const QString& target,
                std::vector<Moving>& out) {
    // The marker followed by this run's token and a dot. Entries naming any other file are
    // dropped, so a journal can only rename this run's own temporaries.
    const QString marker = QLatin1String(RENAME_TEMP_MARKER) + token + QLatin1Char('.');
    Moving m;
    m.entry.source = QDir::cleanPath(source);
    m.entry.target = QDir::cleanPath(target);
    m.temporary = QDir::cleanPath(temporary);
    const QString folder_path = folder_of(m.temporary);
    // All three paths must share one folder, and the source and target must each be a single
    // usable name. Anything else is skipped.
    if (!QFileInfo(m.temporary).fileName().startsWith(marker) || folder_of(m.entry.source) != folder_path ||
        folder_of(m.entry.target) != folder_path || !usable_single_name(QFileInfo(m.entry.source).fileName()) ||
        !usable_single_name(QFileInfo(m.entry.target).fileName()))
        return;
    out.push_back(m);
}

// A JSON string's value, from its text with the quotes.
QString json_string_text(const QString& quoted) {
    const QByteArray bytes = quoted.toUtf8();
    // Parsing the quoted text as JSON undoes its escapes. A capture that is not valid JSON gives
    // an empty path, which take_entry then refuses.
    const ordered_json value = parse_json_or_discarded(bytes);
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

JournalRead read_journal(const QString& journal, const QString& token) {
    JournalRead read;
    const StoreRead file = read_store_file(journal);
    // A journal that is missing or cannot be read gives found = false and nothing else.
    if (!file.ok())
        return read;
    read.found = true;
    const ordered_json data = parse_json_or_discarded(file.bytes);
    // The stored token must match the one asked for. Otherwise the text is treated as damaged and
    // searched entry by entry.
    if (data.is_object() && json_qstring(data, "token") == token && data.contains("entries") &&
        data["entries"].is_array()) {
        read.intact = true;
        // `finish` is true only for the phase-two state. Any other state means a roll-back.
        read.finish = json_qstring(data, "state") == QLatin1String(JOURNAL_PHASE_TWO);
        for (const ordered_json& item : data["entries"])
            take_entry(token, json_qstring(item, "source"), json_qstring(item, "temporary"),
                       json_qstring(item, "target"), read.entries);
        return read;
    }
    // Damaged (cut short, bytes changed): every entry whose three names are still whole.
    const QString text = QString::fromUtf8(file.bytes.constData(), file.bytes.size());
    // A JSON string made of characters other than quotes, backslashes or controls, or of escape
    // pairs. The entry pattern expects the keys in the order write_journal writes them, so only
    // complete entries match.
    static const QString string = QStringLiteral(R"("(?:[^"\\\x00-\x1f]|\\.)*")");
    static const QRegularExpression entry(QStringLiteral(R"(\{\s*"source"\s*:\s*(%1)\s*,\s*"temporary"\s*:\s*(%1)\s*,)"
                                                         R"(\s*"target"\s*:\s*(%1)\s*\})")
                                              .arg(string));
    for (auto it = entry.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        take_entry(token, json_string_text(match.captured(1)), json_string_text(match.captured(2)),
                   json_string_text(match.captured(3)), read.entries);
    }
    return read;
}

// Files of the run under a temporary name in the folders of its known entries that no entry names.
QStringList stray_temporaries(const QString& token, const std::vector<Moving>& entries) {
    QSet<QString> folders, known;
    for (const Moving& m : entries) {
        folders.insert(folder_of(m.temporary));
        known.insert(m.temporary);
    }
    QStringList stray;
    // Only folders named by surviving entries are searched, for files that carry this run's marker
    // and token.
    for (const QString& folder : folders) {
        const QFileInfoList found =
            QDir(folder).entryInfoList({QLatin1String(RENAME_TEMP_MARKER) + token + QStringLiteral(".*")},
                                       QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo& info : found) {
            const QString path = QDir::cleanPath(info.absoluteFilePath());
            if (!known.contains(path))
                stray << path;
        }
    }
    return stray;
}

} // namespace

std::vector<UnfinishedRename> describe_unfinished_renames(const QString& journal_folder) {
    const QString folder = journal_folder.isEmpty() ? rename_journal_folder() : journal_folder;
    std::vector<UnfinishedRename> runs;
    for (const QString& token : unfinished_rename_runs(folder)) {
        const JournalRead read = read_journal(rename_journal_path(folder, token), token);
        UnfinishedRename run;
        run.token = token;
        run.journal_damaged = !read.intact;
        // A damaged journal is always rolled back, even if its state said phase two.
        run.finishes = read.intact && read.finish;
        for (const Moving& m : read.entries) {
            // Only entries whose temporary still exists are listed. Each is restored to its new
            // name when the run finishes, and to its old name otherwise.
            if (lexists(m.temporary))
                run.restores.push_back(RenameEntry{m.temporary, run.finishes ? m.entry.target : m.entry.source});
        }
        run.unknown = stray_temporaries(token, read.entries);
        runs.push_back(run);
    }
    return runs;
}

ordered_json UnfinishedRename::to_dict() const {
    ordered_json files = ordered_json::array();
    for (const RenameEntry& e : restores)
        files.push_back(ordered_json{{"temporary", e.source.toStdString()}, {"restores_to", e.target.toStdString()}});
    ordered_json unknown_files = ordered_json::array();
    for (const QString& path : unknown)
        unknown_files.push_back(path.toStdString());
    return ordered_json{{"token", token.toStdString()},
                        {"journal_damaged", journal_damaged},
                        {"action", finishes ? "finish" : "roll-back"},
                        {"files", files},
                        {"unknown", unknown_files}};
}

RenameResult apply_rename(const RenamePlan& plan, const RenameHooks& hooks) {
    RenameResult result;
    // A random 32-bit value in hex, padded to 8 digits, so it always passes is_rename_token.
    result.token = QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, QLatin1Char('0'));
    std::vector<Moving> changing;
    for (const RenameEntry& e : plan) {
        // Entries that keep their name are never touched. Temporaries are numbered 1, 2, … in plan
        // order, so each is distinct within the run.
        if (e.changes())
            changing.push_back({e, _temporary_name(e.source, result.token, int(changing.size()) + 1)});
    }
    // Each changing file counts twice in progress, once per phase. For example, 3 files report 1
    // to 6.
    const int total = 2 * int(changing.size());
    int done = 0;
    auto step = [&](const QString& name) {
        ++done;
        if (hooks.progress)
            hooks.progress(done, total, name);
    };
    // When nothing changes, no journal or lock is made.
    if (changing.empty())
        return result;

    // The journal comes first: a run cut off anywhere after this line can be ended by recover_rename.
    const QString journal_folder = hooks.journal_folder.isEmpty() ? rename_journal_folder() : hooks.journal_folder;
    if (!make_folder(journal_folder, true))
        journal_not_written(QStringLiteral("پوشهٔ «%1» ساخته نشد").arg(ltr_isolate(journal_folder)));
    const QString journal = rename_journal_path(journal_folder, result.token);
    RunLock lock(journal);
    lock.take(); // a fresh token: nobody else holds it
    try {
        // If the journal cannot be written, the run stops before any file is renamed.
        write_journal(journal, result.token, JOURNAL_PHASE_ONE, changing);
    } catch (const UserError& e) {
        journal_not_written(e.message());
    }
    if (hooks.before_phase_one)
        hooks.before_phase_one(result.token);

    std::vector<Moving> moving;
    for (const Moving& m : changing) {
        const RenameEntry& e = m.entry;
        const QString name = QFileInfo(e.source).fileName();
        QString error;
        // A new name never leaves the file's folder.
        if (folder_of(e.target) != folder_of(e.source) || !usable_single_name(QFileInfo(e.target).fileName()))
            error = QStringLiteral("نام تازه بیرون از پوشهٔ فایل است");
        else if (rename_no_replace(e.source, m.temporary, &error))
            moving.push_back(m);
        if (!error.isEmpty())
            result.errors << name + QStringLiteral(": ") + error;
        step(name);
    }
    // From here on, a cut-off run is finished rather than rolled back. Should the mark fail, a recovery
    // rolls the run back, which loses nothing either.
    try {
        write_journal(journal, result.token, JOURNAL_PHASE_TWO, moving);
    } catch (const UserError&) {
    }
    if (hooks.between_phases)
        hooks.between_phases();

    // Phase two names each temporary. The journal is removed at the end only if no temporary is
    // left, so a recovery can still find the rest.
    for (const Moving& m : moving) {
        Q_ASSERT(folder_of(m.entry.target) == folder_of(m.temporary));
        place(m, result);
        step(QFileInfo(m.entry.target).fileName());
    }
    if (result.left_temporaries.isEmpty())
        QFile::remove(journal);
    return result;
}

RenameResult recover_rename(const QString& token, const QString& journal_folder) {
    if (!is_rename_token(token))
        throw UserError(QStringLiteral("نشان تغییر نام «%1» درست نیست؛ نشان هشت رقم و حرف a تا f است.")
                            .arg(ltr_isolate(quote_input(token))));
    const QString folder = journal_folder.isEmpty() ? rename_journal_folder() : journal_folder;
    const QString journal = rename_journal_path(folder, token);
    std::optional<RunLock> lock;
    // The lock is taken only when the journal exists. With no journal there is no run to guard,
    // and the read below reports it as missing.
    if (QFileInfo::exists(journal))
        lock.emplace(journal);
    // take fails while the run's own process still holds the lock, and nothing is touched.
    if (lock && !lock->take())
        throw UserError(QStringLiteral("تغییر نام با نشان %1 هنوز در جریان است؛ پس از پایان یا بسته شدن آن دوباره "
                                       "امتحان کنید. به هیچ فایلی دست زده نشد.")
                            .arg(ltr_isolate(token)));
    const JournalRead read = read_journal(journal, token);
    if (!read.found)
        throw UserError(QStringLiteral("دفترچهٔ تغییر نامی با نشان %1 پیدا نشد (شاید آن اجرا کامل شده است).")
                            .arg(ltr_isolate(token)));
    if (!read.intact && read.entries.empty())
        throw UserError(QStringLiteral("دفترچهٔ تغییر نام %1 خراب است و نام هیچ فایلی در آن نمانده؛ به هیچ فایلی "
                                       "دست زده نشد.")
                            .arg(QStringLiteral("«") + ltr_isolate(journal) + QStringLiteral("»")));
    // A damaged journal: its intact entries still say where each file came from, so their files go back to
    // their old names (a roll-back loses nothing); files of the run whose entries are lost are reported.
    const bool finish = read.intact && read.finish;

    RenameResult result;
    result.token = token;
    for (const Moving& m : read.entries) {
        if (!lexists(m.temporary))
            continue; // never moved, or already placed
        if (finish) {
            place(m, result);
        } else {
            QString error;
            // The roll-back renames the temporary to its source name without replacing. If the old
            // name is taken, the temporary stays and is reported.
            if (!rename_no_replace(m.temporary, m.entry.source, &error)) {
                result.left_temporaries << m.temporary;
                result.errors << QFileInfo(m.entry.source).fileName() + QStringLiteral(": ") + error +
                                     QStringLiteral("؛ فایل با نام موقت %1 مانده است")
                                         .arg(QStringLiteral("«") + ltr_isolate(m.temporary) + QStringLiteral("»"));
            }
        }
    }
    // Strays are only reported, never renamed, because their old names are unknown. They also keep
    // the journal from being removed.
    for (const QString& stray : stray_temporaries(token, read.entries)) {
        result.left_temporaries << stray;
        result.errors << QFileInfo(stray).fileName() +
                             QStringLiteral(": نام قبلی این فایل در دفترچهٔ خراب نمانده است؛ با همین نام موقت مانده "
                                            "است و می‌توانید خودتان نامش را عوض کنید");
    }
    // The journal is removed only when no temporary is left, so a partial recovery can be run
    // again.
    if (result.left_temporaries.isEmpty())
        QFile::remove(journal);
    return result;
}

} // namespace tavindo
