/*
 * Checks the code-point helpers: counting, taking a prefix and quoting typed input. All three
 * measure characters, not UTF-16 units, so a character above U+FFFF counts once and is never cut
 * in half.
 */
#include "common/unicode.h"

#include <gtest/gtest.h>

using namespace tavindo;

TEST(CodePoints, CountsSurrogatePairsOnce) {
    struct Case {
        QString text;
        int count;
    };
    const Case cases[] = {
        {QString(), 0},
        {QStringLiteral("سلام"), 4},
        {QString::fromUtf8("a\xF0\x9F\x98\x80"
                           "b"),
         3},                         // emoji above U+FFFF
        {QString(QChar(0xD800)), 1}, // lone surrogate still counts
    };
    for (const Case& c : cases)
        EXPECT_EQ(code_point_count(c.text), c.count) << c.text.toStdString();
}

TEST(CodePoints, LeftNeverSplitsAPair) {
    const QString text = QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x81x");
    // One emoji is two UTF-16 units, so a prefix of one code point has size 2 and a prefix of two
    // has size 4.
    EXPECT_EQ(left_code_points(text, 1), QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_EQ(left_code_points(text, 2).size(), 4);
    EXPECT_EQ(left_code_points(text, 10), text);
    EXPECT_TRUE(left_code_points(text, 0).isEmpty());
}

TEST(QuoteInput, CutsAtEightyCharactersAndStaysOneLine) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case {
        QString typed, quoted;
    };
    const Case cases[] = {
        {QStringLiteral("abc"), QStringLiteral("abc")},
        {QString(80, QChar(0x0628)), QString(80, QChar(0x0628))},
        {QString(81, QChar(0x0628)), QString(80, QChar(0x0628)) + QStringLiteral("…")},
        {emoji.repeated(81), emoji.repeated(80) + QStringLiteral("…")}, // characters, not UTF-16 units
        {QStringLiteral("a\nb\r\tc\u0085d"), QStringLiteral("a b  c d")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quote_input(c.typed), c.quoted) << c.typed.toStdString();
}
