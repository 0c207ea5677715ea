/*
 * Checks the Persian unit helpers: the category and unit tables, number formatting into Persian
 * digits, conversions within a category, the UserError raised for unreadable or non-finite input,
 * and the page view built from typed text. Every expectation is a rendered Persian string.
 * Conversion results are therefore compared after format_number has rounded them and chosen
 * between plain and scientific form.
 */
#include "common/user_error.h"
#include "persian/units.h"

#include "tests/support/qstring_printer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace tavindo;

namespace {
// Lets the Persian expectations be written as UTF-8 literals in the source.
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}
// The one message expected for every unreadable or non-finite value, in both the Errors and
// PageView tests.
const QString NOT_A_NUMBER = QString::fromUtf8("عدد واردشده معتبر نیست");
} // namespace

TEST(Units, Tables) {
    int units = 0;
    for (const UnitCategory& c : UNIT_CATEGORIES)
        units += c.units.size();
    // 79 is the sum of the unit list sizes over all categories, so adding or removing a unit in
    // any category changes it.
    EXPECT_EQ(units, 79);
    EXPECT_EQ(UNIT_CATEGORY_NAMES.size(), 10);
    EXPECT_EQ(UNIT_CATEGORY_NAMES.first(), q("طول"));
    EXPECT_EQ(UNIT_CATEGORY_NAMES.last(), q("دما"));
    // A category name is looked up as a whole; an unknown name gives an empty list rather than an
    // error.
    EXPECT_EQ(units_of(q("دما")), TEMPERATURE_UNITS);
    EXPECT_EQ(units_of(q("طول")).first(), QStringLiteral("میلی\u200cمتر"));
    EXPECT_EQ(units_of(q("انرژی"))[6], QStringLiteral("الکترون\u200cولت"));
    EXPECT_TRUE(units_of(q("ناشناخته")).isEmpty());
    // "میلی" as a prefix is always followed by a zero-width non-joiner.
    for (const QString& category : UNIT_CATEGORY_NAMES) {
        for (const QString& unit : units_of(category)) {
            // Only the first occurrence in each unit name is checked, and at + 4 is the character
            // right after the four-letter prefix.
            const int at = unit.indexOf(q("میلی"));
            if (at >= 0) {
                EXPECT_EQ(unit.at(at + 4), QChar(0x200C)) << unit.toStdString();
            }
        }
    }
}

TEST(Units, FormatsNumbers) {
    // The cases show when the scientific form is used. 5e-7 would round to zero at six places and
    // 2e12 is large, so both get a four-decimal mantissa and a two-digit exponent. 0.01 / 1609.344
    // ≈ 6.2e-6 still shows one digit at six places. -0.0 prints without a sign.
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0.0, 6, "۰"},
        {-0.0, 6, "۰"},
        {2.54, 6, "۲.۵۴"},
        {1000000, 6, "۱۰۰۰۰۰۰"},
        {999999, 6, "۹۹۹۹۹۹"},
        {0.01 / 1609.344, 6, "۰.۰۰۰۰۰۶"},
        {2e12, 6, "۲.۰۰۰۰e+۱۲"},
        {-1.23456e15, 6, "-۱.۲۳۴۶e+۱۵"},
        {5e-7, 6, "۵.۰۰۰۰e-۰۷"},
        {1.602176634e-19, 6, "۱.۶۰۲۲e-۱۹"},
        {1234567.891, 6, "۱۲۳۴۵۶۸"},
        {12.3456789, 6, "۱۲.۳۴۵۷"},
        {-40, 6, "-۴۰"},
        {373.15, 6, "۳۷۳.۱۵"},
        {0.1, 6, "۰.۱"},
        {-0.001, 2, "-۱.۰۰۰۰e-۰۳"}, // "-0" after rounding falls back to the scientific form
    };
    // Streaming the value names the failing case in the output.
    for (const auto& c : cases)
        EXPECT_EQ(format_number(c.value, c.decimals), q(c.text)) << c.value;
}

TEST(Units, Converts) {
    // Each case converts one value between two units of a category and formats the result with the
    // default decimals. A conversion factor is therefore only checked as far as the rounding
    // shows, e.g. 1 cm is 1 / 160934.4 miles ≈ 6.2e-6, shown as six decimals. The "(۱۰۰۰)" units
    // step by 1000 where the plain data units step by 1024.
    const struct {
        const char* category;
        double value;
        const char* from;
        const char* to;
        const char* shown;
    } cases[] = {
        {"طول", 1, "اینچ", "سانتی\u200cمتر", "۲.۵۴"},
        {"طول", 1, "کیلومتر", "میلی\u200cمتر", "۱۰۰۰۰۰۰"},
        {"طول", 1, "سانتی\u200cمتر", "مایل", "۰.۰۰۰۰۰۶"},
        {"طول", 1, "میلی\u200cمتر", "سانتی\u200cمتر", "۰.۱"},
        {"دما", 100, "سلسیوس", "فارنهایت", "۲۱۲"},
        {"دما", 100, "سلسیوس", "کلوین", "۳۷۳.۱۵"},
        {"دما", 100, "سلسیوس", "رانکین", "۶۷۱.۶۷"},
        {"دما", -40, "سلسیوس", "فارنهایت", "-۴۰"},
        {"دما", 212, "فارنهایت", "کلوین", "۳۷۳.۱۵"},
        {"دما", 37, "کلوین", "کلوین", "۳۷"},
        {"داده", 1, "مگابایت", "کیلوبایت", "۱۰۲۴"},
        {"داده", 1, "مگابایت (۱۰۰۰)", "کیلوبایت (۱۰۰۰)", "۱۰۰۰"},
        {"انرژی", 1, "ژول", "الکترون\u200cولت", "۶.۲۴۱۵e+۱۸"},
        {"زمان", 1, "روز", "ثانیه", "۸۶۴۰۰"},
        {"وزن", 1, "کیلوگرم", "مثقال", "۲۱۶.۹۲"},
    };
    // format_number gets only the value here, so its default decimals decide every expected text.
    for (const auto& c : cases)
        EXPECT_EQ(format_number(convert_unit(q(c.category), c.value, q(c.from), q(c.to))), q(c.shown))
            << c.from << " -> " << c.to;
}

TEST(Units, Errors) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Returns the UserError message, or a marker when nothing was thrown; any other exception type
    // escapes the lambda and fails the test.
    auto message = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const UserError& e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    };
    EXPECT_EQ(message([&] { convert_unit(q("طول"), inf, q("متر"), q("متر")); }), NOT_A_NUMBER);
    EXPECT_EQ(message([&] { convert_unit(q("دما"), nan, q("سلسیوس"), q("کلوین")); }), NOT_A_NUMBER);
    // The input is finite, but 1e308 petabytes in bits is beyond the double range, so an
    // overflowing result is refused with the same message as an infinite input.
    EXPECT_EQ(message([&] { convert_unit(q("داده"), 1e308, q("پتابایت"), q("بیت")); }), NOT_A_NUMBER);
    EXPECT_EQ(message([&] { format_number(nan); }), NOT_A_NUMBER);
    // For a unit from another category, an unknown category and a non-temperature unit, only that
    // some UserError is raised is checked, not its text.
    EXPECT_NE(message([&] { convert_unit(q("طول"), 1, q("متر"), q("کیلوگرم")); }), QStringLiteral("<no error>"));
    EXPECT_NE(message([&] { convert_unit(q("نور"), 1, q("متر"), q("متر")); }), QStringLiteral("<no error>"));
    EXPECT_NE(message([&] { convert_temperature(1, q("سلسیوس"), q("متر")); }), QStringLiteral("<no error>"));
}

TEST(Units, PageView) {
    // The typed text uses Persian digits with the Arabic decimal separator; 12.5 m gives 1250 cm.
    // The label puts two spaces on each side of "=".
    UnitConversionView view = unit_conversion_view(q("طول"), q("۱۲٫۵"), q("متر"), QStringLiteral("سانتی\u200cمتر"));
    ASSERT_TRUE(view.valid);
    EXPECT_EQ(view.label, QStringLiteral("۱۲.۵ متر  =  ۱۲۵۰ سانتی\u200cمتر"));
    EXPECT_EQ(view.result_text, QStringLiteral("۱۲۵۰ سانتی\u200cمتر"));
    // There is one row per unit in the category, each pairing the unit name with the converted
    // value; in the length list, row 2 is the metre.
    ASSERT_EQ(view.rows.size(), 10);
    EXPECT_EQ(view.rows[2], qMakePair(q("متر"), q("۱۲.۵")));

    // ASCII digits with a thousands comma are also read: "1,500" is 1500.
    view = unit_conversion_view(q("داده"), q("1,500"), q("بایت"), q("بایت"));
    EXPECT_EQ(view.result_text, q("۱۵۰۰ بایت"));

    view = unit_conversion_view(q("دما"), q("0"), q("سلسیوس"), q("سلسیوس"));
    ASSERT_EQ(view.rows.size(), 4);
    EXPECT_EQ(view.rows[0].second, q("۰"));

    view = unit_conversion_view(q("انرژی"), q("100"), q("ژول"), q("ژول"));
    // 100 J is about 6.24e20 eV, which comes out in the mantissa-and-exponent form.
    EXPECT_TRUE(view.rows[6].second.contains(QLatin1Char('e'))); // electron-volts in scientific form

    // Negative values read with the minus sign first inside Persian text; the copied value stays a plain number.
    view = unit_conversion_view(q("دما"), q("-40"), q("سلسیوس"), q("فارنهایت"));
    // In the label and rows, a negative value is wrapped as RLM, LRM, the Unicode minus U+2212,
    // the digits and a closing LRM, so that bidi draws the sign before the digits. result_text
    // keeps the ASCII hyphen.
    const QString minus40 = QStringLiteral("\u200f\u200e\u2212۴۰\u200e");
    EXPECT_EQ(view.label, minus40 + q(" سلسیوس  =  ") + minus40 + q(" فارنهایت"));
    EXPECT_EQ(view.result_text, q("-۴۰ فارنهایت"));
    EXPECT_EQ(view.rows[0].second, minus40);
    // Row 2 of the temperature list holds Kelvin: -40 + 273.15 = 233.15, positive, so it gets no
    // wrapping marks.
    EXPECT_EQ(view.rows[2].second, q("۲۳۳.۱۵"));

    // 400 nines are far beyond the double maximum of about 1.8e308. An invalid view carries the
    // message as its label, with an empty result and no rows.
    for (const QString& bad : {q("abc"), QString(400, QLatin1Char('9'))}) {
        view = unit_conversion_view(q("طول"), bad, q("متر"), q("متر"));
        EXPECT_FALSE(view.valid);
        EXPECT_EQ(view.label, NOT_A_NUMBER);
        EXPECT_TRUE(view.result_text.isEmpty());
        EXPECT_TRUE(view.rows.isEmpty());
    }
}
