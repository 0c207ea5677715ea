// The word tables of numbers in Persian: digits, tens, hundreds, scales, decimal places and units.
#include "persian/number_words.h"

#include <QHash>
#include <QSet>

namespace tavindo {

// Index 0 is empty so that an index equals its digit; PERSIAN_WORD_VALUES reads indices 1 to 9
// only.
const QStringList _ONES = {
    QString(),
    QStringLiteral("یک"),
    QStringLiteral("دو"),
    QStringLiteral("سه"),
    QStringLiteral("چهار"),
    QStringLiteral("پنج"),
    QStringLiteral("شش"),
    QStringLiteral("هفت"),
    QStringLiteral("هشت"),
    QStringLiteral("نه"),
};
// Entry i is the word for 10 + i, so "ده" (ten) lives here at index 0 rather than in _TENS.
const QStringList _TEENS = {
    QStringLiteral("ده"),     QStringLiteral("یازده"),  QStringLiteral("دوازده"), QStringLiteral("سیزده"),
    QStringLiteral("چهارده"), QStringLiteral("پانزده"), QStringLiteral("شانزده"), QStringLiteral("هفده"),
    QStringLiteral("هجده"),   QStringLiteral("نوزده"),
};
// Indices 0 and 1 are empty because 10 to 19 come from _TEENS; the reading table therefore starts
// this list at index 2.
const QStringList _TENS = {
    QString(),
    QString(),
    QStringLiteral("بیست"),
    QStringLiteral("سی"),
    QStringLiteral("چهل"),
    QStringLiteral("پنجاه"),
    QStringLiteral("شصت"),
    QStringLiteral("هفتاد"),
    QStringLiteral("هشتاد"),
    QStringLiteral("نود"),
};
// Entry i is the word for 100 × i, with index 0 empty.
const QStringList _HUNDREDS = {
    QString(),
    QStringLiteral("صد"),
    QStringLiteral("دویست"),
    QStringLiteral("سیصد"),
    QStringLiteral("چهارصد"),
    QStringLiteral("پانصد"),
    QStringLiteral("ششصد"),
    QStringLiteral("هفتصد"),
    QStringLiteral("هشتصد"),
    QStringLiteral("نهصد"),
};
// Entry k is the word for 1000^k; the last two are written as two words with a space, while
// PERSIAN_SCALE_VALUES lists them joined.
const QStringList _SCALES = {
    QString(),
    QStringLiteral("هزار"),
    QStringLiteral("میلیون"),
    QStringLiteral("میلیارد"),
    QStringLiteral("هزار میلیارد"),
    QStringLiteral("میلیون میلیارد"),
};
// Entry k names k decimal places; entry 4 holds a zero-width non-joiner, which the matching key in
// _DECIMAL_WORD_SCALES leaves out.
const QStringList _DECIMAL_SCALES = {
    QString(),
    QStringLiteral("دهم"),
    QStringLiteral("صدم"),
    QStringLiteral("هزارم"),
    QStringLiteral("ده\u200cهزارم"),
    QStringLiteral("صدهزارم"),
    QStringLiteral("میلیونم"),
};

// NO_UNIT must stay first, since it stands for "no unit".
const QStringList NUMBER_WORD_UNITS = {
    NO_UNIT,
    QStringLiteral("تومان"),
    QStringLiteral("ریال"),
    QStringLiteral("دلار"),
    QStringLiteral("یورو"),
    QStringLiteral("عدد"),
    QStringLiteral("نفر"),
    QStringLiteral("کیلوگرم"),
};

// Every word gets its value from its position in the tables above, e.g. _TEENS[5] "پانزده" → 10 +
// 5 = 15 and _HUNDREDS[3] "سیصد" → 300, so words written and words read cannot drift apart.
const QHash<QString, qint64> PERSIAN_WORD_VALUES = [] {
    QHash<QString, qint64> values;
    values.insert(QStringLiteral("صفر"), 0);
    for (int i = 1; i < 10; ++i) {
        values.insert(_ONES[i], i);
        values.insert(_HUNDREDS[i], 100 * i);
    }
    for (int i = 0; i < 10; ++i)
        values.insert(_TEENS[i], 10 + i);
    for (int i = 2; i < 10; ++i)
        values.insert(_TENS[i], 10 * i);
    return values;
}();

// "بیلیون" and "تریلیون" map to the same 10^12 as "هزارمیلیارد".
const QHash<QString, qint64> PERSIAN_SCALE_VALUES = {
    {QStringLiteral("هزار"), 1000LL},
    {QStringLiteral("میلیون"), 1000000LL},
    {QStringLiteral("میلیارد"), 1000000000LL},
    {QStringLiteral("هزارمیلیارد"), 1000000000000LL},
    {QStringLiteral("میلیونمیلیارد"), 1000000000000000LL},
    {QStringLiteral("بیلیون"), 1000000000000LL},
    {QStringLiteral("تریلیون"), 1000000000000LL},
};

// This set includes "تا" and "درهم", which NUMBER_WORD_UNITS does not offer, and leaves out
// "کیلوگرم".
const QSet<QString> PERSIAN_NUMBER_UNITS = {
    QStringLiteral("تا"),   QStringLiteral("عدد"),  QStringLiteral("نفر"),  QStringLiteral("درهم"),
    QStringLiteral("دلار"), QStringLiteral("ریال"), QStringLiteral("یورو"), QStringLiteral("تومان"),
};

// Each value is the number of decimals, e.g. "صدم" → 2, so "پنج صدم" reads as 0.05.
const QHash<QString, int> _DECIMAL_WORD_SCALES = {
    {QStringLiteral("دهم"), 1},     {QStringLiteral("صدم"), 2},     {QStringLiteral("هزارم"), 3},
    {QStringLiteral("دههزارم"), 4}, {QStringLiteral("صدهزارم"), 5}, {QStringLiteral("میلیونم"), 6},
};

} // namespace tavindo
