#pragma once
// The line tool: a text as a list with one item per line. Strips numbering or bullets, trims, drops empty
// and repeated lines, sorts in Persian alphabetical order or by length, reverses and numbers the result.
// Everything here is pure and may run on any thread.

#include "common/json.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace tavindo {

// The 33 letters of the Persian alphabet in collation order (ranks 1..33).
extern const QString PERSIAN_ALPHABET;

enum class LineSort { None = 0, AlphaAscending, AlphaDescending, LengthAscending, LengthDescending, Reverse };

struct LineSortMode {
    LineSort sort;
    const char* key;        // stable ASCII key (command line)
    const char* title_utf8; // the combo-box text
    QString title() const { return QString::fromUtf8(title_utf8); }
};

// In the order of the combo box.
extern const std::array<LineSortMode, 6> LINE_SORT_MODES;

// The mode whose title or ASCII key is `text`, or nullptr.
const LineSortMode* find_line_sort_mode(const QString& text);

struct LineToolOptions {
    QString sort_mode = LINE_SORT_MODES[0].title(); // a title of LINE_SORT_MODES; anything else keeps the order
    bool unique = false;
    bool ignore_case = true; // duplicates compared by their search key
    bool trim = true;
    bool drop_empty = true;
    bool remove_numbers = false;
    bool number_lines = false;
    int number_start = 1;
    QString number_separator = QStringLiteral(". ");
    bool persian_numbers = true;

    ordered_json to_dict() const;
    // Missing or wrong-typed members keep their defaults.
    static LineToolOptions from_dict(const ordered_json& data);
    bool operator==(const LineToolOptions& o) const;
};

struct LineStats {
    int input = 0;
    int output = 0;
    int removed_duplicates = 0;
    int removed_empty = 0;
    bool operator==(const LineStats& o) const {
        return input == o.input && output == o.output && removed_duplicates == o.removed_duplicates &&
               removed_empty == o.removed_empty;
    }
};

struct LineResult {
    QString text;
    LineStats stats;
};

// One (class, value) pair of a collation key: class 0 whitespace, 1 digit, 2 other letter, 3 Persian letter
// (value = rank), 4 anything else (value = code point).
struct SortKeyElement {
    int cls = 0;
    std::uint32_t value = 0;
    bool operator==(const SortKeyElement& o) const { return cls == o.cls && value == o.value; }
    bool operator<(const SortKeyElement& o) const { return cls != o.cls ? cls < o.cls : value < o.value; }
};
using PersianSortKey = std::vector<SortKeyElement>;

// The collation key of one line: digits latinised, Arabic letter forms mapped, ZWNJ deleted, trimmed and
// lower-cased, then one pair per character. Keys compare element by element, a prefix first.
PersianSortKey persian_sort_key(const QString& text);
// persian_sort_key(a) < persian_sort_key(b).
bool persian_less(const QString& a, const QString& b);

// `line` without a leading number ("12.", "۳)", "4 -", "5–") or bullet ("• ", "- ", "* ").
QString strip_line_number(const QString& line);

// The whole list operation.
LineResult process_lines(const QString& text, const LineToolOptions& options);

// "{input} خط ورودی ← {output} خط خروجی  •  {duplicates} تکراری و {empty} خط خالی حذف شد" in Persian digits.
QString line_stats_text(const LineStats& stats);

} // namespace tavindo
