#pragma once
// Numbers in Persian words: typed numbers to words ("یک میلیون و دویست و پنجاه هزار"), grouping by
// thousands, and Persian number words back to a number.

#include "common/json.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavindo {

// Word tables (index 0 first). Scales are powers of 1000; decimal scales go by the number of decimals.
extern const QStringList _ONES;
extern const QStringList _TEENS;
extern const QStringList _TENS;
extern const QStringList _HUNDREDS;
extern const QStringList _SCALES;
extern const QStringList _DECIMAL_SCALES;

// Units offered next to a number on the number-words page; the first means "no unit".
extern const QStringList NUMBER_WORD_UNITS;
inline const QString NO_UNIT = QStringLiteral("بدون واحد");

// A typed number: sign, whole part and decimals, exactly as typed (no fixed width).
struct ParsedNumber {
    bool negative = false;               // also for a whole part of 0 (−0.5); never for zero itself
    QString whole = QStringLiteral("0"); // ASCII digits without leading zeros
    QString decimals;                    // ASCII digits without trailing zeros; empty when there are none

    // The value as a double (±inf when it is out of range); never depends on the locale.
    double to_double() const;

    ordered_json to_dict() const;
    static ParsedNumber from_dict(const ordered_json& data);
    bool operator==(const ParsedNumber& other) const {
        return negative == other.negative && whole == other.whole && decimals == other.decimals;
    }
};

// Reads a typed number: Persian, Arabic-Indic or ASCII digits, "،" "," spaces and "_" as separators,
// "٫" or "." as the decimal point, leading signs. Absent when the text is not a number.
std::optional<ParsedNumber> parse_number_input(const QString& text);

// Words of an integer ("صفر", "منفی چهل و دو", "یک هزار"). Beyond 10^18 − 1 the digits in Persian digits.
QString integer_to_persian_words(qint64 number);
// The same for an integer given as ASCII digits of any length.
QString integer_digits_to_persian_words(const QString& digits, bool negative = false);

// Words of a typed number followed by the unit when it is not empty.
// Throws UserError "ورودی یک عدد معتبر نیست" when the text is not a number.
QString number_to_persian_words(const QString& text, const QString& unit = QString());

// The typed number with "،" after every three digits of the whole part, in Persian digits
// (1250000.50 → ۱،۲۵۰،۰۰۰.۵); the text unchanged when it is not a number.
QString group_thousands(const QString& text);

// Reading tables, built from the word tables so that both directions agree: "صفر" and every word above
// with its value; the scale words ("هزارمیلیارد" and "میلیونمیلیارد" written as one word, "بیلیون" and
// "تریلیون" both 10^12); unit words skipped while reading; decimal scale words with their number of
// decimals (written without the zero-width non-joiner, because input is read with it removed).
extern const QHash<QString, qint64> PERSIAN_WORD_VALUES;
extern const QHash<QString, qint64> PERSIAN_SCALE_VALUES;
extern const QSet<QString> PERSIAN_NUMBER_UNITS;
extern const QHash<QString, int> _DECIMAL_WORD_SCALES;

// Words of 1 to 999 ("صد و پانزده").
QString _three_digits_to_words(int number);
// The running-total reading of integer words; throws UserError for an unknown word, for words without a
// number and for a value beyond the 64-bit range.
qint64 _persian_words_integer(const QStringList& words);

// A number read from Persian words: an integer, or a number with up to six decimals, kept exactly.
struct WordsNumber {
    bool negative = false; // never set for zero
    qint64 whole = 0;      // magnitude of the whole part
    QString fraction;      // decimal digits without trailing zeros; empty for an integer

    bool is_integer() const { return fraction.isEmpty(); }
    double to_double() const;
    // ASCII digits without grouping, the fraction in its shortest form with ".": "-12.5", "25000000".
    QString to_plain_text() const;
    // Persian digits with "،" after every three digits of the whole part: "۲۵،۰۰۰،۰۰۰", "۱۲.۵".
    QString to_display_text() const;

    ordered_json to_dict() const;
    static WordsNumber from_dict(const ordered_json& data);
    bool operator==(const WordsNumber& other) const {
        return negative == other.negative && whole == other.whole && fraction == other.fraction;
    }
};

// Reads Persian number words ("بیست و پنج میلیون ریال" → 25000000, "دوازده و پنج دهم" → 12.5).
// Throws UserError with a Persian message for an empty text, an unknown word, a text without a number
// or a value beyond the 64-bit range.
WordsNumber persian_words_to_number(const QString& text);

// What the number-words page shows for a typed number and a unit ("بدون واحد" or empty for none).
struct NumberWordsView {
    QString words;   // "—" for an empty input, "عدد واردشده معتبر نیست" for an invalid one
    QString grouped; // grouped number and unit; empty unless the input is a valid number
    bool valid = false;
};
NumberWordsView number_words_view(const QString& input, const QString& unit);

// What the words-to-number side shows: "—" for an empty input, the reading error's message, or the
// number in display form.
QString words_number_view(const QString& input);

} // namespace tavindo
