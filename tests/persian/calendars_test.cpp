/*
 * Tests the calendar layer, which converts Jalali, Gregorian and Hijri dates through a Julian Day
 * Number (JDN). The tests cover fixed known days, month lengths, validation messages, names, day
 * spans and JSON records. Two broad checks go beyond single values. One reads a golden TSV table
 * and checks, for each row, every conversion direction, validity and weekday. The other walks five
 * Jalali centuries and confirms that each calendar moves forward exactly one day, or across one
 * month boundary, per JDN. The local operator<< and PrintTo let gtest print Ymd and DateSpan
 * values in failure messages.
 */
#include "persian/calendars.h"

#include "tests/support/qstring_printer.h"
#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace tavindo;

namespace {

// Turns UTF-8 source literals into QString, so the Persian expectations compare as text rather
// than as bytes.
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

namespace tavindo {
// Streams a Ymd as year-month-day without padding, so {2025,3,21} prints "2025-3-21". The messages
// after failed assertions use it.
std::ostream& operator<<(std::ostream& os, const Ymd& d) {
    return os << d.year << '-' << d.month << '-' << d.day;
}
// gtest finds this overload through argument-dependent lookup, because it sits in the same
// namespace as DateSpan.
void PrintTo(const DateSpan& s, std::ostream* os) {
    *os << s.total_days << " days = " << s.years << "y " << s.months << "m " << s.days << "d";
}
} // namespace tavindo

// The helpers round toward negative infinity. -7/2 is -3.5, so _idiv gives -4 and _imod gives -7 -
// 2*(-4) = 1. The remainder therefore stays in [0, divisor) even for negative dividends.
TEST(Calendars, FloorDivision) {
    EXPECT_EQ(_idiv(7, 2), 3);
    EXPECT_EQ(_idiv(-7, 2), -4);
    EXPECT_EQ(_idiv(-8, 2), -4);
    EXPECT_EQ(_imod(-7, 2), 1);
    EXPECT_EQ(_imod(-1, 7), 6);
    EXPECT_EQ(_imod(14, 7), 0);
}

TEST(Calendars, KnownDays) {
    EXPECT_EQ(jalali_to_gregorian(1404, 1, 1), (Ymd{2025, 3, 21}));
    EXPECT_EQ(jalali_to_gregorian(1403, 12, 30), (Ymd{2025, 3, 20}));
    EXPECT_EQ(jalali_to_gregorian(1399, 12, 30), (Ymd{2021, 3, 20}));
    EXPECT_EQ(gregorian_to_jalali(2024, 3, 20), (Ymd{1403, 1, 1}));
    EXPECT_EQ(gregorian_to_jalali(2025, 3, 21), (Ymd{1404, 1, 1}));
    EXPECT_EQ(gregorian_to_hijri(2025, 3, 21), (Ymd{1446, 9, 21}));
    EXPECT_EQ(hijri_to_gregorian(1446, 9, 1), (Ymd{2025, 3, 1}));
    // 2451545 is the standard Julian Day Number of 2000-01-01 in the proleptic Gregorian calendar.
    EXPECT_EQ(gregorian_to_jdn(2000, 1, 1), 2451545);
    EXPECT_EQ(jdn_to_gregorian(2451545), (Ymd{2000, 1, 1}));
    // The epoch constant must be the JDN of Hijri 1/1/1. The next line reads 1948440 back as
    // 1/1/1, and the line after ties that day to 622-07-19 Gregorian.
    EXPECT_EQ(hijri_to_jdn(1, 1, 1), _ISLAMIC_EPOCH_JDN);
    EXPECT_EQ(jdn_to_hijri(1948440), (Ymd{1, 1, 1}));
    EXPECT_EQ(hijri_to_gregorian(1, 1, 1), (Ymd{622, 7, 19}));
    EXPECT_EQ(weekday_name(2025, 3, 21), q("جمعه"));
    // Two-part day names contain a zero-width non-joiner (U+200C), so they are built with
    // QStringLiteral and an escape instead of q.
    EXPECT_EQ(weekday_name(2025, 3, 20), QStringLiteral("پنج\u200cشنبه"));
    EXPECT_EQ(weekday_name(2025, 3, 18), QStringLiteral("سه\u200cشنبه"));
    EXPECT_EQ(weekday_name(2025, 3, 23), QStringLiteral("یک\u200cشنبه"));
}

// weekday_name returns an empty string for impossible dates, such as 2025-02-29 or month 13, and
// for years outside 1..9999. Both ends of the allowed range are checked against real names.
TEST(Calendars, WeekdayOnlyForValidDatesInYears1To9999) {
    EXPECT_EQ(weekday_name(2025, 2, 29), QString());
    EXPECT_EQ(weekday_name(2025, 13, 1), QString());
    EXPECT_EQ(weekday_name(0, 1, 1), QString());
    EXPECT_EQ(weekday_name(10000, 1, 1), QString());
    EXPECT_EQ(weekday_name(1, 1, 1), q("دوشنبه"));
    EXPECT_EQ(weekday_name(9999, 12, 31), q("جمعه"));
}

// Collects the leap years in 1390..1412. The gap from 1403 to 1408 is five years, so the rule is
// not a plain four-year cycle.
TEST(Calendars, JalaliLeapYears) {
    EXPECT_TRUE(is_jalali_leap(1403));
    EXPECT_FALSE(is_jalali_leap(1404));
    QList<int> leap;
    for (int y = 1390; y <= 1412; ++y) {
        if (is_jalali_leap(y))
            leap << y;
    }
    EXPECT_EQ(leap, (QList<int>{1391, 1395, 1399, 1403, 1408, 1412}));
}

// Each row gives a calendar, year, month and expected length. Months 0, 13 and -1 yield 0 rather
// than failing. 1900 gives 28 days and 2000 gives 29, which follows the Gregorian century rule.
TEST(Calendars, MonthLengths) {
    const struct {
        Calendar calendar;
        int year, month, days;
    } cases[] = {
        {Calendar::Jalali, 1404, 1, 31},    {Calendar::Jalali, 1404, 6, 31},    {Calendar::Jalali, 1404, 7, 30},
        {Calendar::Jalali, 1404, 11, 30},   {Calendar::Jalali, 1404, 12, 29},   {Calendar::Jalali, 1403, 12, 30},
        {Calendar::Gregorian, 2024, 2, 29}, {Calendar::Gregorian, 2025, 2, 28}, {Calendar::Gregorian, 1900, 2, 28},
        {Calendar::Gregorian, 2000, 2, 29}, {Calendar::Gregorian, 2025, 4, 30}, {Calendar::Gregorian, 2025, 12, 31},
        {Calendar::Hijri, 1446, 1, 30},     {Calendar::Hijri, 1446, 2, 29},     {Calendar::Hijri, 1446, 12, 29},
        {Calendar::Hijri, 1445, 12, 30},    {Calendar::Jalali, 1404, 0, 0},     {Calendar::Gregorian, 2025, 13, 0},
        {Calendar::Hijri, 1446, -1, 0},
    };
    // The streamed calendar index and date name the failing row, since a loop would otherwise hide
    // which case broke.
    for (const auto& c : cases)
        EXPECT_EQ(days_in_month(c.calendar, c.year, c.month), c.days)
            << int(c.calendar) << ' ' << c.year << '/' << c.month;
}

// validate_date returns nullopt for a valid date and a Persian message otherwise, with the numbers
// in Persian digits. Day 0 gets the same month-length message as a day past the end.
TEST(Calendars, Validation) {
    EXPECT_EQ(validate_date(Calendar::Jalali, 1404, 12, 30),
              std::optional<QString>(q("ماه اسفند در سال ۱۴۰۴ فقط ۲۹ روز دارد.")));
    EXPECT_EQ(validate_date(Calendar::Jalali, 1404, 13, 1),
              std::optional<QString>(q("شماره ماه باید بین ۱ تا ۱۲ باشد.")));
    EXPECT_EQ(validate_date(Calendar::Gregorian, 2025, 0, 1),
              std::optional<QString>(q("شماره ماه باید بین ۱ تا ۱۲ باشد.")));
    EXPECT_EQ(validate_date(Calendar::Gregorian, 2025, 2, 0),
              std::optional<QString>(q("ماه فوریه در سال ۲۰۲۵ فقط ۲۸ روز دارد.")));
    EXPECT_EQ(validate_date(Calendar::Hijri, 1446, 11, 31),
              std::optional<QString>(QStringLiteral("ماه ذی\u200cالقعده در سال ۱۴۴۶ فقط ۳۰ روز دارد.")));
    EXPECT_FALSE(validate_date(Calendar::Jalali, 1403, 12, 30));
    EXPECT_FALSE(validate_date(Calendar::Gregorian, 2024, 2, 29));
    EXPECT_FALSE(validate_date(Calendar::Hijri, 1, 1, 1));
}

TEST(Calendars, Names) {
    // CALENDARS holds the display names in enum order: Jalali, Gregorian, Hijri.
    EXPECT_EQ(CALENDARS, (QStringList{q("شمسی"), q("میلادی"), q("قمری")}));
    EXPECT_EQ(month_name_of(Calendar::Jalali, 12), q("اسفند"));
    EXPECT_EQ(month_name_of(Calendar::Gregorian, 9), q("سپتامبر"));
    EXPECT_EQ(month_name_of(Calendar::Hijri, 3), QStringLiteral("ربیع\u200cالاول"));
    EXPECT_EQ(month_name_of(Calendar::Hijri, 6), QStringLiteral("جمادی\u200cالثانی"));
    EXPECT_EQ(month_name_of(Calendar::Hijri, 11), QStringLiteral("ذی\u200cالقعده"));
    EXPECT_EQ(month_name_of(Calendar::Hijri, 12), QStringLiteral("ذی\u200cالحجه"));
    EXPECT_EQ(month_name_of(Calendar::Jalali, 0), QString());
    EXPECT_EQ(month_name_of(Calendar::Jalali, 13), QString());
    EXPECT_EQ(WEEKDAY_NAMES_FA.size(), 7);
    EXPECT_EQ(WEEKDAY_NAMES_FA[1], QStringLiteral("سه\u200cشنبه"));

    EXPECT_EQ(calendar_of(q("شمسی")), Calendar::Jalali);
    EXPECT_EQ(calendar_of(q("میلادی")), Calendar::Gregorian);
    EXPECT_EQ(calendar_of(q("قمری")), Calendar::Hijri);
    // calendar_of falls back to Hijri for any name it does not know. parse_calendar_key instead
    // returns an empty optional for an unknown key. It matches "Jalali" and "gregorian" regardless
    // of case and also accepts a Persian name.
    EXPECT_EQ(calendar_of(q("anything")), Calendar::Hijri);
    EXPECT_EQ(parse_calendar_key(q("Jalali")), Calendar::Jalali);
    EXPECT_EQ(parse_calendar_key(q("gregorian")), Calendar::Gregorian);
    EXPECT_EQ(parse_calendar_key(q("قمری")), Calendar::Hijri);
    EXPECT_FALSE(parse_calendar_key(q("julian")));
}

// Each row gives from, to and the span {total_days, years, months, days}, and each row runs in
// both directions, so date_span must order its arguments itself. For example, 2025-01-31 to
// 2025-03-31 is 59 days, exactly 2 months and 0 days. 2025-01-31 to 2025-03-01 forms no whole
// month and stays 29 plain days.
TEST(Calendars, Spans) {
    const struct {
        Ymd from, to;
        DateSpan span;
    } cases[] = {
        {{2024, 1, 1}, {2025, 1, 1}, {366, 1, 0, 0}},  {{2025, 3, 15}, {2025, 4, 10}, {26, 0, 0, 26}},
        {{2025, 1, 31}, {2025, 3, 1}, {29, 0, 0, 29}}, // borrows February, then January
        {{2024, 1, 31}, {2024, 3, 1}, {30, 0, 0, 30}}, {{2025, 1, 31}, {2025, 3, 31}, {59, 0, 2, 0}},
        {{2025, 1, 28}, {2025, 3, 1}, {32, 0, 1, 1}}, // one borrow is enough: unchanged
        {{2025, 1, 30}, {2025, 3, 1}, {30, 0, 0, 30}}, {{2024, 12, 31}, {2025, 1, 1}, {1, 0, 0, 1}},
        {{2023, 5, 31}, {2025, 7, 1}, {762, 2, 1, 0}}, {{2025, 3, 21}, {2025, 3, 21}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const qint64 a = gregorian_to_jdn(c.from.year, c.from.month, c.from.day);
        const qint64 b = gregorian_to_jdn(c.to.year, c.to.month, c.to.day);
        EXPECT_EQ(date_span(a, b), c.span) << c.from << " -> " << c.to;
        EXPECT_EQ(date_span(b, a), c.span) << c.to << " -> " << c.from;
    }
}

// Sweeps 800 start days, each paired with ends every 13 days up to 800 ahead. Every span must have
// non-negative parts, fewer than 12 months, fewer than 62 days, and total_days equal to b - a.
TEST(Calendars, SpansAreNeverNegative) {
    const qint64 start = gregorian_to_jdn(2023, 1, 1);
    for (qint64 a = start; a < start + 800; a += 1) {
        for (qint64 b = a; b < a + 800; b += 13) {
            const DateSpan s = date_span(a, b);
            ASSERT_GE(s.years, 0);
            ASSERT_GE(s.months, 0);
            ASSERT_LT(s.months, 12);
            ASSERT_GE(s.days, 0);
            ASSERT_LT(s.days, 62);
            ASSERT_EQ(s.total_days, b - a);
        }
    }
}

// Sampled days over Jalali years 1 to 3000, computed by an independent program
// (tests/data/persian/make_calendar_golden.py) and checked against ICU by compare_calendars_icu.py.
TEST(Calendars, AgreeWithGoldenTable) {
    // TAVINDO_TEST_DATA is a build-time string macro. Literal concatenation joins it with the
    // file's relative path.
    QFile file(QStringLiteral(TAVINDO_TEST_DATA "/persian/calendar_golden.tsv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    int rows = 0;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(QLatin1Char('\t'));
        // Each row has 11 tab-separated fields: the JDN, Jalali y/m/d, Gregorian y/m/d, Hijri
        // y/m/d, and an index into WEEKDAY_NAMES_FA.
        ASSERT_EQ(f.size(), 11);
        const qint64 jdn = f[0].toLongLong();
        const Ymd j{f[1].toInt(), f[2].toInt(), f[3].toInt()};
        const Ymd g{f[4].toInt(), f[5].toInt(), f[6].toInt()};
        const Ymd h{f[7].toInt(), f[8].toInt(), f[9].toInt()};
        ASSERT_EQ(gregorian_to_jdn(g.year, g.month, g.day), jdn) << g;
        ASSERT_EQ(jdn_to_gregorian(jdn), g) << jdn;
        ASSERT_EQ(gregorian_to_jalali(g.year, g.month, g.day), j) << g;
        ASSERT_EQ(jalali_to_gregorian(j.year, j.month, j.day), g) << j;
        ASSERT_EQ(gregorian_to_hijri(g.year, g.month, g.day), h) << g;
        ASSERT_EQ(hijri_to_gregorian(h.year, h.month, h.day), g) << h;
        ASSERT_FALSE(validate_date(Calendar::Jalali, j.year, j.month, j.day)) << j;
        ASSERT_FALSE(validate_date(Calendar::Hijri, h.year, h.month, h.day)) << h;
        // weekday_name only answers for years 1..9999, so rows before Gregorian year 1 skip the
        // weekday check.
        if (g.year >= 1) {
            ASSERT_EQ(weekday_name(g.year, g.month, g.day), WEEKDAY_NAMES_FA[f[10].toInt()]) << g;
        }
        ++rows;
    }
    // Requiring more than 2000 rows keeps a truncated or empty table from passing silently.
    EXPECT_GT(rows, 2000);
}

// Every day of five centuries: each calendar goes forward one day at a time and converts back.
TEST(Calendars, EveryDayRoundTrips) {
    // The range is given in Jalali terms, and all three calendars walk the same JDN span. The walk
    // starts from the day before, so the first step already has a predecessor to compare with.
    const qint64 first = date_to_jdn(Calendar::Jalali, {1200, 1, 1});
    const qint64 last = date_to_jdn(Calendar::Jalali, {1700, 1, 1});
    for (const Calendar calendar : {Calendar::Jalali, Calendar::Gregorian, Calendar::Hijri}) {
        Ymd previous = jdn_to_date(calendar, first - 1);
        for (qint64 jdn = first; jdn <= last; ++jdn) {
            const Ymd g = jdn_to_gregorian(jdn);
            const Ymd date = from_gregorian(calendar, g);
            ASSERT_EQ(to_gregorian(calendar, date), g) << int(calendar) << ' ' << date;
            ASSERT_EQ(date_to_jdn(calendar, date), jdn);
            ASSERT_FALSE(validate_date(calendar, date.year, date.month, date.day)) << int(calendar) << ' ' << date;
            // A step is accepted in one of two cases. Either it is the next day of the same month,
            // or it is day 1 right after the previous month's last day, which includes the roll
            // from month 12 of one year to month 1 of the next.
            const bool next_day =
                date.year == previous.year && date.month == previous.month && date.day == previous.day + 1;
            const bool new_month = date.day == 1 &&
                                   previous.day == days_in_month(calendar, previous.year, previous.month) &&
                                   ((date.year == previous.year && date.month == previous.month + 1) ||
                                    (date.year == previous.year + 1 && date.month == 1 && previous.month == 12));
            ASSERT_TRUE(next_day || new_month) << int(calendar) << ' ' << previous << " then " << date;
            previous = date;
        }
    }
}

// to_dict and from_dict round-trip through ordered_json. A non-numeric or missing field reads as
// 0, so {"year":"x","month":2} gives {0,2,0}. A JSON array instead of an object gives a default
// DateSpan.
TEST(Calendars, RecordsRoundTrip) {
    const Ymd d{1404, 1, 1};
    EXPECT_EQ(Ymd::from_dict(d.to_dict()), d);
    EXPECT_EQ(Ymd::from_dict(ordered_json::parse(R"({"year":"x","month":2})")), (Ymd{0, 2, 0}));
    const DateSpan s{29, 0, 0, 29};
    EXPECT_EQ(DateSpan::from_dict(s.to_dict()), s);
    EXPECT_EQ(DateSpan::from_dict(ordered_json::array()), DateSpan{});
}
