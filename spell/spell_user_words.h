#pragma once
// The user's own spelling words (user_spell_words.json in the application-data folder):
//   {"words": ["واژه", ...]}
// in the order they were added. The owner keeps one UserSpellWords for the run: the file is read on first
// use and written after every change through the common write rules; a file that cannot be read is set
// aside before the first save replaces it.

#include <QString>
#include <QStringList>

namespace tavindo {

// <app_data_dir>/user_spell_words.json
QString user_spell_words_path();

struct SpellWordsRead {
    QStringList words;
    bool exists = false;
    bool damaged = false;
};
// A missing or empty file is an empty list; a file that is not a JSON object with a "words" list (a byte-order
// mark, invalid JSON, another type) is empty with `damaged` set. Entries that are not text are skipped.
SpellWordsRead read_spell_words_file(const QString& path);
QByteArray spell_words_json(const QStringList& words);

struct SpellWordsSave {
    bool written = false;
    QString error;          // Persian, when not written
    QString set_aside_path; // where an unreadable file was moved before this save, if it happened now
};

class UserSpellWords {
public:
    explicit UserSpellWords(QString path = user_spell_words_path());

    const QString& path() const { return path_; }
    const QStringList& words();
    bool damaged();
    bool contains(const QString& word);
    // Adds the trimmed word (nothing for an empty or known one) and saves. The list in memory keeps the word
    // even when the file could not be written.
    SpellWordsSave add_word(const QString& word);
    // Removes the word and saves; false (nothing written) when it is not in the list.
    bool remove_word(const QString& word, SpellWordsSave* result = nullptr);

private:
    void ensure_loaded();
    SpellWordsSave save();

    QString path_;
    bool loaded_ = false;
    bool damaged_ = false;
    QStringList words_;
};

} // namespace tavindo
