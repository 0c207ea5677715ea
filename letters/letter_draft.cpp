/*
 * Stores and restores a single in-progress letter as one JSON file. LetterDraft::to_dict and
 * from_dict map the fields to keys, and from_dict tolerates missing or wrong values by clearing an
 * invalid date, dropping bad attachment entries and clamping the page count. load_letter_draft
 * screens the raw bytes for nesting depth before parsing, and any file it cannot read or recognise
 * as a draft is set aside instead of returned. Saving writes atomically, and removal deletes the
 * file.
 */
#include "letters/letter_draft.h"

#include "common/output_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tavindo {

namespace {

// Nesting deeper than any draft has: such a file is not ours (and would exhaust the parser's stack).
constexpr int MAX_NESTING = 16;

// Counts bracket depth outside JSON strings, skipping escaped characters, and fails at the first
// opener that goes past limit; e.g. "[[1]]" with limit 1 fails at the second "[", while brackets
// inside quotes are ignored.
bool nesting_within(const QByteArray& bytes, int limit) {
    int depth = 0;
    bool in_string = false, escaped = false;
    for (const char c : bytes) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit)
                return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

} // namespace

QString LetterDraft::label() const {
    // A blank typed subject falls back to the template's subject, and a blank one of those falls
    // back to the form title.
    const QString s = subject.trimmed().isEmpty() ? form.subject.trimmed() : subject.trimmed();
    return s.isEmpty() ? form.title : s;
}

ordered_json LetterDraft::to_dict() const {
    ordered_json attachment_names = ordered_json::array();
    for (const QString& name : attachments)
        attachment_names.push_back(name.toStdString());
    // The version is written here, but from_dict does not read it back.
    return ordered_json{{"version", LETTER_DRAFT_VERSION},
                        {"saved_at", saved_at},
                        {"form", form.to_dict()},
                        {"subject", subject.toStdString()},
                        {"year", year},
                        {"month", month},
                        {"day", day},
                        {"spelled_date", spelled_date},
                        {"attachments", attachment_names},
                        {"attachment_pages", attachment_pages},
                        {"manual", manual},
                        {"manual_text", manual_text.toStdString()}};
}

LetterDraft LetterDraft::from_dict(const ordered_json& data) {
    LetterDraft d;
    d.saved_at = json_get<double>(data, "saved_at", 0.0);
    if (data.is_object() && data.contains("form"))
        d.form = LetterHistoryItem::from_dict(data["form"]);
    d.subject = json_qstring(data, "subject");
    d.year = json_get<int>(data, "year", 0);
    d.month = json_get<int>(data, "month", 0);
    d.day = json_get<int>(data, "day", 0);
    // Any part out of range clears all three, so the date is either whole or 0 (today); e.g. month
    // 13 resets the year and the day too.
    if (d.year < 1300 || d.year > 1500 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31)
        d.year = d.month = d.day = 0;
    d.spelled_date = json_get<bool>(data, "spelled_date", true);
    // Entries that are not strings are dropped instead of failing the load.
    if (data.is_object() && data.contains("attachments") && data["attachments"].is_array()) {
        for (const auto& name : data["attachments"])
            if (name.is_string())
                d.attachments << QString::fromStdString(name.get<std::string>());
    }
    // Clamped to 0–999, so 5000 becomes 999 and −3 becomes 0.
    d.attachment_pages = std::clamp(json_get<int>(data, "attachment_pages", 0), 0, 999);
    d.manual = json_get<bool>(data, "manual", false);
    d.manual_text = json_qstring(data, "manual_text");
    return d;
}

QString letter_draft_path(const QString& data_dir) {
    return QDir(data_dir).filePath(QStringLiteral("letter_draft.json"));
}

std::optional<LetterDraft> load_letter_draft(const QString& path) {
    QFile file(path);
    // A file that does not exist is not treated as damaged: absent is returned without setting
    // anything aside.
    if (!QFileInfo::exists(path))
        return std::nullopt;
    ordered_json data;
    bool ok = file.open(QIODevice::ReadOnly);
    if (ok) {
        const QByteArray bytes = file.readAll();
        // The depth screen runs before parsing, so a deeply nested file is rejected without being
        // parsed. Parsing without exceptions yields a discarded value on bad JSON, which then
        // fails the object check.
        ok = file.error() == QFileDevice::NoError && nesting_within(bytes, MAX_NESTING);
        if (ok) {
            data = ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
            ok = data.is_object() && data.contains("form") && data["form"].is_object();
        }
    }
    // Closed before the file is set aside.
    file.close();
    if (!ok) {
        set_aside_damaged(path);
        return std::nullopt;
    }
    return LetterDraft::from_dict(data);
}

void save_letter_draft(const QString& path, const LetterDraft& draft) {
    // Written with indent 1 and a trailing newline.
    write_file_atomic(path, json_dump(draft.to_dict(), 1) + '\n');
}

void remove_letter_draft(const QString& path) {
    // A missing file is not an error; the result of remove is ignored.
    QFile::remove(path);
}

} // namespace tavindo
