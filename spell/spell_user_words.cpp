/*
 * Reads and writes the user's spelling words as a JSON object with a "words" array.
 * read_spell_words_file screens the file before parsing it (existence, size, byte-order mark,
 * nesting depth). It returns the trimmed, de-duplicated words with flags for existence and damage,
 * and spell_words_json writes the reverse. UserSpellWords loads that result on its first query and
 * keeps the list in memory in insertion order. After each add or remove that changes the list, it
 * passes the whole list and the damage flag to save_user_store.
 */
#include "spell/spell_user_words.h"

#include "common/json.h"
#include "common/locations.h"
#include "common/output_files.h"
#include "common/store_save.h"
#include "common/unicode.h"
#include "common/user_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavindo {

QString user_spell_words_path() {
    return QDir(app_data_dir()).filePath(QStringLiteral("user_spell_words.json"));
}

SpellWordsRead read_spell_words_file(const QString& path) {
    SpellWordsRead read;
    const QFileInfo info(path);
    // A dangling symbolic link counts as present, so it reaches the damaged branch below instead
    // of reading as a missing file.
    if (!info.exists() && !info.isSymLink())
        return read;
    read.exists = true;
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        read.damaged = true;
        return read;
    }
    // At most 16 MiB is read; if bytes remain after that, atEnd() is false and the file is marked
    // damaged rather than parsed cut short. A file holding only whitespace is an existing,
    // undamaged, empty list.
    const QByteArray bytes = file.read(16 * 1024 * 1024);
    if (bytes.trimmed().isEmpty())
        return read;
    if (bytes.startsWith("\xEF\xBB\xBF") || !file.atEnd()) {
        read.damaged = true;
        return read;
    }
    // A flat object: a document nested deeper than two levels is not ours (and is never parsed recursively).
    int depth = 0;
    bool in_string = false;
    // Brackets are counted only outside strings, and a backslash skips the next character so that
    // \" does not end a string. {"words":["a"]} peaks at depth 2, while [[["a"]]] reaches 3 at its
    // third bracket and is rejected.
    for (int i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
            continue;
        }
        in_string = c == '"';
        depth += c == '[' || c == '{' ? 1 : c == ']' || c == '}' ? -1 : 0;
        if (depth > 2) {
            read.damaged = true;
            return read;
        }
    }
    // The last argument turns exceptions off, so invalid JSON gives a discarded value, which is
    // tested next.
    const ordered_json doc = ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("words") || !doc["words"].is_array()) {
        read.damaged = true;
        return read;
    }
    for (const auto& item : doc["words"]) {
        if (!item.is_string())
            continue;
        // Entries are trimmed and compared exactly. A blank entry or a repeat of an earlier one is
        // dropped, and the first occurrence keeps its place.
        const QString word = QString::fromStdString(item.get<std::string>()).trimmed();
        if (!word.isEmpty() && !read.words.contains(word))
            read.words << word;
    }
    return read;
}

QByteArray spell_words_json(const QStringList& words) {
    ordered_json list = ordered_json::array();
    for (const QString& word : words)
        list.push_back(word.toStdString());
    return json_dump(ordered_json{{"words", list}}, 2) + '\n';
}

UserSpellWords::UserSpellWords(QString path) : path_(std::move(path)) {}

void UserSpellWords::ensure_loaded() {
    if (loaded_)
        return;
    // Set before reading, so a damaged or missing file is read once per object, not again on every
    // call.
    loaded_ = true;
    const SpellWordsRead read = read_spell_words_file(path_);
    damaged_ = read.damaged;
    words_ = read.words;
}

const QStringList& UserSpellWords::words() {
    ensure_loaded();
    return words_;
}

bool UserSpellWords::damaged() {
    ensure_loaded();
    return damaged_;
}

bool UserSpellWords::contains(const QString& word) {
    ensure_loaded();
    return words_.contains(word.trimmed());
}

SpellWordsSave UserSpellWords::save() {
    // The damage flag from the load goes along, so the store can deal with an unreadable file
    // before its bytes are replaced.
    const StoreSave saved = save_user_store(path_, damaged_, spell_words_json(words_));
    SpellWordsSave result;
    result.written = saved.written;
    result.error = saved.error;
    result.set_aside_path = saved.set_aside_path;
    return result;
}

SpellWordsSave UserSpellWords::add_word(const QString& word) {
    ensure_loaded();
    const QString clean = word.trimmed();
    // An empty or already listed word returns a default result (written false, no error) and saves
    // nothing.
    if (clean.isEmpty() || words_.contains(clean))
        return {};
    words_ << clean;
    return save();
}

bool UserSpellWords::remove_word(const QString& word, SpellWordsSave* result) {
    ensure_loaded();
    // The word is trimmed like the stored entries. When it is absent, *result is left untouched.
    if (!words_.removeOne(word.trimmed()))
        return false;
    const SpellWordsSave saved = save();
    if (result)
        *result = saved;
    return true;
}

} // namespace tavindo
