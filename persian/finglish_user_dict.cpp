/*
 * Stores the user's Finglish words in a JSON file and serves them both as an ordered entry list
 * and as a lookup table. Every public accessor of UserFinglishDict first calls ensure_loaded,
 * which reads the file once through read_finglish_dict_file. set_entries keeps entries_ and
 * mapping_ in step. Each change normalises the entries, replaces them in memory, and hands their
 * JSON with the damaged flag to save_user_store, whose outcome is passed back.
 */
#include "persian/finglish_user_dict.h"

#include "common/json.h"
#include "common/locations.h"
#include "common/output_files.h"
#include "common/store_save.h"
#include "common/store_file.h"
#include "common/unicode.h"
#include "common/user_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavindo {

QString user_finglish_dict_path() {
    return QDir(app_data_dir()).filePath(QStringLiteral("user_finglish_dict.json"));
}

FinglishEntries normalize_finglish_entries(const FinglishEntries& entries) {
    FinglishEntries out;
    QHash<QString, int> at;
    for (const auto& entry : entries) {
        const QString key = entry.first.trimmed().toLower();
        const QString value = entry.second.trimmed();
        if (key.isEmpty() || value.isEmpty())
            continue;
        // at maps each key to its position in out, so a repeated key overwrites that entry's value
        // in place. ("Salam","a") followed by ("salam ","b") gives one entry, ("salam","b").
        auto it = at.constFind(key);
        if (it != at.constEnd()) {
            out[*it].second = value;
        } else {
            at.insert(key, out.size());
            out.append({key, value});
        }
    }
    return out;
}

FinglishDictRead read_finglish_dict_file(const QString& path) {
    FinglishDictRead read;
    const StoreRead file = read_store_file(path);
    if (file.missing())
        return read;
    read.exists = true;
    if (!file.ok()) {
        read.damaged = true;
        read.read_problem = file.problem;
        return read;
    }
    const QByteArray& bytes = file.bytes;
    // A blank file counts as existing but undamaged, with no entries.
    if (bytes.trimmed().isEmpty())
        return read; // an empty file holds nothing to keep
    // A leading UTF-8 byte-order mark makes the file damaged rather than being skipped.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        read.damaged = true;
        return read;
    }
    const ordered_json doc = parse_json_bounded(bytes).value;
    if (doc.is_discarded() || !doc.is_object()) {
        read.damaged = true;
        return read;
    }
    FinglishEntries entries;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        // Non-string values keep their JSON text, so 5 becomes "5". Normalising then drops empty
        // keys and values.
        const QString value =
            it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromUtf8(json_dump(*it));
        entries.append({key, value});
    }
    read.entries = normalize_finglish_entries(entries);
    return read;
}

QByteArray finglish_dict_json(const FinglishEntries& entries) {
    ordered_json doc = ordered_json::object();
    for (const auto& entry : entries)
        doc[entry.first.toStdString()] = entry.second.toStdString();
    return json_dump(doc, 2);
}

UserFinglishDict::UserFinglishDict(QString path) : path_(std::move(path)) {}

void UserFinglishDict::ensure_loaded() {
    if (loaded_)
        return;
    // Set before reading, so the file is read at most once per object, even when it proves
    // damaged.
    loaded_ = true;
    const FinglishDictRead read = read_finglish_dict_file(path_);
    damaged_ = read.damaged;
    set_entries(read.entries);
}

void UserFinglishDict::set_entries(const FinglishEntries& entries) {
    entries_ = entries;
    // entries_ is normalised, so its keys are unique and mapping_ holds one value per entry.
    mapping_.clear();
    for (const auto& entry : entries_)
        mapping_.insert(entry.first, entry.second);
}

const FinglishEntries& UserFinglishDict::load_user_finglish_dict() {
    ensure_loaded();
    return entries_;
}

const FinglishMapping& UserFinglishDict::mapping() {
    ensure_loaded();
    return mapping_;
}

bool UserFinglishDict::damaged() {
    ensure_loaded();
    return damaged_;
}

FinglishDictSave UserFinglishDict::save_user_finglish_dict(const FinglishEntries& entries) {
    ensure_loaded();
    set_entries(normalize_finglish_entries(entries));
    const StoreSave saved = save_user_store(path_, damaged_, finglish_dict_json(entries_));
    FinglishDictSave result;
    result.written = saved.written;
    result.error = saved.error;
    result.set_aside_path = saved.set_aside_path;
    return result;
}

FinglishDictSave UserFinglishDict::add_user_finglish_word(const QString& finglish, const QString& persian) {
    ensure_loaded();
    const QString key = finglish.trimmed().toLower();
    const QString value = persian.trimmed();
    // A default result: not written, and no error text.
    if (key.isEmpty() || value.isEmpty())
        return {};
    FinglishEntries entries = entries_;
    entries.append({key, value}); // normalising keeps an existing key's place and takes this value
    return save_user_finglish_dict(entries);
}

bool UserFinglishDict::delete_user_finglish_word(const QString& finglish, FinglishDictSave* result) {
    ensure_loaded();
    const QString key = finglish.trimmed().toLower();
    FinglishEntries entries = entries_;
    // The key is normalised like stored keys, which are unique, so at most one entry matches.
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].first == key) {
            entries.removeAt(i);
            const FinglishDictSave saved = save_user_finglish_dict(entries);
            if (result)
                *result = saved;
            return true;
        }
    }
    return false;
}

} // namespace tavindo
