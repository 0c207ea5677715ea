/*
 * Checks the digit helpers. persianize_digits turns Latin and Arabic-Indic digits into Persian
 * ones, latinize_digits turns back only Persian digits, and _ascii_digits turns both. shown_number
 * wraps a leading minus in direction marks as U+2212 and passes other text unchanged.
 */
#include "common/digits.h"
#include "common/shown_number.h"

#include <gtest/gtest.h>

using namespace tavindo;

TEST(Digits, PersianizeAndLatinize) {
    EXPECT_EQ(persianize_digits(QStringLiteral("v1.50 ١٢")), QStringLiteral("v۱.۵۰ ۱۲"));
    EXPECT_EQ(latinize_digits(QStringLiteral("۱۲۳ ١٢٣")), QStringLiteral("123 ١٢٣"));
    EXPECT_EQ(_ascii_digits(QStringLiteral("۱۲۳ ١٢٣ 45x")), QStringLiteral("123 123 45x"));
    const std::pair<QString, QString> shown[] = {
        {QStringLiteral("-۴۰"), QStringLiteral("\u200f\u200e\u2212۴۰\u200e")},
        {QStringLiteral("\u2212۱.۵"), QStringLiteral("\u200f\u200e\u2212۱.۵\u200e")},
        {QStringLiteral("۴۰"), QStringLiteral("۴۰")},
        {QString(), QString()},
        {QStringLiteral("۴-۲"), QStringLiteral("۴-۲")},
    };
    for (const auto& [number, expected] : shown)
        EXPECT_EQ(shown_number(number), expected) << number.toStdString();
}
