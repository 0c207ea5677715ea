#pragma once
// One saved password of the vault, and the text forms of a list of them (the encrypted plaintext and
// the CSV export).

#include "common/json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <string>

namespace tavindo {

// Seconds since the Unix epoch, with microseconds.
double vault_now();

struct VaultEntry {
    QString title;
    QString username;
    QString password;
    QString note;
    double created_at = vault_now();

    // {"title", "username", "password", "note", "created_at"} in this order.
    ordered_json to_dict() const;
    // Missing or wrong-typed text members are empty; a missing, non-numeric or zero created_at is 0.
    static VaultEntry from_dict(const ordered_json& object);

    bool operator==(const VaultEntry& other) const;
    bool operator!=(const VaultEntry& other) const { return !(*this == other); }
};

// Shortest text that reads back to the same double, in the same form as Python's repr(float):
// "1700000000.25", "0.0", "1e-05", "1e+16".
std::string python_float_repr(double value);

// The entries as one JSON array of objects on one line, members in to_dict order, ", " and ": " as
// separators, non-ASCII characters unescaped: byte for byte what Python's json.dumps(..., ensure_ascii=False)
// writes. This is the plaintext of the vault file (also used for JSON output of the command line).
std::string vault_entries_json(const QList<VaultEntry>& entries);

// Parses a JSON array of objects into entries; returns false (and no entries) on any other shape or on
// invalid JSON/UTF-8.
bool parse_vault_entries(const char* data, std::size_t size, QList<VaultEntry>& out);

// The CSV export: UTF-8 with byte-order mark, header title,username,password,note, records ended by CR LF,
// a field quoted (quotes doubled) only when it holds a comma, a quote or a line break.
QByteArray vault_csv_bytes(const QList<VaultEntry>& entries);

// The password as shown while hidden: always VAULT_MASK_DOTS times "●", whatever its length, so that the list
// does not tell how long each password is; nothing for an entry without a password.
constexpr int VAULT_MASK_DOTS = 8;
QString vault_masked_password(const QString& password);

// Overwrites the texts of the entries where no other copy shares them, then empties the list.
void wipe_entries(QList<VaultEntry>& entries);

} // namespace tavindo
