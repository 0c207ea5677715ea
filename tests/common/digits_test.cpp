#include "common/digits.h"

#include <gtest/gtest.h>

using namespace tavindo;

TEST(Digits, PersianizeAndLatinize) {
    EXPECT_EQ(persianize_digits(QStringLiteral("v1.50 ١٢")), QStringLiteral("v۱.۵۰ ۱۲"));
    EXPECT_EQ(latinize_digits(QStringLiteral("۱۲۳ ١٢٣")), QStringLiteral("123 ١٢٣"));
    EXPECT_EQ(_ascii_digits(QStringLiteral("۱۲۳ ١٢٣ 45x")), QStringLiteral("123 123 45x"));
}
