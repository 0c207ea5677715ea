// The line tool: Persian collation, list processing and numbering.
#include "text/line_tool.h"
#include "text_test_util.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace tavindo;
using tavindo::testing_util::u8;
using tavindo::testing_util::visible;

namespace {

// Decodes each literal with u8 and joins them with single newlines and no trailing newline,
// building both the tool's input and the expected output.
QString lines(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* item : items)
        out << u8(item);
    return out.join(QLatin1Char('\n'));
}

// Options select sorting by the mode's title, so this copies the title of the LINE_SORT_MODES
// entry with this sort; if no entry matches, sort_mode keeps its default.
LineToolOptions sorted_by(LineSort sort) {
    LineToolOptions o;
    for (const LineSortMode& mode : LINE_SORT_MODES) {
        if (mode.sort == sort)
            o.sort_mode = mode.title();
    }
    return o;
}

// Only the result text; the stats are checked in their own tests.
QString run(const QString& text, const LineToolOptions& options) {
    return process_lines(text, options).text;
}

} // namespace

// The third case is where alphabet order and code-point order part: by code point چ and ژ would
// come after ز and before ی, but here چ follows ج directly.
TEST(PersianSort, AlphabetOrderNotCodePoints) {
    EXPECT_EQ(visible(run(lines({"ب", "آ", "پ", "ا"}), sorted_by(LineSort::AlphaAscending))),
              visible(lines({"آ", "ا", "ب", "پ"})));
    EXPECT_EQ(visible(run(lines({"گ", "ک", "ق"}), sorted_by(LineSort::AlphaAscending))),
              visible(lines({"ق", "ک", "گ"})));
    // ژ after ز, چ after ج, ی last.
    EXPECT_EQ(visible(run(lines({"ی", "ژ", "ز", "چ", "ج"}), sorted_by(LineSort::AlphaAscending))),
              visible(lines({"ج", "چ", "ز", "ژ", "ی"})));
}

// A space ranks below a digit, so "ب ب" comes before "ب1". "۱۰" comes before "2" because digits
// compare one at a time and 1 is less than 2. Hamza's key pairs class 2 with its code point.
TEST(PersianSort, ClassesAndNormalisation) {
    // Whitespace < digits < other letters < Persian letters < punctuation, position by position.
    EXPECT_EQ(visible(run(lines({"ب!", "ب ب", "ب1", "بa", "ب"}), sorted_by(LineSort::AlphaAscending))),
              visible(lines({"ب", "ب ب", "ب1", "بa", "ب!"})));
    // Digits compare one by one, Persian digits as ASCII ones.
    EXPECT_EQ(visible(run(lines({"9", "۱۰", "2"}), sorted_by(LineSort::AlphaAscending))),
              visible(lines({"۱۰", "2", "9"})));
    // Arabic forms, ZWNJ and case do not matter.
    EXPECT_EQ(persian_sort_key(u8("كتاب\u200cها")), persian_sort_key(u8("کتابها")));
    EXPECT_EQ(persian_sort_key(QStringLiteral("ABC")), persian_sort_key(QStringLiteral("abc")));
    EXPECT_EQ(persian_sort_key(u8("يک")), persian_sort_key(u8("یک")));
    // Hamza is a letter outside the alphabet: class 2 by code point.
    EXPECT_EQ(persian_sort_key(u8("ء")), (PersianSortKey{{2, 0x0621}}));
    // A class-2 letter ranks below any alphabet letter, so "ءب" comes before "آ" whatever follows
    // it. A line that is a proper prefix of another sorts first.
    EXPECT_TRUE(persian_less(u8("ءب"), u8("آ")));
    EXPECT_TRUE(persian_less(u8("کتاب"), u8("کتابها")));
}

// Three lines differ only in kaf form and a trailing ZWNJ, so they share one key and keep their
// input order even in a descending sort. trim is off so the trailing ZWNJ survives into the
// output.
TEST(PersianSort, DescendingIsStableForEqualKeys) {
    // 'كتاب' (Arabic kaf), 'کتاب' and 'کتاب ' have the same key: they keep their input order.
    const QString input = lines({"كتاب", "ب", "کتاب", "ی", "کتاب\u200c"});
    LineToolOptions o = sorted_by(LineSort::AlphaDescending);
    o.trim = false;
    EXPECT_EQ(visible(run(input, o)), visible(lines({"ی", "كتاب", "کتاب", "کتاب\u200c", "ب"})));
}

// Lines of equal length keep their input order in both directions: "آ" stays before "ب" and "اا"
// before "پپ". The emoji is two UTF-16 units but one character, so it sorts before "ab".
TEST(PersianSort, ByLength) {
    const QString input = lines({"ببب", "آ", "پپ", "ب", "اا"});
    EXPECT_EQ(visible(run(input, sorted_by(LineSort::LengthAscending))), visible(lines({"آ", "ب", "اا", "پپ", "ببب"})));
    EXPECT_EQ(visible(run(input, sorted_by(LineSort::LengthDescending))),
              visible(lines({"ببب", "اا", "پپ", "آ", "ب"})));
    // Length counts characters, not UTF-16 units.
    EXPECT_EQ(visible(run(lines({"ab", "\U0001F600"}), sorted_by(LineSort::LengthAscending))),
              visible(lines({"\U0001F600", "ab"})));
}

// Reverse only flips the input order; no alphabetical sort is applied.
TEST(LineTool, ReverseDoesNotSort) {
    EXPECT_EQ(visible(run(lines({"الف", "ب", "ج"}), sorted_by(LineSort::Reverse))), visible(lines({"ج", "ب", "الف"})));
}

// With the default ignore_case, the joined, spaced and Arabic-yeh forms share one search key, so
// only the first line is kept and 2 are counted as removed. With ignore_case off, all three lines
// differ: 3 out, 0 removed.
TEST(LineTool, DuplicatesBySearchKey) {
    LineToolOptions o;
    o.unique = true;
    const QString input = lines({"میرود", "می رود", "مي رود"});
    LineResult r = process_lines(input, o);
    EXPECT_EQ(r.text, u8("میرود"));
    EXPECT_EQ(r.stats.removed_duplicates, 2);
    o.ignore_case = false;
    r = process_lines(input, o);
    EXPECT_EQ(r.stats.output, 3);
    EXPECT_EQ(r.stats.removed_duplicates, 0);
}

// A marker is stripped only when whitespace follows it. "-5" and "12 ماه" stay, "- 5" loses only
// the dash, and "3-" is taken as a number with a dash separator. Arabic-Indic digits with an en
// dash are stripped after the leading spaces. "•" without a space stays.
TEST(LineTool, StripsNumbering) {
    testing_util::expect_table("strip_line_number", [](const QString& s) { return strip_line_number(s); },
                               {
                                   {"۱) الف", "الف"},
                                   {"2. ب", "ب"},
                                   {"- ج", "ج"},
                                   {"• د", "د"},
                                   {"* ه", "ه"},
                                   {"  ١٢ – و", "و"},
                                   {"-5 درجه", "-5 درجه"},
                                   {"12 ماه", "12 ماه"},
                                   {"- 5 درجه", "5 درجه"},
                                   {"3-4 نفر", "4 نفر"},
                                   {"•بی‌فاصله", "•بی‌فاصله"},
                                   {"", ""},
                               });
}

// Numbers are left-padded with spaces to the widest one's width. 12 lines give two places, so the
// first is " ۱.". Starting at 99 with ASCII digits reaches 100, so the first is " 99)".
TEST(LineTool, NumberingPadsToTheWidestNumber) {
    QStringList items;
    for (int i = 0; i < 12; ++i)
        items << QStringLiteral("x");
    LineToolOptions o;
    o.number_lines = true;
    const QStringList out = process_lines(items.join(QLatin1Char('\n')), o).text.split(QLatin1Char('\n'));
    ASSERT_EQ(out.size(), 12);
    EXPECT_EQ(out.first(), u8(" ۱. x"));
    EXPECT_EQ(out.last(), u8("۱۲. x"));
    o.persian_numbers = false;
    o.number_start = 99;
    o.number_separator = QStringLiteral(") ");
    EXPECT_EQ(process_lines(QStringLiteral("a\nb"), o).text, QStringLiteral(" 99) a\n100) b"));
}

// Three input lines give one output line, with one duplicate and one blank removed. Empty input
// still counts as one blank input line and yields no lines and an empty text.
TEST(LineTool, Statistics) {
    LineToolOptions o;
    o.unique = true;
    const LineResult r = process_lines(lines({"سیب", "", "سیب"}), o);
    EXPECT_EQ(r.stats, (LineStats{3, 1, 1, 1}));
    EXPECT_EQ(line_stats_text(r.stats), u8("۳ خط ورودی ← ۱ خط خروجی  •  ۱ تکراری و ۱ خط خالی حذف شد"));
    const LineResult empty = process_lines(QString(), LineToolOptions{});
    EXPECT_EQ(empty.stats, (LineStats{1, 0, 0, 1}));
    EXPECT_EQ(empty.text, QString());
}

// Options survive a to_dict/from_dict round trip. In a damaged dict, each value of the wrong type
// falls back to its default: a string for a flag, a fractional start and a number for sort_mode.
// The well-typed trim=false is still applied. Mode keys such as "alpha-desc" are found; unknown
// keys give nullptr.
TEST(LineTool, OptionsRoundTripAndDefensiveRead) {
    LineToolOptions o = sorted_by(LineSort::LengthDescending);
    o.unique = true;
    o.number_start = 7;
    o.number_separator = QStringLiteral("\u200f. ");
    EXPECT_EQ(LineToolOptions::from_dict(o.to_dict()), o);
    const LineToolOptions damaged = LineToolOptions::from_dict(
        ordered_json{{"unique", "yes"}, {"number_start", 2.5}, {"trim", false}, {"sort_mode", 3}});
    LineToolOptions expected;
    expected.trim = false;
    EXPECT_EQ(damaged, expected);
    EXPECT_NE(find_line_sort_mode(QStringLiteral("alpha-desc")), nullptr);
    EXPECT_EQ(find_line_sort_mode(QStringLiteral("nonsense")), nullptr);
}
