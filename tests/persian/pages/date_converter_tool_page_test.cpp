/*
 * Drives the date converter page through its widgets the way a user would, using the PageTest
 * fixture's `page`. It checks the result labels, the warning dialogs recorded by dialog_seams, and
 * the toasts and clipboard through the test helpers. The tests cover the start state, day-range
 * clamping, conversion between the solar, Gregorian and lunar calendars, invalid dates, copying,
 * the today button, the span between two dates, dates found inside free text, and the digit spin
 * boxes. The order in which widgets are set matters, because the day box's maximum follows the
 * chosen calendar, year and month.
 */
#include "kit/widgets/cards.h"
#include "persian/date_text.h"
#include "persian/pages/date_converter_tool_page.h"
#include "kit/widgets/digit_spin_box.h"
#include "tests/persian/pages/page_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

// The result labels show this placeholder until a conversion succeeds. Comparing against it proves
// that a label was left untouched.
const QString NO_RESULT = QStringLiteral("نتیجه اینجا نمایش داده می‌شود");

class DateConverterToolPageTest : public test::PageTest<DateConverterToolPage> {
protected:
    // Enters a date in the converter the way a user does: calendar, year, month, then day.
    void enter(const QString& calendar, int year, int month, int day) {
        // The day is set last so the range of the previously selected month cannot clamp it.
        page->date_from_cal->setCurrentText(calendar);
        page->date_year->setValue(year);
        // The month combo is zero-based, so month 1 is index 0.
        page->date_month->setCurrentIndex(month - 1);
        page->date_day->setValue(day);
    }
    // A `which` of 1 picks the first date's widgets and any other value picks the second. Unlike
    // enter, the month here is a spin value, not a combo index.
    void set_diff(int which, const QString& calendar, int year, int month, int day) {
        QComboBox* cal = which == 1 ? page->date_diff_cal1 : page->date_diff_cal2;
        cal->setCurrentText(calendar);
        (which == 1 ? page->date_diff_year1 : page->date_diff_year2)->setValue(year);
        (which == 1 ? page->date_diff_month1 : page->date_diff_month2)->setValue(month);
        (which == 1 ? page->date_diff_day1 : page->date_diff_day2)->setValue(day);
    }
    // Collects the combo's item texts in order, so a whole list can be compared in one step.
    QStringList items(QComboBox* combo) {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }
};

// The page opens on 1 Farvardin 1404 in the solar calendar. Month items read "number. name", and
// the first solar month allows 31 days.
TEST_F(DateConverterToolPageTest, OpensOnFarvardin1404WithTheCalendarChoices) {
    EXPECT_EQ(items(page->date_from_cal), CALENDARS);
    EXPECT_EQ(items(page->date_to_cal), (QStringList{"میلادی", "شمسی", "قمری"}));
    EXPECT_EQ(page->date_text_to->currentText(), QStringLiteral("میلادی"));
    EXPECT_FALSE(page->date_text_card->is_expanded());
    EXPECT_EQ(page->date_year->text(), QStringLiteral("۱۴۰۴"));
    EXPECT_EQ(page->date_day->text(), QStringLiteral("۱"));
    EXPECT_EQ(page->date_month->count(), 12);
    EXPECT_EQ(page->date_month->itemText(0), QStringLiteral("۱. فروردین"));
    EXPECT_EQ(page->date_month->itemText(11), QStringLiteral("۱۲. اسفند"));
    EXPECT_EQ(page->date_day->maximum(), 31);
    EXPECT_EQ(page->date_result->text(), NO_RESULT);
    EXPECT_EQ(page->date_diff_result->text(), NO_RESULT);
}

// Moving day 30 to Esfand of the common year 1404 clamps it to 29. Going to the leap year 1403
// raises the maximum to 30, but the day is not restored. Switching calendar keeps the month index
// and relabels the months. February allows 29 days in 2024 and 28 in 2025, which clamps the day.
TEST_F(DateConverterToolPageTest, DayRangeFollowsCalendarYearAndMonth) {
    enter(QStringLiteral("شمسی"), 1404, 11, 30);
    page->date_month->setCurrentIndex(11); // Esfand of a common year lowers day 30 to 29
    EXPECT_EQ(page->date_day->maximum(), 29);
    EXPECT_EQ(page->date_day->value(), 29);
    page->date_year->setValue(1403); // leap: 30 days again, the day stays
    EXPECT_EQ(page->date_day->maximum(), 30);
    EXPECT_EQ(page->date_day->value(), 29);

    page->date_from_cal->setCurrentText(QStringLiteral("میلادی")); // the month position is kept
    EXPECT_EQ(page->date_month->currentIndex(), 11);
    EXPECT_EQ(page->date_month->itemText(1), QStringLiteral("۲. فوریه"));
    page->date_year->setValue(2024);
    page->date_month->setCurrentIndex(1);
    EXPECT_EQ(page->date_day->maximum(), 29);
    EXPECT_EQ(page->date_day->value(), 29);
    page->date_year->setValue(2025);
    EXPECT_EQ(page->date_day->maximum(), 28);
    EXPECT_EQ(page->date_day->value(), 28);
}

// Each conversion must match in the label and in date_result_text(), and no warning may appear.
TEST_F(DateConverterToolPageTest, ConvertsBetweenTheCalendarsBothWays) {
    struct Case {
        const char* from;
        int y, m, d;
        const char* to;
        const char* result;
    };
    const Case cases[] = {
        {"شمسی", 1404, 1, 1, "میلادی", "۲۱ مارس ۲۰۲۵"},    {"شمسی", 1403, 12, 30, "میلادی", "۲۰ مارس ۲۰۲۵"},
        {"میلادی", 2024, 3, 20, "شمسی", "۱ فروردین ۱۴۰۳"}, {"میلادی", 2025, 3, 1, "قمری", "۱ رمضان ۱۴۴۶"},
        {"قمری", 1446, 9, 21, "شمسی", "۱ فروردین ۱۴۰۴"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        enter(QString::fromUtf8(c.from), c.y, c.m, c.d);
        page->date_to_cal->setCurrentText(QString::fromUtf8(c.to));
        page->date_convert_btn->click();
        EXPECT_EQ(page->date_result->text(), QString::fromUtf8(c.result));
        EXPECT_EQ(page->date_result_text(), QString::fromUtf8(c.result));
    }
    EXPECT_TRUE(dialog_seams::shown().isEmpty());
    // The target stays on the last loop case's calendar. The summary label lists the date in all
    // three calendars plus the weekday.
    enter(QStringLiteral("شمسی"), 1404, 1, 1);
    page->date_convert_btn->click();
    EXPECT_EQ(page->date_all_label->text(),
              QStringLiteral("شمسی: ۱ فروردین ۱۴۰۴   •   میلادی: ۲۱ مارس ۲۰۲۵   •   قمری: ۲۱ رمضان ۱۴۴۶   •   "
                             "روز هفته: جمعه"));
}

// Raising the day maximum to 31 bypasses the clamp, so the invalid 30 Esfand 1404 reaches
// conversion. Exactly one warning is expected, and the earlier result must stay unchanged.
TEST_F(DateConverterToolPageTest, AnInvalidDateIsReportedAndNotConverted) {
    enter(QStringLiteral("شمسی"), 1404, 1, 1);
    page->date_convert_btn->click();
    const QString before = page->date_result->text();
    // The day box normally keeps the day in range; force 30 Esfand of a common year past it.
    page->date_month->setCurrentIndex(11);
    page->date_day->setMaximum(31);
    page->date_day->setValue(30);
    page->date_convert_btn->click();
    ASSERT_EQ(dialog_seams::shown().size(), 1);
    EXPECT_EQ(dialog_seams::shown().first().kind, QStringLiteral("warn"));
    EXPECT_EQ(dialog_seams::shown().first().title, QStringLiteral("تاریخ نامعتبر"));
    EXPECT_EQ(dialog_seams::shown().first().text, QStringLiteral("ماه اسفند در سال ۱۴۰۴ فقط ۲۹ روز دارد."));
    EXPECT_EQ(page->date_result->text(), before);
}

// Copying before any conversion warns and leaves the clipboard at its UNTOUCHED sentinel. After 12
// Shahrivar 1404 is converted with the default target, the Gregorian date is copied.
TEST_F(DateConverterToolPageTest, CopyNeedsAConversionFirst) {
    page->date_copy_btn->click();
    EXPECT_EQ(test::last_toast(), std::make_pair(QStringLiteral("ابتدا تاریخ را تبدیل کنید"), QStringLiteral("warn")));
    EXPECT_EQ(test::clipboard_text(), test::UNTOUCHED);
    enter(QStringLiteral("شمسی"), 1404, 6, 12);
    page->date_convert_btn->click();
    page->date_copy_btn->click();
    EXPECT_EQ(test::clipboard_text(), QStringLiteral("۳ سپتامبر ۲۰۲۵"));
    EXPECT_EQ(test::last_toast(), std::make_pair(QStringLiteral("نتیجه کپی شد"), QStringLiteral("success")));
}

// The expected text is computed from the same day with the library's own conversion, so the test
// holds on any date.
TEST_F(DateConverterToolPageTest, TodayFillsTheDateAndConverts) {
    page->date_from_cal->setCurrentText(QStringLiteral("میلادی"));
    page->date_to_cal->setCurrentText(QStringLiteral("شمسی"));
    page->date_today_btn->click();
    const QDate today = QDate::currentDate();
    EXPECT_EQ(page->date_entered(), (Ymd{today.year(), today.month(), today.day()}));
    const Ymd jalali = gregorian_to_jalali(today.year(), today.month(), today.day());
    EXPECT_EQ(page->date_result->text(), format_date_spelled(Calendar::Jalali, jalali));
}

// The first date may be later than the second ("2025-04-10 to 2025-03-15" gives 26). Jan 31 to Mar
// 1, 2025 is shown as 29 days, not one month. 1 Farvardin 1404 equals 21 March 2025, so that span
// is zero. Weeks come from days: 366 = 52 × 7 + 2.
TEST_F(DateConverterToolPageTest, SpanBetweenTwoDates) {
    struct Case {
        const char* cal1;
        int y1, m1, d1;
        const char* cal2;
        int y2, m2, d2;
        const char* shown;
    };
    const Case cases[] = {
        {"میلادی", 2024, 1, 1, "میلادی", 2025, 1, 1, "۳۶۶ روز اختلاف\n۱ سال و ۰ ماه و ۰ روز\n(۵۲ هفته و ۲ روز)"},
        {"میلادی", 2025, 4, 10, "میلادی", 2025, 3, 15, "۲۶ روز اختلاف\n۰ سال و ۰ ماه و ۲۶ روز\n(۳ هفته و ۵ روز)"},
        {"میلادی", 2025, 1, 31, "میلادی", 2025, 3, 1, "۲۹ روز اختلاف\n۰ سال و ۰ ماه و ۲۹ روز\n(۴ هفته و ۱ روز)"},
        {"شمسی", 1404, 1, 1, "میلادی", 2025, 3, 21, "۰ روز اختلاف\n۰ سال و ۰ ماه و ۰ روز\n(۰ هفته و ۰ روز)"},
        {"شمسی", 1403, 1, 1, "قمری", 1446, 9, 21, "۳۶۶ روز اختلاف\n۱ سال و ۰ ماه و ۱ روز\n(۵۲ هفته و ۲ روز)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        set_diff(1, QString::fromUtf8(c.cal1), c.y1, c.m1, c.d1);
        set_diff(2, QString::fromUtf8(c.cal2), c.y2, c.m2, c.d2);
        page->date_diff_btn->click();
        EXPECT_EQ(page->date_diff_result->text(), QString::fromUtf8(c.shown));
    }
    EXPECT_TRUE(dialog_seams::shown().isEmpty());
}

// Both dates are invalid, but only one warning appears, naming the first. The result keeps its
// placeholder.
TEST_F(DateConverterToolPageTest, SpanStopsAtTheFirstInvalidDate) {
    set_diff(1, QStringLiteral("شمسی"), 1404, 12, 30);
    set_diff(2, QStringLiteral("میلادی"), 2025, 2, 30);
    page->date_diff_btn->click();
    ASSERT_EQ(dialog_seams::shown().size(), 1);
    EXPECT_EQ(dialog_seams::shown().first().title, QStringLiteral("تاریخ نامعتبر"));
    EXPECT_EQ(dialog_seams::shown().first().text, QStringLiteral("ماه اسفند در سال ۱۴۰۴ فقط ۲۹ روز دارد."));
    EXPECT_EQ(page->date_diff_result->text(), NO_RESULT);
}

// Whitespace-only input warns and leaves the output empty.
TEST_F(DateConverterToolPageTest, DatesInsideAText) {
    page->date_text_input->setPlainText(QStringLiteral(" \n\t "));
    page->date_text_convert_btn->click();
    EXPECT_EQ(test::last_toast(), std::make_pair(QStringLiteral("ابتدا متنی وارد کنید"), QStringLiteral("warn")));
    EXPECT_EQ(page->date_text_output->toPlainText(), QString());

    // Only 1404/6/12 is converted. "12.5.3" is not taken as a date, and 1404/12/30 stays as
    // written because Esfand 1404 has 29 days. The default output is zero-padded and numeric, and
    // the checkbox switches it to the spelled form.
    page->date_text_input->setPlainText(QStringLiteral("جلسه 1404/6/12 و نسخه 12.5.3 و 1404/12/30"));
    page->date_text_convert_btn->click();
    EXPECT_EQ(page->date_text_output->toPlainText(), QStringLiteral("جلسه ۲۰۲۵/۰۹/۰۳ و نسخه 12.5.3 و 1404/12/30"));
    EXPECT_EQ(page->date_text_result->text(), QStringLiteral("۱ تاریخ تبدیل شد"));

    page->date_text_spelled->setChecked(true);
    page->date_text_convert_btn->click();
    EXPECT_EQ(page->date_text_output->toPlainText(), QStringLiteral("جلسه ۳ سپتامبر ۲۰۲۵ و نسخه 12.5.3 و 1404/12/30"));
    page->date_text_copy_btn->click();
    EXPECT_EQ(test::clipboard_text(), page->date_text_output->toPlainText());
    EXPECT_EQ(test::last_toast().first, QStringLiteral("متن کپی شد"));

    // A two-digit year is not taken as a date, and the result explains the year rule.
    page->date_text_input->setPlainText(QStringLiteral("نسخه 99/1/1"));
    page->date_text_convert_btn->click();
    EXPECT_EQ(page->date_text_result->text(),
              QStringLiteral("تاریخ معتبری در متن پیدا نشد (سال باید سه یا چهار رقمی باشد)"));
}

// ASCII, Persian and Arabic-Indic digits typed through key events all set the value, and the box
// shows the value in Persian digits. A non-digit is refused, so the value stays 2000.
TEST_F(DateConverterToolPageTest, SpinBoxesShowAndReadPersianDigits) {
    DigitSpinBox* year = page->date_year;
    year->setFocus();
    year->selectAll();
    test::type_text(year, QStringLiteral("1399"));
    EXPECT_EQ(year->value(), 1399);
    EXPECT_EQ(year->text(), QStringLiteral("۱۳۹۹"));
    year->selectAll();
    test::type_text(year, QStringLiteral("۱۴۰۳"));
    EXPECT_EQ(year->value(), 1403);
    year->selectAll();
    test::type_text(year, QStringLiteral("٢٠٠٠"));
    EXPECT_EQ(year->value(), 2000);
    year->selectAll();
    test::type_text(year, QStringLiteral("x"));
    EXPECT_EQ(year->value(), 2000); // not a digit: refused
    year->setValue(1404);
    EXPECT_EQ(year->text(), QStringLiteral("۱۴۰۴"));
}

} // namespace
