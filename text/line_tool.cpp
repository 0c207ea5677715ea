/*
 * Turns a text into a list of lines and runs the list operation in a fixed order: strip numbering,
 * trim, drop empty lines, drop repeats, sort or reverse, then number. Sorting uses a collation key
 * built once per line. The text is normalised, and each character becomes a (class, value) pair;
 * keys compare pair by pair. LineToolOptions goes to and from JSON by field name and names its
 * sort mode by combo-box title or ASCII key. The counts gathered along the way feed the Persian
 * statistics line.
 */
#include "text/line_tool.h"

#include "common/unicode.h"
#include "common/digits.h"
#include "text/text_chars.h"
#include "text/text_clean.h"
#include "text/text_helpers.h"

#include <QSet>
#include <algorithm>

namespace tavindo {

// A letter's rank is its index here plus one, so the order of this string is the alphabetical
// order. A letter not in it gets rank 0 and falls through to the other classes of the key.
const QString PERSIAN_ALPHABET = QStringLiteral("آابپتثجچحخدذرزژسشصضطظعغفقکگلمنوهی");

const std::array<LineSortMode, 6> LINE_SORT_MODES = {{
    {LineSort::None, "none", "بدون مرتب‌سازی"},
    {LineSort::AlphaAscending, "alpha", "الفبایی (الف ← ی)"},
    {LineSort::AlphaDescending, "alpha-desc", "الفبایی (ی ← الف)"},
    {LineSort::LengthAscending, "length", "طول خط (کوتاه ← بلند)"},
    {LineSort::LengthDescending, "length-desc", "طول خط (بلند ← کوتاه)"},
    {LineSort::Reverse, "reverse", "معکوس کردن ترتیب فعلی"},
}};

// Linear scan that accepts either the Persian title, which the page stores, or the ASCII key.
// Anything else gives nullptr, which process_lines treats as no sorting.
const LineSortMode* find_line_sort_mode(const QString& text) {
    for (const LineSortMode& mode : LINE_SORT_MODES) {
        if (text == mode.title() || text == QLatin1String(mode.key))
            return &mode;
    }
    return nullptr;
}

ordered_json LineToolOptions::to_dict() const {
    return ordered_json{{"sort_mode", sort_mode.toStdString()},
                        {"unique", unique},
                        {"ignore_case", ignore_case},
                        {"trim", trim},
                        {"drop_empty", drop_empty},
                        {"remove_numbers", remove_numbers},
                        {"number_lines", number_lines},
                        {"number_start", number_start},
                        {"number_separator", number_separator.toStdString()},
                        {"persian_numbers", persian_numbers}};
}

// Every member starts at its default and is only overwritten from data. number_start is read as
// 64-bit and kept only within ±1,000,000,000, so a stored 5,000,000,000 leaves the default 1
// instead of being truncated into int.
LineToolOptions LineToolOptions::from_dict(const ordered_json& data) {
    LineToolOptions o;
    o.sort_mode = json_qstring(data, "sort_mode", o.sort_mode);
    o.unique = json_get(data, "unique", o.unique);
    o.ignore_case = json_get(data, "ignore_case", o.ignore_case);
    o.trim = json_get(data, "trim", o.trim);
    o.drop_empty = json_get(data, "drop_empty", o.drop_empty);
    o.remove_numbers = json_get(data, "remove_numbers", o.remove_numbers);
    o.number_lines = json_get(data, "number_lines", o.number_lines);
    const std::int64_t start = json_get<std::int64_t>(data, "number_start", o.number_start);
    if (start >= -1000000000 && start <= 1000000000)
        o.number_start = int(start);
    o.number_separator = json_qstring(data, "number_separator", o.number_separator);
    o.persian_numbers = json_get(data, "persian_numbers", o.persian_numbers);
    return o;
}

bool LineToolOptions::operator==(const LineToolOptions& o) const {
    return sort_mode == o.sort_mode && unique == o.unique && ignore_case == o.ignore_case && trim == o.trim &&
           drop_empty == o.drop_empty && remove_numbers == o.remove_numbers && number_lines == o.number_lines &&
           number_start == o.number_start && number_separator == o.number_separator &&
           persian_numbers == o.persian_numbers;
}

// --- collation ---

namespace {

// Returns 1..n for a letter of PERSIAN_ALPHABET and 0 otherwise. A code point above U+FFFF cannot
// be one QChar of that string, so it goes straight to 0.
int persian_rank(char32_t c) {
    if (c > 0xFFFF)
        return 0;
    const int at = PERSIAN_ALPHABET.indexOf(QChar(char16_t(c)));
    return at < 0 ? 0 : at + 1;
}

} // namespace

// Normalisation order matters. Digits are latinised first so Persian and Arabic-Indic digits take
// the ASCII branch below, and ZWNJ is deleted so a word collates the same with or without the
// half-space. Persian letters are tested before the general letter check, which gives whitespace <
// digits < other letters < Persian letters < everything else, so a Latin word sorts before a
// Persian one. Digits compare one at a time, not as numbers: "10" gives (1,1),(1,0) and "9" gives
// (1,9), so "10" comes first.
PersianSortKey persian_sort_key(const QString& text) {
    QString norm = fix_yeh_kaf(arabic_to_persian(latinize_digits(text)));
    norm.remove(QChar(ZWNJ));
    norm = strip_whitespace(norm).toLower();
    PersianSortKey key;
    key.reserve(size_t(norm.size()));
    for (int i = 0; i < norm.size();) {
        const char32_t c = code_point_at(norm, i);
        // Steps over both UTF-16 units of a surrogate pair.
        i += c > 0xFFFF ? 2 : 1;
        if (const int rank = persian_rank(c)) {
            key.push_back({3, std::uint32_t(rank)});
        } else if (is_digit(c)) {
            key.push_back({1, c >= '0' && c <= '9' ? std::uint32_t(c - '0') : 0u});
        } else if (QChar::isLetter(uint(c))) {
            key.push_back({2, std::uint32_t(c)});
        } else if (is_whitespace(c)) {
            key.push_back({0, 0});
        } else {
            key.push_back({4, std::uint32_t(c)});
        }
    }
    return key;
}

// Builds both keys on every call, which means two normalisations per comparison. process_lines
// avoids this by computing each line's key once.
bool persian_less(const QString& a, const QString& b) {
    const PersianSortKey ka = persian_sort_key(a);
    const PersianSortKey kb = persian_sort_key(b);
    return std::lexicographical_compare(ka.begin(), ka.end(), kb.begin(), kb.end());
}

// --- list processing ---

namespace {

// Works on single UTF-16 units: ASCII digits, Extended Arabic-Indic U+06F0..U+06F9 and
// Arabic-Indic U+0660..U+0669.
bool is_number_digit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= 0x06F0 && c <= 0x06F9) || (c >= 0x0660 && c <= 0x0669);
}

int skip_whitespace(const QString& s, int i) {
    while (i < s.size() && is_whitespace(s.at(i).unicode()))
        ++i;
    return i;
}

} // namespace

// Leading whitespace is skipped before looking for a number, and a run of digits counts only when
// a delimiter follows. So "12. apple" becomes "apple", while "2024 report" comes back whole.
// Whitespace after the marker is dropped as well, and "12." alone becomes empty. When nothing
// matches, the line is returned unchanged, leading whitespace included.
QString strip_line_number(const QString& line) {
    const int start = skip_whitespace(line, 0);
    int i = start;
    // Digits, optional whitespace, one of . ) - –, optional whitespace.
    while (i < line.size() && is_number_digit(line.at(i).unicode()))
        ++i;
    if (i > start) {
        const int j = skip_whitespace(line, i);
        if (j < line.size()) {
            const char16_t c = line.at(j).unicode();
            if (c == u'.' || c == u')' || c == u'-' || c == 0x2013)
                return line.mid(skip_whitespace(line, j + 1));
        }
        return line;
    }
    // A bullet followed by at least one whitespace character.
    if (i < line.size()) {
        const char16_t c = line.at(i).unicode();
        if ((c == 0x2022 || c == u'-' || c == u'*') && i + 1 < line.size() && is_whitespace(line.at(i + 1).unicode()))
            return line.mid(skip_whitespace(line, i + 1));
    }
    return line;
}

// Splitting on '\n' alone means an empty text is one empty line, and a trailing newline adds an
// empty last line; both count in stats.input.
LineResult process_lines(const QString& text, const LineToolOptions& options) {
    LineResult result;
    QStringList lines = text.split(QLatin1Char('\n'));
    result.stats.input = lines.size();

    // Runs before trimming; strip_line_number skips leading whitespace itself, so indented
    // numbering is still removed.
    if (options.remove_numbers) {
        for (QString& line : lines)
            line = strip_line_number(line);
    }
    if (options.trim) {
        for (QString& line : lines)
            line = strip_whitespace(line);
    }
    // Tests the stripped line, so whitespace-only lines go even when trim is off. removed_empty
    // stays 0 when this step is skipped.
    if (options.drop_empty) {
        QStringList kept;
        kept.reserve(lines.size());
        for (const QString& line : lines) {
            if (!strip_whitespace(line).isEmpty())
                kept << line;
        }
        result.stats.removed_empty = lines.size() - kept.size();
        lines = kept;
    }
    // Keeps the first line of each group of equal lines, in its place. The comparison sees trimmed
    // text only when trim is on, so "a" and "a " are repeats only then.
    if (options.unique) {
        QSet<QString> seen;
        QStringList kept;
        kept.reserve(lines.size());
        for (const QString& line : lines) {
            const QString key = options.ignore_case ? _search_key(line) : line;
            if (seen.contains(key))
                continue;
            seen.insert(key);
            kept << line;
        }
        result.stats.removed_duplicates = lines.size() - kept.size();
        lines = kept;
    }

    const LineSortMode* mode = find_line_sort_mode(options.sort_mode);
    const LineSort sort = mode ? mode->sort : LineSort::None;
    if (sort == LineSort::Reverse) {
        std::reverse(lines.begin(), lines.end());
    } else if (sort != LineSort::None) {
        struct Item {
            int length;
            PersianSortKey key;
            int index;
        };
        // Length is counted in code points, so a surrogate pair counts once. Length and key are
        // computed once per line, and index points back into lines to rebuild the list.
        std::vector<Item> items;
        items.reserve(size_t(lines.size()));
        for (int i = 0; i < lines.size(); ++i)
            items.push_back({code_point_count(lines[i]), persian_sort_key(lines[i]), i});
        auto key_less = [](const Item& a, const Item& b) {
            return std::lexicographical_compare(a.key.begin(), a.key.end(), b.key.begin(), b.key.end());
        };
        switch (sort) {
        case LineSort::AlphaAscending:
            std::stable_sort(items.begin(), items.end(), key_less);
            break;
        case LineSort::AlphaDescending:
            // Descending keys; equal lines keep their input order.
            std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) { return key_less(b, a); });
            break;
        case LineSort::LengthAscending:
            std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
                return a.length != b.length ? a.length < b.length : key_less(a, b);
            });
            break;
        // Longer lines come first, but lines of equal length are still in ascending alphabetical
        // order.
        case LineSort::LengthDescending:
            std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
                return a.length != b.length ? a.length > b.length : key_less(a, b);
            });
            break;
        default:
            break;
        }
        QStringList sorted;
        sorted.reserve(lines.size());
        for (const Item& item : items)
            sorted << lines[item.index];
        lines = sorted;
    }

    // Every number is right-justified with spaces to the width of the last number. For example,
    // start 1 with 12 lines gives width 2: " 1" … "12". The sum is taken in 64 bits. Persian
    // digits are applied after padding, so the spaces stay.
    if (options.number_lines) {
        const qint64 last = qint64(options.number_start) + lines.size() - 1;
        const int width = QString::number(last).size();
        for (int i = 0; i < lines.size(); ++i) {
            QString number = QString::number(qint64(options.number_start) + i).rightJustified(width, QLatin1Char(' '));
            if (options.persian_numbers)
                number = persianize_digits(number);
            lines[i] = number + options.number_separator + lines[i];
        }
    }

    result.stats.output = lines.size();
    result.text = lines.join(QLatin1Char('\n'));
    return result;
}

// Fills %1..%4 in the order input, output, duplicates, empty. The whole string, numbers included,
// is then put in Persian digits.
QString line_stats_text(const LineStats& stats) {
    return persianize_digits(QStringLiteral("%1 خط ورودی ← %2 خط خروجی  •  %3 تکراری و %4 خط خالی حذف شد")
                                 .arg(stats.input)
                                 .arg(stats.output)
                                 .arg(stats.removed_duplicates)
                                 .arg(stats.removed_empty));
}

} // namespace tavindo
