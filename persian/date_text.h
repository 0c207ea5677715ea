#pragma once
// Dates as text: converting every numeric date inside a text, and the texts the date tool shows.

#include "persian/calendars.h"

#include <QString>
#include <QStringList>

namespace tavindo {

struct TextDatesResult {
    QString text;
    int converted = 0;
};

// Converts every year-month-day date in `text` (year of 3 or 4 digits, one separator "/", "-" or "." used
// twice, digits of any script) that is valid in `from` into `to`: "{year}/{MM}/{DD}" in Persian digits, or
// "{day} {month name} {year}" when `spelled`. Other candidates stay as they are and are not counted.
TextDatesResult convert_dates_in_text(const QString& text, Calendar from, Calendar to, bool spelled = false);

// "{day} {month name} {year}" in Persian digits ("۱ فروردین ۱۴۰۴").
QString format_date_spelled(Calendar calendar, const Ymd& date);
// "{year}/{MM}/{DD}" in Persian digits ("۱۴۰۴/۰۶/۱۲").
QString format_date_numeric(const Ymd& date);
// Every calendar's spelled date of a Gregorian date, then the weekday when it is known:
// "شمسی: … • میلادی: … • قمری: … • روز هفته: …" (three spaces on each side of "•").
QString format_all_calendars(const Ymd& gregorian);
// The three lines of a difference: "{total} روز اختلاف", "{y} سال و {m} ماه و {d} روز",
// "({weeks} هفته و {rest} روز)", in Persian digits.
QString format_date_span(const DateSpan& span);
// "{n}. {name}" for the twelve months of the calendar, numbers in Persian digits.
QStringList month_choices(Calendar calendar);
// The note after converting the dates of a text.
QString dates_in_text_summary(int converted);
// Today's local date in the calendar.
Ymd today_in(Calendar calendar);

// Reads "Y-M-D" or "Y/M/D" in any digits (white space around the parts allowed); absent when malformed.
// The date is not validated.
std::optional<Ymd> parse_ymd(const QString& text);

} // namespace tavindo
