/*
 * Tests the Persian number-word conversions in both directions. Integers and typed decimal text
 * are spelled as words, typed text is parsed into sign, whole and decimals, grouped with Persian
 * digits, and words are read back into a number. The anonymous-namespace helpers turn UTF-8
 * literals into QString, capture the message of a thrown UserError, and compute powers of ten. The
 * round-trip tests feed the speller's output into the reader, so both sides must agree on each
 * spelling. The locale test changes the process-wide C and Qt locales, then sets both back to C.
 */
#include "common/user_error.h"
#include "persian/number_words.h"
#include "persian/units.h"

#include "tests/support/qstring_printer.h"

#include <QLocale>
#include <clocale>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <random>

using namespace tavindo;

namespace {

// QString::fromUtf8 decodes the bytes as UTF-8 whatever the locale, so the Persian literals in the
// tables compare exactly.
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Returns the message of a UserError thrown by f. If f returns normally, it returns a fixed
// marker, so a missing error shows up as a readable mismatch in EXPECT_EQ. Exceptions of any other
// type pass through and fail the test.
QString error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const UserError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// Computes 10^k by repeated multiplication. It returns 1 for k <= 0, and 10^18 is the largest
// power used, which still fits below the qint64 maximum of about 9.22e18.
qint64 p10(int k) {
    qint64 r = 1;
    while (k-- > 0)
        r *= 10;
    return r;
}

} // namespace

// Magnitudes up to 18 nines are spelled fully in words. From 10^18 upward, including the qint64
// minimum (whose magnitude 9223372036854775808 has no positive qint64 counterpart), the expected
// text is Persian digits behind the negative word.
TEST(NumberWords, IntegersInWords) {
    const struct {
        qint64 number;
        const char* words;
    } cases[] = {
        {0, "صفر"},
        {7, "هفت"},
        {10, "ده"},
        {19, "نوزده"},
        {20, "بیست"},
        {115, "صد و پانزده"},
        {205, "دویست و پنج"},
        {-42, "منفی چهل و دو"},
        {1000, "یک هزار"},
        {1001, "یک هزار و یک"},
        {1250000, "یک میلیون و دویست و پنجاه هزار"},
        {1000001, "یک میلیون و یک"},
        {2000000000, "دو میلیارد"},
        {1000000000000LL, "یک هزار میلیارد"},
        {320500, "سیصد و بیست هزار و پانصد"},
        {999999999999999999LL,
         "نهصد و نود و نه میلیون میلیارد و نهصد و نود و نه هزار میلیارد و نهصد و نود و نه میلیارد و "
         "نهصد و نود و نه میلیون و نهصد و نود و نه هزار و نهصد و نود و نه"},
        {1000000000000000000LL, "۱۰۰۰۰۰۰۰۰۰۰۰۰۰۰۰۰۰۰"},
        {-1000000000000000000LL, "منفی ۱۰۰۰۰۰۰۰۰۰۰۰۰۰۰۰۰۰۰"},
        {std::numeric_limits<qint64>::min(), "منفی ۹۲۲۳۳۷۲۰۳۶۸۵۴۷۷۵۸۰۸"},
    };
    // Streaming c.number names the failing row in the gtest output.
    for (const auto& c : cases)
        EXPECT_EQ(integer_to_persian_words(c.number), q(c.words)) << c.number;
}

// The fraction is named by how many decimals remain after trailing zeros are dropped. For example,
// "12.50" leaves one decimal, so it reads as five tenths, and "3.007" reads as seven thousandths.
// Seven decimals ("0.1234567") get digits and a marker instead of a scale word. "-0" loses its
// sign, while "-0.5" keeps it. Grouping commas and spaces, Persian decimal marks and Arabic-Indic
// digits are all accepted.
TEST(NumberWords, TypedNumbersInWords) {
    const struct {
        const char* text;
        const char* unit;
        const char* words;
    } cases[] = {
        {"۱۲٫۵۰", "", "دوازده و پنج دهم"},
        {"12.5", "", "دوازده و پنج دهم"},
        {"0.25", "", "صفر و بیست و پنج صدم"},
        {"3.007", "", "سه و هفت هزارم"},
        {"1.0001", "", "یک و یک ده\u200cهزارم"},
        {"2.00005", "", "دو و پنج صدهزارم"},
        {"0.000001", "", "صفر و یک میلیونم"},
        {"0.1234567", "", "صفر و ۱۲۳۴۵۶۷ (اعشار)"},
        {"-0.5", "", "منفی صفر و پنج دهم"},
        {"-0", "", "صفر"},
        {"-12.5", "", "منفی دوازده و پنج دهم"},
        {"5000", "تومان", "پنج هزار تومان"},
        {"1,234", "", "یک هزار و دویست و سی و چهار"},
        {"۱ ۲۳۴", "", "یک هزار و دویست و سی و چهار"},
        {"١٢٣", "", "صد و بیست و سه"},
        {"1000000000000000000", "", "۱۰۰۰۰۰۰۰۰۰۰۰۰۰۰۰۰۰۰"},
        {"12345678901234567890123", "", "۱۲۳۴۵۶۷۸۹۰۱۲۳۴۵۶۷۸۹۰۱۲۳"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(number_to_persian_words(q(c.text), q(c.unit)), q(c.words)) << c.text;
}

// Each bad input must both make parse_number_input return an empty result and make
// number_to_persian_words throw with the same message. The inputs cover a dangling point, stacked
// signs, exponent notation, and doubled or edge group separators.
TEST(NumberWords, NotANumberIsAnError) {
    for (const char* text : {"abc", "1.2.3", "", "   ", "-", "5.", ".", "12a", "1e5", "+", "++5", "--5",
                             "-+5", "1,,2", ",5", "5,", "1,.5", "۱،،۲"}) {
        EXPECT_FALSE(parse_number_input(q(text))) << text;
        EXPECT_EQ(error_of([&] { number_to_persian_words(q(text)); }), q("ورودی یک عدد معتبر نیست")) << text;
    }
}

// Surrounding whitespace (including tab, newline and no-break space) and group separators are
// removed. Leading zeros of the whole part go ("007" gives "7"), as do trailing zeros of the
// decimals ("12.500" gives "5"). A missing whole part becomes "0". The negative flag is cleared
// for a zero value ("-0") but kept for "-0.50".
TEST(NumberWords, ParsesTypedNumbers) {
    const struct {
        const char* text;
        bool negative;
        const char* whole;
        const char* decimals;
    } cases[] = {
        {"1,234", false, "1234", ""},
        {"۱ ۲۳۴", false, "1234", ""},
        {"۱،۲۳۴", false, "1234", ""},
        {"1_000", false, "1000", ""},
        {"٣٫٥", false, "3", "5"},
        {" 007 ", false, "7", ""},
        {"+5", false, "5", ""},
        {".5", false, "0", "5"},
        {"-0.50", true, "0", "5"},
        {"-0", false, "0", ""},
        {"12.500", false, "12", "5"},
        {"\t۱۲\u00a0۳۴۵٫۶۰\n", false, "12345", "6"},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_number_input(q(c.text));
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->negative, c.negative) << c.text;
        EXPECT_EQ(parsed->whole, q(c.whole)) << c.text;
        EXPECT_EQ(parsed->decimals, q(c.decimals)) << c.text;
    }
    EXPECT_DOUBLE_EQ(parse_number_input(q("-0.5"))->to_double(), -0.5);
    // Four hundred nines are beyond the double range, so to_double gives infinity instead of
    // failing.
    EXPECT_TRUE(std::isinf(parse_number_input(QString(400, QLatin1Char('9')))->to_double()));
}

// The whole part gets Persian digits with a separator every three places. The decimal point stays
// ".", the trailing zero of ".50" is dropped, the minus stays ASCII, and text that is not a number
// comes back unchanged.
TEST(NumberWords, GroupsThousands) {
    EXPECT_EQ(group_thousands(q("1250000.50")), q("۱،۲۵۰،۰۰۰.۵"));
    EXPECT_EQ(group_thousands(q("-1234")), q("-۱،۲۳۴"));
    EXPECT_EQ(group_thousands(q("999")), q("۹۹۹"));
    EXPECT_EQ(group_thousands(q("-0.25")), q("-۰.۲۵"));
    EXPECT_EQ(group_thousands(q("abc")), q("abc"));
}

// The reader accepts a unit or counting word after the number, both negative words, a scale word
// standing alone (read as one of it), alternative scale names, Arabic letter forms and punctuation
// between words.
TEST(NumberWords, ReadsWords) {
    const struct {
        const char* words;
        const char* plain;
    } cases[] = {
        {"بیست و پنج میلیون ریال", "25000000"},
        {"دوازده و پنج دهم", "12.5"},
        {"منفی سه", "-3"},
        {"منهای ده", "-10"},
        {"یک هزار میلیارد", "1000000000000"},
        {"هزار", "1000"},
        {"سیصد و بیست هزار و پانصد", "320500"},
        {"صفر", "0"},
        {"منفی صفر", "0"},
        {"تریلیون", "1000000000000"},
        {"دو بیلیون", "2000000000000"},
        {"سه میلیون میلیارد", "3000000000000000"},
        {"يك هزار و سيصد", "1300"}, // Arabic yeh and kaf
        {"بیست،  و پنج!", "25"},    // punctuation separates words
        {"صد تا", "100"},
        {"سیصد و بیست هزار و پانصد و بیست و پنج صدم ریال", "320500.25"}, // a unit after the fraction
        {"یک و پنج ده\u200cهزارم", "1.0005"}, // the scale word with its non-joiner
        {"پنج دهم", "0.5"},
        {"بیست دهم", "2"}, // a whole value comes back as an integer
        {"منفی صفر و پنج دهم", "-0.5"},
        {"صفر و بیست و پنج صدم", "0.25"},
        {"صد و پنج هزارم", "100.005"},
        {"یک و صد و بیست و سه هزار و چهارصد و پنجاه و شش میلیونم", "1.123456"},
        // The same words are written for 1100.005 and 1000.105: the longest regular numerator wins.
        {"یک هزار و صد و پنج هزارم", "1000.105"},
        {"نهصد و نود و نه میلیون میلیارد و نهصد و نود و نه هزار میلیارد و نهصد و نود و نه میلیارد و "
         "نهصد و نود و نه میلیون و نهصد و نود و نه هزار و نهصد و نود و نه",
         "999999999999999999"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(persian_words_to_number(q(c.words)).to_plain_text(), q(c.plain)) << c.words;
    // "Twenty tenths" equals 2, so the result reports itself as an integer and prints with no
    // point.
    EXPECT_TRUE(persian_words_to_number(q("بیست دهم")).is_integer());
    EXPECT_DOUBLE_EQ(persian_words_to_number(q("منفی دوازده و پنج دهم")).to_double(), -12.5);
    // to_display_text groups the way group_thousands does: Persian digits, a separator every three
    // places, and an ASCII minus.
    EXPECT_EQ(persian_words_to_number(q("بیست و پنج میلیون")).to_display_text(), q("۲۵،۰۰۰،۰۰۰"));
    EXPECT_EQ(persian_words_to_number(q("منفی یک هزار و دوازده و پنج صدم")).to_display_text(), q("-۱،۰۱۲.۰۵"));
}

// Empty or punctuation-only input and input with no number word get distinct messages. Unknown
// tokens are quoted back, and sequences of number words that form no number (a repeated scale, two
// tens words, a trailing connector) are rejected with the whole phrase quoted instead of being
// summed.
TEST(NumberWords, ReadingErrors) {
    const struct {
        const char* words;
        const char* message;
    } cases[] = {
        {"", "عبارتی برای تبدیل وارد نشده است"},         {"!؟ ...", "عبارتی برای تبدیل وارد نشده است"},
        {"و", "عبارت واردشده عدد فارسی نیست"},           {"منفی", "عبارت واردشده عدد فارسی نیست"},
        {"ریال", "عبارت واردشده عدد فارسی نیست"},        {"سی و پنج کیلو", "«کیلو» یک عدد فارسی شناخته‌شده نیست"},
        {"25 هزار", "«25» یک عدد فارسی شناخته‌شده نیست"},
        // "ده هزارم" typed with a space: "پنج ده" is no number, not 15 ten-thousandths.
        {"یک و پنج ده هزارم", "بخش اعشاری «پنج ده» یک عدد درست نیست"},
        // Number words that do not make a number are never summed.
        {"دوازده صد", "«دوازده صد» به شکل درست یک عدد نوشته نشده است"},
        {"بیست بیست", "«بیست بیست» به شکل درست یک عدد نوشته نشده است"},
        {"یک میلیارد میلیارد", "«یک میلیارد میلیارد» به شکل درست یک عدد نوشته نشده است"},
        {"صد هزار هزار", "«صد هزار هزار» به شکل درست یک عدد نوشته نشده است"},
        {"پنج و", "«پنج و» به شکل درست یک عدد نوشته نشده است"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(error_of([&] { persian_words_to_number(q(c.words)); }), q(c.message)) << c.words;
}

// Eleven terms of 900 × 10^15 sum to 9.9e18, above the qint64 maximum. Eleven joined "900"s
// followed by a scale is also too large or malformed. Either check may fire first, so either
// message is accepted.
TEST(NumberWords, OverflowIsAnErrorNotAWrongNumber) {
    QStringList sum_terms;
    QStringList product_terms;
    for (int i = 0; i < 11; ++i) {
        sum_terms << q("نهصد میلیون میلیارد");
        product_terms << q("نهصد");
    }
    const QString overflowing_sum = sum_terms.join(q(" و "));
    const QString overflowing_product = product_terms.join(q(" و ")) + q(" میلیون میلیارد");
    for (const QString& words : {overflowing_sum, overflowing_product}) {
        const QString message = error_of([&] { persian_words_to_number(words); });
        EXPECT_TRUE(message.contains(q("بزرگ")) || message.contains(q("به شکل درست"))) << message.toStdString();
    }
    // A repeated scale is no number even where the sum would fit.
    EXPECT_TRUE(error_of([&] { persian_words_to_number(QStringList(sum_terms.mid(0, 2)).join(q(" و "))); })
                    .contains(q("به شکل درست")));
}

// Read-back covers every integer from 0 to 20000, the boundaries 10^k − 1, 10^k + 1 and −10^k, and
// 30000 random values below 10^18. The fixed seed makes the sequence reproducible.
TEST(NumberWords, IntegersReadBack) {
    std::mt19937_64 random(20250321);
    std::vector<qint64> numbers;
    for (qint64 n = 0; n <= 20000; ++n)
        numbers.push_back(n);
    for (int k = 1; k <= 18; ++k) {
        numbers.push_back(p10(k) - 1);
        // At k = 18, the values 10^18 + 1 and −10^18 would be spelled in digits, not words, so
        // they are left out.
        if (k < 18) {
            numbers.push_back(p10(k) + 1);
            numbers.push_back(-p10(k));
        }
    }
    for (int i = 0; i < 30000; ++i) {
        const qint64 n = qint64(random() % 1000000000000000000ULL);
        numbers.push_back(n);
        // n % 10^j keeps the last j digits, for j from 1 to 18, so numbers of every digit count
        // appear.
        numbers.push_back(n % p10(int(random() % 18) + 1)); // every length
    }
    for (const qint64 n : numbers) {
        const QString words = integer_to_persian_words(n);
        // ASSERT stops at the first mismatch instead of flooding the output from up to 80000
        // cases.
        ASSERT_EQ(persian_words_to_number(words).to_plain_text(), QString::number(n)) << words.toStdString();
    }
}

TEST(NumberWords, FractionsReadBack) {
    std::mt19937_64 random(1404);
    const qint64 wholes[] = {0, 1, 7, 12, 20, 100, 120, 1000, 1100, 2001000, 999999, 123456789012LL};
    int exact = 0;
    for (int decimals = 1; decimals <= 6; ++decimals) {
        for (int i = 0; i < 3000; ++i) {
            // The first twelve iterations use the fixed wholes. After that, a random value below
            // 10^15 is shifted right by 0 to 49 bits, so magnitudes range from fifteen digits down
            // to zero.
            const qint64 whole = i < 12 ? wholes[i] : qint64(random() % 1000000000000000ULL) >> (random() % 50);
            // A random fraction is zero-padded to exactly `decimals` digits.
            QString fraction = QString::number(qint64(random() % quint64(p10(decimals)))).rightJustified(decimals, '0');
            // A nonzero last digit keeps trailing-zero stripping from shortening the fraction.
            fraction[decimals - 1] = QLatin1Char(char('1' + int(random() % 9))); // exactly `decimals` digits
            const QString text =
                (i % 5 == 0 ? QStringLiteral("-") : QString()) + QString::number(whole) + QLatin1Char('.') + fraction;
            const QString words = number_to_persian_words(text);
            const WordsNumber read = persian_words_to_number(words);
            // Always a number that is written with the same words.
            ASSERT_EQ(number_to_persian_words(read.to_plain_text()), words) << text.toStdString();
            // Exactly the number when the whole part cannot lend its last words to the numerator
            // (it ends in a ones or teen word, or is zero); otherwise the longest numerator is taken.
            const int last_two = int(whole % 100);
            // The whole part cannot lend words when it is zero, ends in a ones digit, or ends in
            // 10 to 19. A whole such as 100, 120 or 1100 can lend its last words. For example,
            // 1100.005 and 1000.105 are spelled alike.
            if (whole == 0 || last_two % 10 != 0 || (last_two >= 10 && last_two < 20)) {
                ASSERT_EQ(read.to_plain_text(), text) << words.toStdString();
                ++exact;
            }
        }
    }
    // At least 10000 of the 18000 cases must take the exact branch, so the stricter check is not
    // vacuous.
    EXPECT_GT(exact, 10000);
}

// For valid input, the words and the grouped text both carry the unit. Blank input shows a dash
// with no grouped text. Invalid input clears valid and shows a message instead of throwing.
TEST(NumberWords, PageViews) {
    NumberWordsView view = number_words_view(q("5000"), q("تومان"));
    EXPECT_TRUE(view.valid);
    EXPECT_EQ(view.words, q("پنج هزار تومان"));
    EXPECT_EQ(view.grouped, q("۵،۰۰۰ تومان"));
    view = number_words_view(q("1250000.50"), NO_UNIT);
    EXPECT_EQ(view.words, q("یک میلیون و دویست و پنجاه هزار و پنج دهم"));
    EXPECT_EQ(view.grouped, q("۱،۲۵۰،۰۰۰.۵"));
    view = number_words_view(q("  "), q("تومان"));
    EXPECT_EQ(view.words, q("—"));
    EXPECT_TRUE(view.grouped.isEmpty());
    view = number_words_view(q("12a"), NO_UNIT);
    EXPECT_FALSE(view.valid);
    EXPECT_EQ(view.words, q("عدد واردشده معتبر نیست"));
    EXPECT_TRUE(view.grouped.isEmpty());

    EXPECT_EQ(words_number_view(q("")), q("—"));
    // words_number_view returns grouped display text, or the error message as text, instead of
    // throwing.
    EXPECT_EQ(words_number_view(q("دوازده و پنج دهم")), q("۱۲.۵"));
    EXPECT_EQ(words_number_view(q("سی و پنج کیلو")), q("«کیلو» یک عدد فارسی شناخته‌شده نیست"));
    // The unit list starts with the no-unit entry and holds eight entries.
    EXPECT_EQ(NUMBER_WORD_UNITS.first(), NO_UNIT);
    EXPECT_EQ(NUMBER_WORD_UNITS.size(), 8);
}

// German uses a comma decimal separator at both the C and Qt levels. Formatting, grouping, parsing
// and reading must still use ".". The test is skipped when that locale is not installed.
TEST(NumberWords, IndependentOfTheLocale) {
    const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (!german)
        GTEST_SKIP() << "no comma-decimal locale installed";
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(format_number(12.5), q("۱۲.۵"));
    EXPECT_EQ(group_thousands(q("1250000.50")), q("۱،۲۵۰،۰۰۰.۵"));
    EXPECT_DOUBLE_EQ(parse_number_input(q("12.5"))->to_double(), 12.5);
    EXPECT_DOUBLE_EQ(persian_words_to_number(q("دوازده و پنج دهم")).to_double(), 12.5);
    EXPECT_EQ(persian_words_to_number(q("یک میلیون")).to_plain_text(), q("1000000"));
    // EXPECT failures do not return early, so this reset always runs and later tests see the C
    // locale again.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, "C");
}
