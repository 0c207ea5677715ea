/*
 * Table-driven cases for parse_page_ranges, each with a text and a page count. A good case must
 * yield its exact list of 1-based pages. A bad case must throw UserError carrying its exact
 * Persian message. Between them the tables pin down the parser's rules: Persian, Arabic-Indic and
 * ASCII digits, several separators, open and reversed ranges, and keywords in both languages. They
 * also cover clamping to the file's pages and results that come out sorted with no repeats.
 */
#include "pdf/page_ranges.h"

#include "common/user_error.h"

#include <gtest/gtest.h>

using namespace tavindo;

namespace {

// One good input: the text as UTF-16, the file's page count, and the pages expected in ascending
// order.
struct RangeCase {
    const char16_t* text;
    int total;
    QList<int> pages;
};

class PageRanges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(PageRanges, Selects) {
    const RangeCase& c = GetParam();
    // The input text is printed so a failing row can be told apart from the others.
    EXPECT_EQ(parse_page_ranges(QString::fromUtf16(c.text), c.total), c.pages)
        << QString::fromUtf16(c.text).toStdString();
}

// Worked rows: "7-5" of 12 gives 5,6,7 because reversed ends are swapped. "0-2" of 5 gives 1,2
// because page 0 is dropped. "5, 99" of 6 gives just 5, since out-of-range pages vanish while one
// page remains. "3;1,,2  3" gives 1,2,3: repeats merge and empty pieces are skipped. "2 - 7" of 10
// gives every page, because the spaces leave a lone "-", and a lone "-" means all pages. A
// 20-digit end is clamped to the last page and does not fail.
INSTANTIATE_TEST_SUITE_P(
    Table, PageRanges,
    ::testing::Values(RangeCase{u"\u06f1\u060c\u06f3\u060c\u06f5-\u06f7", 10, {1, 3, 5, 6, 7}}, // ۱،۳،۵-۷
                      RangeCase{u"10-", 12, {10, 11, 12}}, RangeCase{u"-3", 12, {1, 2, 3}},
                      RangeCase{u"7-5", 12, {5, 6, 7}}, RangeCase{u"0-2", 5, {1, 2}},
                      RangeCase{u"\u0641\u0631\u062f", 5, {1, 3, 5}}, // فرد
                      RangeCase{u"\u0632\u0648\u062c", 5, {2, 4}},    // زوج
                      RangeCase{u"\u0647\u0645\u0647", 3, {1, 2, 3}}, // همه
                      RangeCase{u"odd", 4, {1, 3}}, RangeCase{u"even", 4, {2, 4}}, RangeCase{u"all", 2, {1, 2}},
                      RangeCase{u"*", 2, {1, 2}}, RangeCase{u"", 4, {1, 2, 3, 4}}, RangeCase{u"  ", 2, {1, 2}},
                      RangeCase{u"2 - 7", 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                      RangeCase{u"\u0662-\u0664", 10, {2, 3, 4}}, // Arabic-Indic ٢-٤
                      RangeCase{u"3;1,,2  3", 5, {1, 2, 3}}, RangeCase{u"1-3", 2, {1, 2}}, RangeCase{u"5, 99", 6, {5}},
                      RangeCase{u"007", 9, {7}}, RangeCase{u"1-99999999999999999999", 3, {1, 2, 3}},
                      RangeCase{u"\u06f1\u06f0-", 11, {10, 11}}, RangeCase{u"-", 2, {1, 2}}));

// One bad input: the text, the page count, and the exact message the UserError must carry.
struct BadCase {
    const char16_t* text;
    int total;
    const char16_t* message;
};

class PageRangeErrors : public ::testing::TestWithParam<BadCase> {};

// Only UserError is caught. Any other exception escapes, and so does no exception at all, so both
// end up as failures.
TEST_P(PageRangeErrors, FailsWithPersianMessage) {
    const BadCase& c = GetParam();
    try {
        parse_page_ranges(QString::fromUtf16(c.text), c.total);
        FAIL() << "no error for " << QString::fromUtf16(c.text).toStdString();
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), QString::fromUtf16(c.message));
    }
}

// Rows ending with no valid page, including an empty text for a file with 0 pages, share one
// message. A bad lone token and a bad range each get their own wording. Keywords are accepted only
// alone: "همه 1" fails on «همه». Signs and decimals are not page numbers.
INSTANTIATE_TEST_SUITE_P(Table, PageRangeErrors,
                         ::testing::Values(BadCase{u"20", 10, u"هیچ صفحه معتبری در محدوده این فایل انتخاب نشده است"},
                                           BadCase{u"5", 2, u"هیچ صفحه معتبری در محدوده این فایل انتخاب نشده است"},
                                           BadCase{u"a", 10, u"شماره صفحه «a» قابل خواندن نیست"},
                                           BadCase{u"1-x", 10, u"بازه «1-x» قابل خواندن نیست"},
                                           BadCase{u"\u0647\u0645\u0647 1", 10, u"شماره صفحه «همه» قابل خواندن نیست"},
                                           BadCase{u"ODD", 10,
                                                   u"شماره صفحه «ODD» قابل خواندن نیست"}, // keywords are case-sensitive
                                           BadCase{u"+3", 10, u"شماره صفحه «+3» قابل خواندن نیست"},
                                           BadCase{u"1.5", 10, u"شماره صفحه «1.5» قابل خواندن نیست"},
                                           BadCase{u"1--3", 10, u"بازه «1--3» قابل خواندن نیست"},
                                           BadCase{u"", 0, u"هیچ صفحه معتبری در محدوده این فایل انتخاب نشده است"}));

} // namespace
