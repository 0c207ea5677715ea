/*
 * Tests the text-facing date helpers. convert_dates_in_text finds year/month/day dates in free
 * text and rewrites them into another calendar. The format functions build the Persian strings
 * shown on the page, and parse_ymd reads a typed date without validating it. Converted dates come
 * out in Persian digits, either numeric with a zero-padded month and day, or spelled with the
 * month name.
 */
#include "persian/date_text.h"

#include "tests/support/qstring_printer.h"

#include <gtest/gtest.h>

using namespace tavindo;

namespace {
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}
} // namespace

// Each row gives input, source and target calendars, spelled or numeric output, expected text and
// expected count. A date is converted only with a three- or four-digit year and one separator used
// throughout. Persian and Arabic-Indic digits are read as well as ASCII. Two-digit years, mixed
// separators, five-digit years, three-digit days and invalid dates such as 1404/12/30 are left
// untouched and not counted.
TEST(DatesInText, ConvertsValidDatesOnly) {
    const struct {
        const char* text;
        Calendar from, to;
        bool spelled;
        const char* expected;
        int converted;
    } cases[] = {
        {"1404/6/12", Calendar::Jalali, Calendar::Gregorian, false, "۲۰۲۵/۰۹/۰۳", 1},
        {"1404/6/12", Calendar::Jalali, Calendar::Gregorian, true, "۳ سپتامبر ۲۰۲۵", 1},
        {"۱۴۰۴/۰۶/۱۲", Calendar::Jalali, Calendar::Gregorian, false, "۲۰۲۵/۰۹/۰۳", 1},
        {"١٤٠٤/٦/١٢", Calendar::Jalali, Calendar::Gregorian, false, "۲۰۲۵/۰۹/۰۳", 1},
        {"1404 . 6 . 12", Calendar::Jalali, Calendar::Gregorian, false, "۲۰۲۵/۰۹/۰۳", 1},
        {"2025-03-21", Calendar::Gregorian, Calendar::Jalali, false, "۱۴۰۴/۰۱/۰۱", 1},
        {"2025-03-21", Calendar::Gregorian, Calendar::Hijri, true, "۲۱ رمضان ۱۴۴۶", 1},
        {"2024-09-06", Calendar::Gregorian, Calendar::Hijri, true, "۲ ربیع\u200cالاول ۱۴۴۶", 1},
        {"0999/1/1", Calendar::Gregorian, Calendar::Gregorian, false, "۹۹۹/۰۱/۰۱", 1},
        {"12.5.3", Calendar::Jalali, Calendar::Gregorian, false, "12.5.3", 0},
        {"99/1/1", Calendar::Jalali, Calendar::Gregorian, false, "99/1/1", 0},
        {"1404/12/30", Calendar::Jalali, Calendar::Gregorian, false, "1404/12/30", 0},
        {"1404-6/12", Calendar::Jalali, Calendar::Gregorian, false, "1404-6/12", 0},
        {"11404/6/12", Calendar::Jalali, Calendar::Gregorian, false, "11404/6/12", 0},
        {"1404/6/125", Calendar::Jalali, Calendar::Gregorian, false, "1404/6/125", 0},
        {"نسخه 1.2.3 و تاریخ 1404/1/1 و 1403/12/30.", Calendar::Jalali, Calendar::Gregorian, false,
         "نسخه 1.2.3 و تاریخ ۲۰۲۵/۰۳/۲۱ و ۲۰۲۵/۰۳/۲۰.", 2},
        {"بدون تاریخ", Calendar::Jalali, Calendar::Gregorian, false, "بدون تاریخ", 0},
    };
    for (const auto& c : cases) {
        const TextDatesResult r = convert_dates_in_text(q(c.text), c.from, c.to, c.spelled);
        EXPECT_EQ(r.text, q(c.expected)) << c.text;
        EXPECT_EQ(r.converted, c.converted) << c.text;
    }
}

TEST(DatesInText, PageTexts) {
    EXPECT_EQ(format_date_spelled(Calendar::Jalali, {1404, 1, 1}), q("۱ فروردین ۱۴۰۴"));
    EXPECT_EQ(format_date_numeric({1404, 6, 12}), q("۱۴۰۴/۰۶/۱۲"));
    EXPECT_EQ(format_all_calendars({2025, 3, 21}),
              q("شمسی: ۱ فروردین ۱۴۰۴   •   میلادی: ۲۱ مارس ۲۰۲۵   •   قمری: ۲۱ رمضان ۱۴۴۶   •   روز هفته: جمعه"));
    // The span text gives the total days, the y/m/d breakdown and a week count: 29 days is 4 weeks
    // and 1 day.
    EXPECT_EQ(format_date_span({29, 0, 0, 29}), q("۲۹ روز اختلاف\n۰ سال و ۰ ماه و ۲۹ روز\n(۴ هفته و ۱ روز)"));
    const QStringList months = month_choices(Calendar::Jalali);
    ASSERT_EQ(months.size(), 12);
    EXPECT_EQ(months.first(), q("۱. فروردین"));
    EXPECT_EQ(months.last(), q("۱۲. اسفند"));
    EXPECT_EQ(dates_in_text_summary(3), q("۳ تاریخ تبدیل شد"));
    EXPECT_EQ(dates_in_text_summary(0), q("تاریخ معتبری در متن پیدا نشد (سال باید سه یا چهار رقمی باشد)"));
    // today_in depends on the clock, so the test only checks that its result is a valid date.
    const Ymd today = today_in(Calendar::Jalali);
    EXPECT_FALSE(validate_date(Calendar::Jalali, today.year, today.month, today.day));
}

TEST(DatesInText, ReadsTypedDates) {
    // Accepts / or - as the separator, spaces around the parts, and Persian digits. It returns
    // 1404/13/40 exactly as read. It rejects mixed separators, dots, missing or extra parts,
    // letters, the empty string and a three-digit month.
    EXPECT_EQ(parse_ymd(q("1404/1/1")), (Ymd{1404, 1, 1}));
    EXPECT_EQ(parse_ymd(q("۱۴۰۴-۰۱-۰۱")), (Ymd{1404, 1, 1}));
    EXPECT_EQ(parse_ymd(q(" 2025 / 3 / 21 ")), (Ymd{2025, 3, 21}));
    EXPECT_EQ(parse_ymd(q("1404/13/40")), (Ymd{1404, 13, 40})); // read, not validated
    for (const char* bad : {"1404/1-1", "abc", "1404/1", "1404.1.1", "", "1404/1/1/1", "1404/123/1"})
        EXPECT_FALSE(parse_ymd(q(bad))) << bad;
}
