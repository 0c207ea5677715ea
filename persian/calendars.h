#pragma once
// The calendar arithmetic of the program: Jalali (Persian solar), Gregorian and tabular lunar Hijri,
// through Gregorian dates and Julian day numbers; month lengths, leap years, validation, names,
// weekdays and the difference between two dates. All arithmetic is on integers with floor division.

#include "common/json.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tavindo {

enum class Calendar { Jalali, Gregorian, Hijri };

// "شمسی", "میلادی", "قمری": the calendar names shown to the user, in this order.
extern const QStringList CALENDARS;
// Month names, month 1 first.
extern const QStringList JALALI_MONTH_NAMES;
extern const QStringList GREGORIAN_MONTH_NAMES;
extern const QStringList HIJRI_MONTH_NAMES;
// Weekday names, Monday first.
extern const QStringList WEEKDAY_NAMES_FA;

constexpr qint64 _ISLAMIC_EPOCH_JDN = 1948440; // 1 Muharram of year 1 (19 July 622, proleptic Gregorian)

// "شمسی" is Jalali, "میلادی" Gregorian, every other name lunar Hijri.
Calendar calendar_of(const QString& name);
QString calendar_name(Calendar calendar);
// Command-line keys: "jalali", "gregorian", "hijri" (any case) or the Persian names; absent otherwise.
std::optional<Calendar> parse_calendar_key(const QString& key);

// A date of some calendar.
struct Ymd {
    int year = 0;
    int month = 0;
    int day = 0;

    bool operator==(const Ymd& o) const { return year == o.year && month == o.month && day == o.day; }
    bool operator!=(const Ymd& o) const { return !(*this == o); }
    ordered_json to_dict() const;
    static Ymd from_dict(const ordered_json& data);
};

// Floor division and the matching modulo (never negative for a positive divisor).
constexpr qint64 _idiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}
constexpr qint64 _imod(qint64 a, qint64 b) {
    return a - b * _idiv(a, b);
}

Ymd jalali_to_gregorian(int jy, int jm, int jd);
Ymd gregorian_to_jalali(int gy, int gm, int gd);
qint64 gregorian_to_jdn(int gy, int gm, int gd);
Ymd jdn_to_gregorian(qint64 jdn);
qint64 hijri_to_jdn(int hy, int hm, int hd);
Ymd jdn_to_hijri(qint64 jdn);
Ymd gregorian_to_hijri(int gy, int gm, int gd);
Ymd hijri_to_gregorian(int hy, int hm, int hd);

bool is_gregorian_leap(int gy);
// Whether Esfand of that year has 30 days.
bool is_jalali_leap(int jy);
// The month's length; 0 for a month outside 1 to 12.
int days_in_month(Calendar calendar, int year, int month);
// A Persian message for an invalid month or day; absent for a valid date (the year is not checked).
std::optional<QString> validate_date(Calendar calendar, int year, int month, int day);
// The month's name; empty for a month outside 1 to 12.
QString month_name_of(Calendar calendar, int month);

// The Gregorian calendar passes through unchanged; the others convert. The dates must be valid.
Ymd to_gregorian(Calendar calendar, const Ymd& date);
Ymd from_gregorian(Calendar calendar, const Ymd& gregorian);
qint64 date_to_jdn(Calendar calendar, const Ymd& date);
Ymd jdn_to_date(Calendar calendar, qint64 jdn);

// Persian weekday name of a Gregorian date; empty when the date is invalid or its year outside 1 to 9999.
QString weekday_name(int gy, int gm, int gd);

// Difference between two days: total days and whole years, months and days (never negative).
struct DateSpan {
    qint64 total_days = 0;
    int years = 0;
    int months = 0;
    int days = 0;

    bool operator==(const DateSpan& o) const {
        return total_days == o.total_days && years == o.years && months == o.months && days == o.days;
    }
    ordered_json to_dict() const;
    static DateSpan from_dict(const ordered_json& data);
};
// The order of the two days does not matter.
DateSpan date_span(qint64 jdn1, qint64 jdn2);

} // namespace tavindo
