/*
 * Converts between typed numbers and Persian number words in both directions. parse_number_input
 * reduces typed text to a sign, whole digits without leading zeros, and decimals without trailing
 * zeros. integer_digits_to_persian_words spells the whole part in groups of three with scale
 * words, and number_to_persian_words adds the decimals and unit. persian_words_to_number
 * normalises the text, strips the sign and unit words, splits off a decimal scale word, checks
 * each part with well_formed_number and sums with overflow checks. The view functions turn errors
 * into display text.
 */
#include "persian/number_words.h"

#include "common/user_error.h"
#include "persian/persian_input.h"
#include "common/digits.h"
#include "text/text_clean.h"

#include <QHash>
#include <QSet>
#include <charconv>
#include <cmath>
#include <limits>

namespace tavindo {

namespace {

// Joins spelled parts with spaces around "و"; WORD_AND is the same word as it appears in a split
// word list.
const QString AND = QStringLiteral(" و ");
const QString WORD_AND = QStringLiteral("و");
const QString ZERO_WORD = QStringLiteral("صفر");
const QString MINUS_WORD = QStringLiteral("منفی");
const QString INVALID_INPUT = QStringLiteral("ورودی یک عدد معتبر نیست");

// Sets *found and returns 0 when the word is absent, so callers decide on found, not on the value.
qint64 lookup(const QHash<QString, qint64>& table, const QString& word, bool* found) {
    const auto it = table.constFind(word);
    *found = it != table.constEnd();
    return *found ? it.value() : 0;
}

qint64 word_value(const QString& word, bool* found) {
    return lookup(PERSIAN_WORD_VALUES, word, found);
}
qint64 scale_value(const QString& word, bool* found) {
    return lookup(PERSIAN_SCALE_VALUES, word, found);
}

// ---- parsing typed numbers -------------------------------------------------------------------

bool all_ascii_digits(const QString& s) {
    // An empty string passes, which from_dict relies on for empty decimals; parse_number_input
    // checks emptiness separately.
    for (const QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Keeps at least one digit: "007" gives "7", "000" gives "0", and an empty string gives "0".
QString without_leading_zeros(const QString& digits) {
    int i = 0;
    while (i < digits.size() - 1 && digits[i] == QLatin1Char('0'))
        ++i;
    return digits.isEmpty() ? QStringLiteral("0") : digits.mid(i);
}

// "500" gives "5" and "000" gives an empty string; used for decimal digits.
QString without_trailing_zeros(QString digits) {
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    return digits;
}

// from_chars ignores the locale, so "." is always the decimal point. When the value is out of
// range, a whole part of "0" means a tiny fraction and gives a signed zero; anything else gives a
// signed infinity.
double parse_double_c(const QString& ascii) {
    const QByteArray bytes = ascii.toLatin1();
    double value = 0.0;
    const auto result = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the range of a double: infinite, or zero for a tiny fraction such as 0.000…0001.
        const bool negative = ascii.startsWith(QLatin1Char('-'));
        QString whole = ascii.section(QLatin1Char('.'), 0, 0);
        whole.remove(QLatin1Char('-'));
        if (whole == QLatin1String("0"))
            return negative ? -0.0 : 0.0;
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    return value;
}

// Puts U+060C before every group of three digits counted from the right, so "1234567" becomes
// "1،234،567".
QString group_digits(const QString& digits) {
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QChar(0x060C);
        out += digits[i];
    }
    return out;
}

} // namespace

// ---- writing words -----------------------------------------------------------------------------

QString _three_digits_to_words(int n) {
    QStringList parts;
    const int hundreds = n / 100;
    const int rest = n % 100;
    if (hundreds)
        parts << _HUNDREDS[hundreds];
    if (rest >= 10 && rest <= 19) {
        parts << _TEENS[rest - 10];
    } else {
        if (rest / 10)
            parts << _TENS[rest / 10];
        if (rest % 10)
            parts << _ONES[rest % 10];
    }
    return parts.join(AND);
}

// ---- reading words -------------------------------------------------------------------------------

namespace {

// Throws a UserError instead of wrapping when the sum leaves the qint64 range.
qint64 checked_add(qint64 a, qint64 b) {
    qint64 r = 0;
    if (__builtin_add_overflow(a, b, &r))
        throw UserError(QStringLiteral("عدد بزرگ‌تر از آن است که خوانده شود."));
    return r;
}

// 10 to the power k by repeated multiplication, so pow10(3) is 1000.
qint64 pow10(int k) {
    qint64 r = 1;
    for (int i = 0; i < k; ++i)
        r *= 10;
    return r;
}

} // namespace

namespace {
// Declared here because _persian_words_integer, outside this namespace, uses them before their
// definitions.
bool well_formed_number(const QStringList& words, qint64* value);
bool has_number_word(const QStringList& words);
} // namespace

// The value of number words written the regular way (well_formed_number); unit words are skipped. Words
// that are each a number but do not make one ("دوازده صد", "بیست بیست", "یک میلیارد میلیارد") are an error,
// never a sum.
qint64 _persian_words_integer(const QStringList& words) {
    QStringList kept;
    for (const QString& word : words) {
        // Unit words are skipped wherever they stand.
        if (word.isEmpty() || PERSIAN_NUMBER_UNITS.contains(word))
            continue;
        // Every word other than "و" must be a known value or scale word; otherwise the error names
        // it, cut to 80 characters.
        if (word != WORD_AND) {
            bool found = false;
            word_value(word, &found);
            if (!found)
                scale_value(word, &found);
            if (!found)
                throw UserError(QStringLiteral("«%1» یک عدد فارسی شناخته‌شده نیست").arg(word.left(80)));
        }
        kept << word;
    }
    // A list holding only "و" words is not a number.
    if (!has_number_word(kept))
        throw UserError(QStringLiteral("عبارت واردشده عدد فارسی نیست"));
    qint64 value = 0;
    if (!well_formed_number(kept, &value)) {
        QString shown = kept.join(QLatin1Char(' '));
        if (shown.size() > 80)
            shown = shown.left(80) + QStringLiteral("…");
        throw UserError(QStringLiteral("«%1» به شکل درست یک عدد نوشته نشده است").arg(shown));
    }
    return value;
}

namespace {

// Place of a value word inside a group of three digits: hundreds 3, tens 2, teens and ones 1.
int word_rank(qint64 value) {
    if (value >= 100)
        return 3;
    if (value >= 20)
        return 2;
    return 1;
}

// Whether `words` are a number written the regular way: groups of at most three digits (hundreds, then
// tens and ones or a teen, joined by "و"), each followed by a scale word smaller than the one before,
// groups joined by "و"; or "صفر" alone. Sets *value when they are.
bool well_formed_number(const QStringList& words, qint64* value) {
    // "صفر" is accepted only alone; a zero value word anywhere else fails below.
    if (words.size() == 1 && words.first() == ZERO_WORD) {
        *value = 0;
        return true;
    }
    qint64 total = 0;
    // Starts above every scale, so the first scale always passes the decreasing check.
    qint64 previous_scale = std::numeric_limits<qint64>::max();
    qint64 group_value = 0;
    int group_rank = 4; // nothing in the group yet
    bool expect_part = true;
    // Closes the open group at a scale that must be strictly smaller than the last one, adding
    // group times scale to the total with overflow checks. Tracing "دو هزار و سیصد": 2 closes at
    // 1000 for a total of 2000; 300 then closes at the end at scale 1, giving 2300.
    auto close_group = [&](qint64 scale) {
        if (scale >= previous_scale)
            return false;
        qint64 product = 0;
        if (__builtin_mul_overflow(group_value, scale, &product) || __builtin_add_overflow(total, product, &total))
            return false;
        previous_scale = scale;
        group_value = 0;
        group_rank = 4;
        return true;
    };
    for (int i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        // After each part only "و" may follow, so "بیست پنج" fails.
        if (!expect_part) {
            if (word != WORD_AND)
                return false;
            expect_part = true;
            continue;
        }
        bool found = false;
        const qint64 number = word_value(word, &found);
        if (found) {
            if (number == 0)
                return false;
            const int rank = word_rank(number);
            const bool teen = number >= 10 && number < 20;
            // Within a group each value must have a lower rank than the last. A teen may only open
            // a group or follow a hundreds word, so "بیست و دوازده" fails.
            if (rank >= group_rank || (teen && group_rank < 3))
                return false;
            group_rank = rank;
            group_value += number;
            // A scale word right after a value word closes the group and is consumed with it.
            if (i + 1 < words.size()) {
                const qint64 scale = scale_value(words[i + 1], &found);
                if (found) {
                    if (!close_group(scale))
                        return false;
                    ++i;
                }
            }
        } else {
            // A scale word with nothing before it counts as one of that scale, so "هزار و پنجاه"
            // is 1050. After an open group, as in "بیست و هزار", it fails.
            const qint64 scale = scale_value(word, &found);
            if (!found || group_rank != 4)
                return false;
            group_value = 1;
            if (!close_group(scale))
                return false;
        }
        expect_part = false;
    }
    if (expect_part)
        return false; // empty, or ends with "و"
    // The last group closes at scale 1, which must still be below the previous scale.
    if (group_rank != 4 && !close_group(1))
        return false;
    *value = total;
    return true;
}

bool has_number_word(const QStringList& words) {
    for (const QString& w : words) {
        if (w != WORD_AND)
            return true;
    }
    return false;
}

} // namespace

// ---- typed numbers ---------------------------------------------------------------------------------

double ParsedNumber::to_double() const {
    // Rebuilds "-whole.decimals" so parse_double_c reads it with a "." point.
    QString ascii = negative ? QStringLiteral("-") : QString();
    ascii += whole;
    if (!decimals.isEmpty())
        ascii += QLatin1Char('.') + decimals;
    return parse_double_c(ascii);
}

ordered_json ParsedNumber::to_dict() const {
    // whole and decimals go out as strings, keeping every digit.
    return ordered_json{{"negative", negative}, {"whole", whole.toStdString()}, {"decimals", decimals.toStdString()}};
}

ParsedNumber ParsedNumber::from_dict(const ordered_json& data) {
    ParsedNumber n;
    n.negative = json_get<bool>(data, "negative", false);
    const QString whole = json_qstring(data, "whole");
    const QString decimals = json_qstring(data, "decimals");
    // Fields that are not all ASCII digits are ignored and the defaults kept; a zero with no
    // decimals is never negative.
    if (!whole.isEmpty() && all_ascii_digits(whole))
        n.whole = without_leading_zeros(whole);
    if (all_ascii_digits(decimals))
        n.decimals = without_trailing_zeros(decimals);
    if (n.whole == QLatin1String("0") && n.decimals.isEmpty())
        n.negative = false;
    return n;
}

std::optional<ParsedNumber> parse_number_input(const QString& text) {
    // White space is stripped and digits brought to ASCII first.
    const QString ascii = _ascii_digits(_strip_white(text));
    QString s;
    s.reserve(ascii.size());
    auto is_digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    for (int i = 0; i < ascii.size(); ++i) {
        const QChar c = ascii[i];
        const ushort u = c.unicode();
        // White space between characters is dropped, so "1 000" reads as 1000.
        if (_is_white_space(c))
            continue;
        // Accepts U+060C, comma, underscore and U+066C as group separators.
        if (u == 0x060C || u == ',' || u == '_' || u == 0x066C) {
            // A group separator stands between two digits: "1,,2" and ",5" are no numbers.
            int next = i + 1;
            while (next < ascii.size() && _is_white_space(ascii[next]))
                ++next;
            if (s.isEmpty() || !is_digit(s.back()) || next >= ascii.size() || !is_digit(ascii[next]))
                return std::nullopt;
            continue;
        }
        // U+066B becomes the ASCII decimal point.
        s += u == 0x066B ? QChar(QLatin1Char('.')) : c;
    }
    if (s.isEmpty())
        return std::nullopt;
    ParsedNumber n;
    n.negative = s.startsWith(QLatin1Char('-'));
    // One sign at most: "++5" and "-+5" are no numbers.
    const int start = s.startsWith(QLatin1Char('+')) || s.startsWith(QLatin1Char('-')) ? 1 : 0;
    s = s.mid(start);
    const int point = s.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? s : s.left(point);
    const QString decimals = point < 0 ? QString() : s.mid(point + 1);
    // A second sign or point leaves a non-digit in a part, so "1.2.3" and "--5" fail.
    if (!all_ascii_digits(whole) || !all_ascii_digits(decimals))
        return std::nullopt;
    // "5." and "." fail. ".5" is accepted, its empty whole part becoming "0".
    if (point >= 0 ? decimals.isEmpty() : whole.isEmpty())
        return std::nullopt;
    n.whole = without_leading_zeros(whole);
    n.decimals = without_trailing_zeros(decimals);
    // "-0.000" becomes a plain, positive zero.
    if (n.whole == QLatin1String("0") && n.decimals.isEmpty())
        n.negative = false;
    return n;
}

QString integer_digits_to_persian_words(const QString& digits, bool negative) {
    const QString number = without_leading_zeros(digits);
    if (number == QLatin1String("0"))
        return ZERO_WORD;
    const QString prefix = negative ? MINUS_WORD + QLatin1Char(' ') : QString();
    // One group per three digits, rounded up: 7 digits give 3 groups.
    const int group_count = (number.size() + 2) / 3;
    // More than six groups (over 18 digits) are written as Persian digits instead of words.
    if (group_count > 6)
        return prefix + persianize_digits(number);
    QStringList parts;
    // The first group holds the leftover digits: for "1234567", end starts at 1, so the groups
    // read "1", "234", "567" with g at 2, 1, 0.
    int end = number.size() - 3 * (group_count - 1);
    int begin = 0;
    for (int g = group_count - 1; g >= 0; --g) {
        const int value = number.mid(begin, end - begin).toInt();
        // All-zero groups are left out, so "1000001" spells only its first and last groups.
        if (value) {
            QString words = _three_digits_to_words(value);
            if (g > 0)
                words += QLatin1Char(' ') + _SCALES[g];
            parts << words;
        }
        begin = end;
        end += 3;
    }
    return prefix + parts.join(AND);
}

QString integer_to_persian_words(qint64 number) {
    const bool negative = number < 0;
    // Negating in unsigned arithmetic keeps the most negative qint64 from overflowing.
    const quint64 magnitude = negative ? quint64(0) - quint64(number) : quint64(number);
    return integer_digits_to_persian_words(QString::number(magnitude), negative);
}

QString number_to_persian_words(const QString& text, const QString& unit) {
    const auto parsed = parse_number_input(text);
    if (!parsed)
        throw UserError(INVALID_INPUT);
    // A negative zero whole part only reaches here with decimals, as in "-0.5"; it is spelled as
    // minus followed by zero, because integer_digits_to_persian_words ignores the sign for zero.
    QString words = parsed->negative && parsed->whole == QLatin1String("0")
                        ? MINUS_WORD + QLatin1Char(' ') + ZERO_WORD
                        : integer_digits_to_persian_words(parsed->whole, parsed->negative);
    const QString& decimals = parsed->decimals;
    if (!decimals.isEmpty()) {
        // Up to six decimal digits are spelled as a number followed by the scale word for that
        // digit count, indexed by the count. Longer decimals are written as digits with a label.
        if (decimals.size() <= 6) {
            words +=
                AND + integer_digits_to_persian_words(decimals) + QLatin1Char(' ') + _DECIMAL_SCALES[decimals.size()];
        } else {
            words += AND + persianize_digits(decimals) + QStringLiteral(" (اعشار)");
        }
    }
    if (!unit.isEmpty())
        words += QLatin1Char(' ') + unit;
    return words;
}

QString group_thousands(const QString& text) {
    const auto parsed = parse_number_input(text);
    // Text that does not parse is returned unchanged. Otherwise a "+" sign and leading zeros
    // disappear.
    if (!parsed)
        return text;
    QString out = parsed->negative ? QStringLiteral("-") : QString();
    out += group_digits(parsed->whole);
    if (!parsed->decimals.isEmpty())
        out += QLatin1Char('.') + parsed->decimals;
    return persianize_digits(out);
}

// ---- reading words -------------------------------------------------------------------------------------

double WordsNumber::to_double() const {
    return parse_double_c(to_plain_text());
}

QString WordsNumber::to_plain_text() const {
    QString out = negative ? QStringLiteral("-") : QString();
    out += QString::number(whole);
    if (!fraction.isEmpty())
        out += QLatin1Char('.') + fraction;
    return out;
}

QString WordsNumber::to_display_text() const {
    QString out = negative ? QStringLiteral("-") : QString();
    out += group_digits(QString::number(whole));
    if (!fraction.isEmpty())
        out += QLatin1Char('.') + fraction;
    return persianize_digits(out);
}

ordered_json WordsNumber::to_dict() const {
    return ordered_json{{"negative", negative}, {"whole", whole}, {"fraction", fraction.toStdString()}};
}

WordsNumber WordsNumber::from_dict(const ordered_json& data) {
    WordsNumber n;
    n.negative = json_get<bool>(data, "negative", false);
    // whole is clamped at zero, and fraction is kept only when it has at most 18 ASCII digits.
    n.whole = std::max<qint64>(0, json_get<qint64>(data, "whole", 0));
    const QString fraction = json_qstring(data, "fraction");
    if (all_ascii_digits(fraction) && fraction.size() <= 18)
        n.fraction = without_trailing_zeros(fraction);
    if (n.whole == 0 && n.fraction.isEmpty())
        n.negative = false;
    return n;
}

WordsNumber persian_words_to_number(const QString& text) {
    // 1. One spelling: Persian letters, no zero-width non-joiner.
    QString unified = fix_yeh_kaf(arabic_to_persian(text));
    unified.remove(QChar(0x200C));
    // 2. Anything that is neither a word character nor white space separates words.
    QString spaced;
    spaced.reserve(unified.size());
    bool in_space = false;
    for (const QChar c : unified) {
        // Underscores count as word characters; every other run of non-letters and non-digits
        // becomes one space.
        const bool word_char = c.isLetterOrNumber() || c == QLatin1Char('_');
        if (word_char) {
            spaced += c;
            in_space = false;
        } else if (!in_space) {
            spaced += QLatin1Char(' ');
            in_space = true;
        }
    }
    spaced = spaced.trimmed();
    // 3. Two-word scales become one word.
    spaced.replace(QStringLiteral("هزار میلیارد"), QStringLiteral("هزارمیلیارد"));
    spaced.replace(QStringLiteral("میلیون میلیارد"), QStringLiteral("میلیونمیلیارد"));
    if (spaced.isEmpty())
        throw UserError(QStringLiteral("عبارتی برای تبدیل وارد نشده است"));

    QStringList words = spaced.split(QLatin1Char(' '));
    bool negative = false;
    // A leading minus word sets the sign and is removed.
    if (words.first() == MINUS_WORD || words.first() == QStringLiteral("منهای")) {
        negative = true;
        words.removeFirst();
    }

    // Unit words after the number ("... و بیست و پنج صدم ریال") are skipped, so a fraction is found before them.
    while (words.size() > 1 && PERSIAN_NUMBER_UNITS.contains(words.last()))
        words.removeLast();

    WordsNumber result;
    // A decimal scale word counts only after at least one other word; its table value is the
    // number of decimal digits, and 0 means there is no fraction.
    const int decimals = words.size() >= 2 ? _DECIMAL_WORD_SCALES.value(words.last(), 0) : 0;
    if (decimals == 0) {
        result.whole = _persian_words_integer(words);
    } else {
        const qint64 scale = pow10(decimals);
        const QStringList before = words.mid(0, words.size() - 1);
        // The numerator is the longest trailing run after a "و" that is a regular number below the scale
        // and leaves a whole part; failing that, the words after the last "و" (all of them without one).
        int split = -1;
        // Tracing "سه و بیست و پنج" before a two-digit scale word: at the first "و", "بیست و پنج"
        // is 25, below 100, so the split falls there. The whole part is 3 and the fraction is
        // "25".
        for (int i = 0; i < before.size(); ++i) {
            if (before[i] != WORD_AND || !has_number_word(before.mid(0, i)))
                continue;
            qint64 value = 0;
            if (well_formed_number(before.mid(i + 1), &value) && value < scale) {
                split = i;
                break;
            }
        }
        // When no split qualifies, the numerator is everything after the last "و". With no "و" at
        // all, split stays -1 and every word is numerator.
        if (split < 0)
            split = before.lastIndexOf(WORD_AND);
        const QStringList numerator_words = before.mid(split + 1);
        const QStringList whole_words = split < 0 ? QStringList() : before.mid(0, split);
        // A numerator that is not a regular number ("پنج ده هزارم", typed for "پنج ده‌هزارم") would be summed
        // into a wrong amount: refuse it.
        qint64 numerator_check = 0;
        if (!well_formed_number(numerator_words, &numerator_check))
            throw UserError(QStringLiteral("بخش اعشاری «%1» یک عدد درست نیست")
                                .arg(numerator_words.join(QLatin1Char(' ')).left(80)));
        const qint64 numerator = _persian_words_integer(numerator_words);
        const qint64 whole = has_number_word(whole_words) ? _persian_words_integer(whole_words) : 0;
        // A numerator at or above the scale carries into the whole part: 150 at scale 100 adds 1
        // to the whole, leaving 50.
        result.whole = checked_add(whole, numerator / scale);
        const qint64 rest = numerator % scale;
        // The remainder is padded to the decimal count and then trimmed: 5 at three digits gives
        // "005", and 50 at two gives "5".
        result.fraction = without_trailing_zeros(QString::number(rest).rightJustified(decimals, QLatin1Char('0')));
    }
    // A result of zero is never negative.
    result.negative = negative && (result.whole != 0 || !result.fraction.isEmpty());
    return result;
}

// ---- page views -------------------------------------------------------------------------------------------

NumberWordsView number_words_view(const QString& input, const QString& unit) {
    NumberWordsView view;
    if (_strip_white(input).isEmpty()) {
        // Empty input shows a dash with valid left false.
        view.words = QStringLiteral("—");
        return view;
    }
    // NO_UNIT means no unit word is added.
    const QString chosen = unit == NO_UNIT ? QString() : unit;
    try {
        view.words = number_to_persian_words(input, chosen);
    } catch (const UserError&) {
        // Any parse error shows one fixed message, leaving grouped empty and valid false.
        view.words = QStringLiteral("عدد واردشده معتبر نیست");
        return view;
    }
    view.grouped = (group_thousands(input) + QLatin1Char(' ') + chosen).trimmed();
    view.valid = true;
    return view;
}

QString words_number_view(const QString& input) {
    if (_strip_white(input).isEmpty())
        return QStringLiteral("—");
    try {
        return persian_words_to_number(input).to_display_text();
    } catch (const UserError& e) {
        // The error's own message is shown in place of a number.
        return e.message();
    }
}

} // namespace tavindo
