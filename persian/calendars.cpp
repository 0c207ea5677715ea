/*
 * Converts dates among the Jalali, Gregorian and tabular Hijri calendars, and derives month
 * lengths, validity, names, weekdays and spans from those conversions. Gregorian is the hub:
 * Jalali converts to and from it by direct day counting, while Hijri goes through Julian day
 * numbers via gregorian_to_jdn and jdn_to_gregorian. Jalali leap years and Hijri month lengths are
 * not tabulated; they are recovered by converting and comparing, so they rely on the conversions
 * agreeing with each other. Every division uses _idiv and _imod, so counts that go negative before
 * a formula's base point still land on the right day.
 */
#include "persian/calendars.h"

#include "common/digits.h"

#include <algorithm>

namespace tavindo {

// Indexed by int(Calendar): entry 0 must stay Jalali, 1 Gregorian and 2 Hijri, because
// calendar_name and calendar_of rely on that order.
const QStringList CALENDARS = {QStringLiteral("شمسی"), QStringLiteral("میلادی"), QStringLiteral("قمری")};

const QStringList JALALI_MONTH_NAMES = {
    QStringLiteral("فروردین"), QStringLiteral("اردیبهشت"), QStringLiteral("خرداد"), QStringLiteral("تیر"),
    QStringLiteral("مرداد"),   QStringLiteral("شهریور"),   QStringLiteral("مهر"),   QStringLiteral("آبان"),
    QStringLiteral("آذر"),     QStringLiteral("دی"),       QStringLiteral("بهمن"),  QStringLiteral("اسفند"),
};
const QStringList GREGORIAN_MONTH_NAMES = {
    QStringLiteral("ژانویه"),  QStringLiteral("فوریه"), QStringLiteral("مارس"),   QStringLiteral("آوریل"),
    QStringLiteral("مه"),      QStringLiteral("ژوئن"),  QStringLiteral("ژوئیه"),  QStringLiteral("اوت"),
    QStringLiteral("سپتامبر"), QStringLiteral("اکتبر"), QStringLiteral("نوامبر"), QStringLiteral("دسامبر"),
};
const QStringList HIJRI_MONTH_NAMES = {
    QStringLiteral("محرم"),
    QStringLiteral("صفر"),
    QStringLiteral("ربیع\u200cالاول"),
    QStringLiteral("ربیع\u200cالثانی"),
    QStringLiteral("جمادی\u200cالاول"),
    QStringLiteral("جمادی\u200cالثانی"),
    QStringLiteral("رجب"),
    QStringLiteral("شعبان"),
    QStringLiteral("رمضان"),
    QStringLiteral("شوال"),
    QStringLiteral("ذی\u200cالقعده"),
    QStringLiteral("ذی\u200cالحجه"),
};
// Monday comes first because a Julian day number that is 0 mod 7 falls on a Monday; weekday_name
// indexes this list directly by that remainder.
const QStringList WEEKDAY_NAMES_FA = {
    QStringLiteral("دوشنبه"),        QStringLiteral("سه\u200cشنبه"), QStringLiteral("چهارشنبه"),
    QStringLiteral("پنج\u200cشنبه"), QStringLiteral("جمعه"),         QStringLiteral("شنبه"),
    QStringLiteral("یک\u200cشنبه"),
};

namespace {

const int GREGORIAN_MONTH_DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Days of a common year before the first of each month; gregorian_to_jalali adds the leap day
// itself for months after February.
const int DAYS_BEFORE_MONTH[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

int gregorian_month_length(qint64 gy, int gm) {
    // Same leap rule as is_gregorian_leap, on a 64-bit year: 1900 is common, while 2000 and 2024
    // are leap.
    const bool leap = (_imod(gy, 4) == 0 && _imod(gy, 100) != 0) || _imod(gy, 400) == 0;
    // gm must be 1 to 12. Callers keep it there: the month walk in jalali_to_gregorian stops at
    // 12, and date_span wraps month 0 to 12.
    return gm == 2 && leap ? 29 : GREGORIAN_MONTH_DAYS[gm - 1];
}

} // namespace

// ---- names -------------------------------------------------------------------------------------------

Calendar calendar_of(const QString& name) {
    if (name == CALENDARS[0])
        return Calendar::Jalali;
    if (name == CALENDARS[1])
        return Calendar::Gregorian;
    // Any name that is neither of the first two, including an empty or misspelled one, becomes
    // Hijri.
    return Calendar::Hijri;
}

QString calendar_name(Calendar calendar) {
    return CALENDARS[int(calendar)];
}

std::optional<Calendar> parse_calendar_key(const QString& key) {
    // Trimmed and lower-cased, so " Jalali " matches; lower-casing leaves the Persian names as
    // they are.
    const QString k = key.trimmed().toLower();
    if (k == QLatin1String("jalali") || k == CALENDARS[0])
        return Calendar::Jalali;
    if (k == QLatin1String("gregorian") || k == CALENDARS[1])
        return Calendar::Gregorian;
    if (k == QLatin1String("hijri") || k == CALENDARS[2])
        return Calendar::Hijri;
    return std::nullopt;
}

QString month_name_of(Calendar calendar, int month) {
    if (month < 1 || month > 12)
        return QString();
    switch (calendar) {
    case Calendar::Jalali:
        return JALALI_MONTH_NAMES[month - 1];
    case Calendar::Gregorian:
        return GREGORIAN_MONTH_NAMES[month - 1];
    case Calendar::Hijri:
        // Hijri breaks out of the switch so the single return after it covers that path.
        break;
    }
    return HIJRI_MONTH_NAMES[month - 1];
}

// ---- records --------------------------------------------------------------------------------------------

ordered_json Ymd::to_dict() const {
    return ordered_json{{"year", year}, {"month", month}, {"day", day}};
}

// Missing keys read as 0, so an empty object gives the date 0-0-0, which validate_date rejects for
// its month.
Ymd Ymd::from_dict(const ordered_json& data) {
    return Ymd{json_get<int>(data, "year", 0), json_get<int>(data, "month", 0), json_get<int>(data, "day", 0)};
}

ordered_json DateSpan::to_dict() const {
    return ordered_json{{"total_days", total_days}, {"years", years}, {"months", months}, {"days", days}};
}

DateSpan DateSpan::from_dict(const ordered_json& data) {
    DateSpan s;
    s.total_days = json_get<qint64>(data, "total_days", 0);
    s.years = json_get<int>(data, "years", 0);
    s.months = json_get<int>(data, "months", 0);
    s.days = json_get<int>(data, "days", 0);
    return s;
}

// ---- conversions ----------------------------------------------------------------------------------------

Ymd jalali_to_gregorian(int jy, int jm, int jd) {
    // Counts days up to the Jalali date, with the 8 and the 4 terms adding extra days per 33-year
    // group. Months 1 to 6 have 31 days (186 for the first half year) and the rest 30. The count
    // is then split into 400-year (146097 days), century (36524), 4-year (1461) and single-year
    // blocks.
    const qint64 y = qint64(jy) + 1595;
    qint64 days = -355668 + 365 * y + 8 * _idiv(y, 33) + _idiv(_imod(y, 33) + 3, 4) + jd +
                  (jm < 7 ? 31 * qint64(jm - 1) : 30 * qint64(jm - 7) + 186);
    qint64 gy = 400 * _idiv(days, 146097);
    days = _imod(days, 146097);
    // After the first century of a 400-year block, each century begins with a common year; adding
    // a day once past its first 365 lets the uniform 1461-day split below still land on the right
    // dates.
    if (days > 36524) {
        gy += 100 * _idiv(days - 1, 36524);
        days = _imod(days - 1, 36524);
        if (days >= 365)
            days += 1;
    }
    gy += 4 * _idiv(days, 1461);
    days = _imod(days, 1461);
    // In a 4-year block the first year has 366 days, so only counts above 365 fall into the later
    // years, each 365 days long.
    if (days > 365) {
        gy += _idiv(days - 1, 365);
        days = _imod(days - 1, 365);
    }
    // For 1404-1-1 the split leaves gy = 2025 and days = 79, so gd = 80; subtracting 31 for
    // January and 28 for February gives 21 March 2025.
    qint64 gd = days + 1;
    int gm = 1;
    // Subtracts month lengths in turn; gm < 12 keeps the index in range, and December takes
    // whatever remains.
    while (gm < 12 && gd > gregorian_month_length(gy, gm)) {
        gd -= gregorian_month_length(gy, gm);
        ++gm;
    }
    return Ymd{int(gy), gm, int(gd)};
}

Ymd gregorian_to_jalali(int gy, int gm, int gd) {
    // n counts days from 1 January 1600, where n = 0. The three division terms count the leap
    // years from 1600 up to the year before gy, and one more day is added from March on in a leap
    // year.
    const qint64 y = qint64(gy) - 1600;
    const int m = gm - 1;
    const qint64 d = gd - 1;
    qint64 n = 365 * y + _idiv(y + 3, 4) - _idiv(y + 99, 100) + _idiv(y + 399, 400) + DAYS_BEFORE_MONTH[m] +
               (m > 1 && is_gregorian_leap(gy) ? 1 : 0) + d;
    qint64 j = n - 79;
    // The rest is split into 33-year cycles of 12053 days (33 × 365 + 8), then 4-year blocks of
    // 1461 days whose first year has 366 days, then single years of 365.
    const qint64 cycles = _idiv(j, 12053);
    j = _imod(j, 12053);
    qint64 jy = 979 + 33 * cycles + 4 * _idiv(j, 1461);
    j = _imod(j, 1461);
    if (j >= 366) {
        jy += _idiv(j - 1, 365);
        j = _imod(j - 1, 365);
    }
    // Months 1 to 6 take the first 186 days (6 × 31) and the rest 30 each, so j = 186 gives month
    // 7, day 1.
    if (j < 186)
        return Ymd{int(jy), int(1 + _idiv(j, 31)), int(1 + _imod(j, 31))};
    return Ymd{int(jy), int(7 + _idiv(j - 186, 30)), int(1 + _imod(j - 186, 30))};
}

qint64 gregorian_to_jdn(int gy, int gm, int gd) {
    // a is 1 for January and February and 0 otherwise, so the year is counted from March and the
    // leap day falls at its end; (153m + 2)/5 gives the days before month m of that March-based
    // year. For 1 January 2000: a = 1, y = 6799, m = 10, and the result is 2451545.
    const qint64 a = _idiv(14 - gm, 12);
    const qint64 y = qint64(gy) + 4800 - a;
    const qint64 m = gm + 12 * a - 3;
    return gd + _idiv(153 * m + 2, 5) + 365 * y + _idiv(y, 4) - _idiv(y, 100) + _idiv(y, 400) - 32045;
}

Ymd jdn_to_gregorian(qint64 jdn) {
    // Runs gregorian_to_jdn backwards on the same March-based year: b and d split off centuries
    // and 4-year groups, and m is the month counted from March. m/10 is 1 only for January and
    // February, which moves them into the next calendar year.
    const qint64 a = jdn + 32044;
    const qint64 b = _idiv(4 * a + 3, 146097);
    const qint64 c = a - _idiv(146097 * b, 4);
    const qint64 d = _idiv(4 * c + 3, 1461);
    const qint64 e = c - _idiv(1461 * d, 4);
    const qint64 m = _idiv(5 * e + 2, 153);
    const qint64 day = e - _idiv(153 * m + 2, 5) + 1;
    const qint64 month = m + 3 - 12 * _idiv(m, 10);
    const qint64 year = 100 * b + d - 4800 + _idiv(m, 10);
    return Ymd{int(year), int(month), int(day)};
}

// Months alternate 30 and 29 days from month 1. _idiv(3 + 11·hy, 30) adds the 11 leap days of each
// 30-year cycle, and each leap day gives month 12 a 30th day. Inputs are not checked, so month 13
// or day 40 simply count on into later dates.
qint64 hijri_to_jdn(int hy, int hm, int hd) {
    // ceiling(29.5 · (hm − 1)) = floor((59 · (hm − 1) + 1) / 2)
    return hd + _idiv(59 * qint64(hm - 1) + 1, 2) + 354 * qint64(hy - 1) + _idiv(3 + 11 * qint64(hy), 30) +
           _ISLAMIC_EPOCH_JDN - 1;
}

Ymd jdn_to_hijri(qint64 jdn) {
    // Estimates the year from the day count, then steps months forward while the next month's
    // first day is not after jdn. The day is the offset from that month's start, and finding it
    // takes up to 12 calls to hijri_to_jdn.
    const qint64 hy = _idiv(30 * (jdn - _ISLAMIC_EPOCH_JDN) + 10646, 10631);
    int hm = 1;
    while (hm < 12 && hijri_to_jdn(int(hy), hm + 1, 1) <= jdn)
        ++hm;
    const qint64 hd = jdn - hijri_to_jdn(int(hy), hm, 1) + 1;
    return Ymd{int(hy), hm, int(hd)};
}

Ymd gregorian_to_hijri(int gy, int gm, int gd) {
    // There is no direct Hijri–Gregorian formula here; both directions pass through the Julian day
    // number.
    return jdn_to_hijri(gregorian_to_jdn(gy, gm, gd));
}

Ymd hijri_to_gregorian(int hy, int hm, int hd) {
    return jdn_to_gregorian(hijri_to_jdn(hy, hm, hd));
}

// ---- lengths and validation ---------------------------------------------------------------------------------

bool is_gregorian_leap(int gy) {
    return (_imod(gy, 4) == 0 && _imod(gy, 100) != 0) || _imod(gy, 400) == 0;
}

bool is_jalali_leap(int jy) {
    // Converts Esfand 30 to Gregorian and back. In a common year that day does not exist and
    // returns as 1 Farvardin of the next year, so the comparison fails.
    const Ymd g = jalali_to_gregorian(jy, 12, 30);
    return gregorian_to_jalali(g.year, g.month, g.day) == Ymd{jy, 12, 30};
}

int days_in_month(Calendar calendar, int year, int month) {
    if (month < 1 || month > 12)
        return 0;
    switch (calendar) {
    case Calendar::Jalali:
        if (month <= 6)
            return 31;
        if (month <= 11)
            return 30;
        // Only Esfand varies: 30 days in a leap year, otherwise 29.
        return is_jalali_leap(year) ? 30 : 29;
    case Calendar::Gregorian:
        return gregorian_month_length(year, month);
    case Calendar::Hijri:
        break;
    }
    // A Hijri month's length is the gap between its first day and the next month's, with month 12
    // rolling into month 1 of year + 1. Through hijri_to_jdn this gives 30 for odd months and 29
    // for even ones, except 30 for month 12 in a leap year.
    const qint64 next = month == 12 ? hijri_to_jdn(year + 1, 1, 1) : hijri_to_jdn(year, month + 1, 1);
    return int(next - hijri_to_jdn(year, month, 1));
}

std::optional<QString> validate_date(Calendar calendar, int year, int month, int day) {
    if (month < 1 || month > 12)
        return QStringLiteral("شماره ماه باید بین ۱ تا ۱۲ باشد.");
    const int length = days_in_month(calendar, year, month);
    // The message names the month, the year and the real length: day 30 of Esfand in a common year
    // reports 29 days.
    if (day < 1 || day > length) {
        return QStringLiteral("ماه %1 در سال %2 فقط %3 روز دارد.")
            .arg(month_name_of(calendar, month), persianize_digits(QString::number(year)),
                 persianize_digits(QString::number(length)));
    }
    return std::nullopt;
}

// ---- calendar dispatch ----------------------------------------------------------------------------------------

Ymd to_gregorian(Calendar calendar, const Ymd& date) {
    switch (calendar) {
    case Calendar::Jalali:
        return jalali_to_gregorian(date.year, date.month, date.day);
    case Calendar::Gregorian:
        return date;
    case Calendar::Hijri:
        break;
    }
    return hijri_to_gregorian(date.year, date.month, date.day);
}

Ymd from_gregorian(Calendar calendar, const Ymd& g) {
    switch (calendar) {
    case Calendar::Jalali:
        return gregorian_to_jalali(g.year, g.month, g.day);
    case Calendar::Gregorian:
        return g;
    case Calendar::Hijri:
        break;
    }
    return gregorian_to_hijri(g.year, g.month, g.day);
}

// Every calendar reaches a JDN by way of its Gregorian date, so an invalid input date yields
// whatever the conversions compute rather than an error.
qint64 date_to_jdn(Calendar calendar, const Ymd& date) {
    const Ymd g = to_gregorian(calendar, date);
    return gregorian_to_jdn(g.year, g.month, g.day);
}

Ymd jdn_to_date(Calendar calendar, qint64 jdn) {
    const Ymd g = jdn_to_gregorian(jdn);
    return from_gregorian(calendar, g);
}

QString weekday_name(int gy, int gm, int gd) {
    // validate_date returns a message only for an invalid date, so a present optional means
    // invalid. For 1 January 2000 the JDN is 2451545 with remainder 5, which gives شنبه.
    if (gy < 1 || gy > 9999 || validate_date(Calendar::Gregorian, gy, gm, gd))
        return QString();
    return WEEKDAY_NAMES_FA[int(_imod(gregorian_to_jdn(gy, gm, gd), 7))];
}

// ---- difference -------------------------------------------------------------------------------------------------

DateSpan date_span(qint64 jdn1, qint64 jdn2) {
    // Both days are turned into Gregorian dates and subtracted field by field; total_days stays
    // the exact gap whatever the field arithmetic gives.
    const qint64 earlier = std::min(jdn1, jdn2);
    const qint64 later = std::max(jdn1, jdn2);
    const Ymd a = jdn_to_gregorian(earlier);
    const Ymd b = jdn_to_gregorian(later);
    DateSpan span;
    span.total_days = later - earlier;
    span.years = b.year - a.year;
    span.months = b.month - a.month;
    span.days = b.day - a.day;
    // Borrow the month before the later date's month, and the one before that while days stay negative
    // (31 January to 1 March is 29 days, not 1 month and −2 days).
    int borrow_year = b.year;
    int borrow_month = b.month;
    // Each borrow steps one month back from the later date's month and adds that month's length.
    // In 2024, 31 January to 1 March borrows February (29) and then January (31), giving 30 days.
    while (span.days < 0) {
        if (--borrow_month < 1) {
            borrow_month = 12;
            --borrow_year;
        }
        span.months -= 1;
        span.days += gregorian_month_length(borrow_year, borrow_month);
    }
    // A negative month count is paid for with a year: 15 November 2023 to 10 February 2024 gives 1
    // year −10 months 26 days, which becomes 2 months 26 days.
    while (span.months < 0) {
        span.years -= 1;
        span.months += 12;
    }
    return span;
}

} // namespace tavindo
