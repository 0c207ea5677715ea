/*
 * Finds numeric dates inside free text and rewrites them in another calendar, and builds the
 * Persian strings the date tool shows: spelled and numeric dates, all three calendars side by
 * side, a difference split into parts and weeks, and month menus. Conversion and validation come
 * from the calendar functions; this file only matches, formats and counts. Input digits may be
 * ASCII, Persian or Arabic-Indic, and every number is printed through persianize_digits.
 */
#include "persian/date_text.h"

#include "persian/persian_input.h"
#include "common/digits.h"

#include <QDate>
#include <QRegularExpression>

namespace tavindo {

namespace {

// ASCII, Extended Arabic-Indic (Persian) and Arabic-Indic digits.
const QString DIGIT = QStringLiteral("[0-9\u06F0-\u06F9\u0660-\u0669]");
// The program's white-space set, spelled out (PCRE's \s misses U+001C–U+001F).
const QString SPACE = QStringLiteral("[\\x{9}-\\x{D}\\x{1C}-\\x{20}\\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}"
                                     "\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}]*");

const QRegularExpression& date_pattern() {
    // Group 1 is the year (2 to 4 digits), group 2 the separator, which \2 forces to repeat, group
    // 3 the month and group 4 the day. The lookarounds keep a match from starting or ending inside
    // a longer run of digits, so "12024/1/1" is not read as 2024/1/1.
    static const QRegularExpression re(
        QStringLiteral("(?<!%1)(%1{2,4})%2([/.\\-])%2(%1{1,2})%2\\2%2(%1{1,4})(?!%1)").arg(DIGIT, SPACE),
        QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

QString fa_number(qint64 n) {
    return persianize_digits(QString::number(n));
}

QString two_digits(int n) {
    // Zero-pads before persianizing, so month 3 becomes ۰۳.
    return persianize_digits(QString::number(n).rightJustified(2, QLatin1Char('0')));
}

} // namespace

TextDatesResult convert_dates_in_text(const QString& text, Calendar from, Calendar to, bool spelled) {
    TextDatesResult result;
    QRegularExpressionMatchIterator it = date_pattern().globalMatch(text);
    int last = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Text between matches is copied unchanged; last marks the end of the previous match, both
        // for this and for the tail appended after the loop.
        result.text += text.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QString original = m.captured(0);
        // A two-digit year is matched only to be copied back as it is, without being counted:
        // "21/03/1404" stays unchanged.
        if (m.capturedLength(1) < 3) {
            result.text += original;
            continue;
        }
        const int year = _ascii_digits(m.captured(1)).toInt();
        const int month = _ascii_digits(m.captured(3)).toInt();
        const int day = _ascii_digits(m.captured(4)).toInt();
        // A present message means the date is invalid in from; such a candidate is kept and not
        // counted.
        if (validate_date(from, year, month, day)) {
            result.text += original;
            continue;
        }
        // Converts by way of Gregorian: "1404/1/1" from Jalali to Gregorian becomes ۲۰۲۵/۰۳/۲۱.
        const Ymd converted = from_gregorian(to, to_gregorian(from, Ymd{year, month, day}));
        result.text += spelled ? format_date_spelled(to, converted) : format_date_numeric(converted);
        ++result.converted;
    }
    result.text += text.mid(last);
    return result;
}

QString format_date_spelled(Calendar calendar, const Ymd& date) {
    return QStringLiteral("%1 %2 %3")
        .arg(fa_number(date.day), month_name_of(calendar, date.month), fa_number(date.year));
}

QString format_date_numeric(const Ymd& date) {
    return QStringLiteral("%1/%2/%3").arg(fa_number(date.year), two_digits(date.month), two_digits(date.day));
}

QString format_all_calendars(const Ymd& gregorian) {
    QStringList parts;
    for (const Calendar c : {Calendar::Jalali, Calendar::Gregorian, Calendar::Hijri})
        parts << QStringLiteral("%1: %2").arg(calendar_name(c), format_date_spelled(c, from_gregorian(c, gregorian)));
    const QString weekday = weekday_name(gregorian.year, gregorian.month, gregorian.day);
    if (!weekday.isEmpty())
        parts << QStringLiteral("روز هفته: %1").arg(weekday);
    return parts.join(QStringLiteral("   •   "));
}

QString format_date_span(const DateSpan& span) {
    // Weeks and leftover days come from total_days by floor division: 30 days gives ۴ weeks and ۲
    // days.
    return QStringLiteral("%1 روز اختلاف\n%2 سال و %3 ماه و %4 روز\n(%5 هفته و %6 روز)")
        .arg(fa_number(span.total_days), fa_number(span.years), fa_number(span.months), fa_number(span.days),
             fa_number(_idiv(span.total_days, 7)), fa_number(_imod(span.total_days, 7)));
}

QStringList month_choices(Calendar calendar) {
    QStringList items;
    for (int m = 1; m <= 12; ++m)
        items << QStringLiteral("%1. %2").arg(fa_number(m), month_name_of(calendar, m));
    return items;
}

QString dates_in_text_summary(int converted) {
    if (converted == 0)
        return QStringLiteral("تاریخ معتبری در متن پیدا نشد (سال باید سه یا چهار رقمی باشد)");
    return QStringLiteral("%1 تاریخ تبدیل شد").arg(fa_number(converted));
}

Ymd today_in(Calendar calendar) {
    const QDate today = QDate::currentDate();
    // QDate::currentDate takes the date from the local clock.
    return from_gregorian(calendar, Ymd{today.year(), today.month(), today.day()});
}

std::optional<Ymd> parse_ymd(const QString& text) {
    // Anchored to the whole text, with optional white space around every part. Unlike date_pattern
    // it accepts only "/" or "-", and a year of 1 to 9 digits, which toInt holds without overflow.
    static const QRegularExpression re(
        QStringLiteral("^%2(%1{1,9})%2([/\\-])%2(%1{1,2})%2\\2%2(%1{1,2})%2$").arg(DIGIT, SPACE),
        QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return Ymd{_ascii_digits(m.captured(1)).toInt(), _ascii_digits(m.captured(3)).toInt(),
               _ascii_digits(m.captured(4)).toInt()};
}

} // namespace tavindo
