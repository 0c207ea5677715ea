#pragma once
// Reading the program's stores (letter book, presets, Finglish dictionary, settings, vault, rename journals)
// and any JSON a user or another program can write, with bounds a hostile file cannot get past:
// - a store is opened without waiting (a FIFO or a device at its name never blocks the program) and read only
//   when it is a regular file;
// - at most STORE_MAX_BYTES are read (a bigger file is no real store: it is damaged, and never fills memory);
// - JSON is parsed only when it nests at most JSON_MAX_DEPTH levels (the parser recurses once per level: a
//   file nested a hundred thousand levels deep would overflow the stack).

#include "common/json.h"

#include <QByteArray>
#include <QString>
#include <cstddef>

namespace tavindo {

// Larger than any real store by far; a bigger file is treated as damaged.
inline constexpr qint64 STORE_MAX_BYTES = qint64(32) * 1024 * 1024;
// Deeper than any document of ours by far, and far below the depth at which the parser's recursion is a danger.
inline constexpr int JSON_MAX_DEPTH = 200;

enum class StoreReadStatus {
    Missing,    // nothing at the name (a dangling link included)
    Ok,         // `bytes` holds the whole file
    NotRegular, // a folder, FIFO, device or socket: never read, never waited on
    TooLarge,   // larger than the limit: not read
    Unreadable, // the system refused to open or read it (`problem` names the reason)
};

struct StoreRead {
    StoreReadStatus status = StoreReadStatus::Missing;
    QByteArray bytes;
    QString problem; // Persian, for a status other than Missing and Ok (without the file's name)

    bool ok() const { return status == StoreReadStatus::Ok; }
    bool missing() const { return status == StoreReadStatus::Missing; }
};

// Reads the store at `path` (following links) as described above. Never throws, never blocks on a FIFO.
StoreRead read_store_file(const QString& path, qint64 limit = STORE_MAX_BYTES);

// The deepest nesting of arrays and objects in a JSON text (brackets inside strings do not count). Stops
// counting once past `stop_after`, returning a value above it.
int json_nesting_depth(const char* begin, const char* end, int stop_after = JSON_MAX_DEPTH);

struct JsonParse {
    ordered_json value;    // discarded (value.is_discarded()) when the text was refused
    bool too_deep = false; // refused because it nests more than the limit
    std::size_t error_byte = 0; // for a syntax error: the byte (counted from 1) where it was found
    bool ok() const { return !value.is_discarded(); }
};

// Parses JSON text, refusing a text nested deeper than `max_depth`, a syntax error and a number beyond a
// double alike. Never throws.
JsonParse parse_json_bounded(const char* begin, const char* end, int max_depth = JSON_MAX_DEPTH);
inline JsonParse parse_json_bounded(const QByteArray& bytes, int max_depth = JSON_MAX_DEPTH) {
    return parse_json_bounded(bytes.constData(), bytes.constData() + bytes.size(), max_depth);
}
// Short form: the value, or a discarded value when refused.
inline ordered_json parse_json_or_discarded(const QByteArray& bytes) {
    return parse_json_bounded(bytes).value;
}

} // namespace tavindo
