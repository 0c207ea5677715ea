#pragma once
// The user's own Finglish words (user_finglish_dict.json in the application-data folder): one JSON object
// whose members are the entries in insertion order. The owner (the Finglish page, the command line) keeps one
// UserFinglishDict for the whole run: the file is read on first use and written after every change.

#include "persian/finglish.h"

#include <QPair>
#include <QString>
#include <QVector>

namespace tavindo {

using FinglishEntries = QVector<QPair<QString, QString>>;

// <app_data_dir>/user_finglish_dict.json
QString user_finglish_dict_path();

// Keys stripped and lowercased, values stripped, entries with an empty side dropped; a repeated key keeps its
// first place and takes the last value.
FinglishEntries normalize_finglish_entries(const FinglishEntries& entries);

// Reading a dictionary file. A missing file is an empty dictionary; a file that exists but is not a readable
// JSON object (a byte-order mark, invalid JSON, nested too deep, another top-level type) is also empty, with
// `damaged` set. A file that could not be read at all (no permission, not a regular file, too large) is damaged
// too, and `read_problem` says why in Persian.
struct FinglishDictRead {
    FinglishEntries entries;
    bool exists = false;
    bool damaged = false;
    QString read_problem;
};
FinglishDictRead read_finglish_dict_file(const QString& path);
// The file's bytes: the object indented by 2 spaces, UTF-8, nothing escaped that need not be.
QByteArray finglish_dict_json(const FinglishEntries& entries);

// What a save did. The in-memory dictionary takes the change in every case.
struct FinglishDictSave {
    bool written = false;
    QString error;          // Persian, when not written
    QString set_aside_path; // where an unreadable file was moved before this save, if it happened now
};

class UserFinglishDict {
public:
    explicit UserFinglishDict(QString path = user_finglish_dict_path());

    const QString& path() const { return path_; }
    // Entries in insertion order; reads the file on the first call.
    const FinglishEntries& load_user_finglish_dict();
    // Lookup table for finglish_to_persian.
    const FinglishMapping& mapping();
    // True when the file existed but could not be read (it is set aside before the first save replaces it).
    bool damaged();

    // Normalises `entries`, makes them the dictionary and writes the file atomically (creating the folder).
    FinglishDictSave save_user_finglish_dict(const FinglishEntries& entries);
    // Sets the entry (a new key goes last, an existing key keeps its place) and saves; nothing happens, and
    // nothing is written, when the normalised key or value is empty.
    FinglishDictSave add_user_finglish_word(const QString& finglish, const QString& persian);
    // Removes the entry and saves; false (nothing written) when the key is not in the dictionary.
    bool delete_user_finglish_word(const QString& finglish, FinglishDictSave* result = nullptr);

private:
    void ensure_loaded();
    void set_entries(const FinglishEntries& entries);

    QString path_;
    bool loaded_ = false;
    bool damaged_ = false;
    FinglishEntries entries_;
    FinglishMapping mapping_;
};

} // namespace tavindo
