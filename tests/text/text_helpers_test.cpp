// The search normaliser, the file-name cleaner and the counters under the text page.
#include "text/text_helpers.h"
#include "text/text_stats.h"
#include "text_test_util.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tavindo;
using namespace tavindo::testing_util;

TEST(SearchKey, EquivalentSpellingsShareAKey) {
    // Each spelling in a group must give the key of the group's first one. Case, spaces, ZWNJ,
    // punctuation and dashes, direction marks and odd separators drop out. Arabic kaf and yeh
    // match the Persian letters, and Persian digits match ASCII.
    const char* groups[][3] = {
        {"PDF-Tools", "pdftools", "pdf_tools"},
        {"پی\u200cدی\u200cاف", "پی دی اف", "پیدیاف"},
        {"كتاب علي", "کتاب علی", "کتابعلی"},
        {"۱۲ / ۳", "12/3", "123"},
        {"a.b_c-d–e—f\\g", "ABCDEFG", "a\u200eb\u200fc\u200dd\u001ce\u3000fg"},
    };
    for (const auto& group : groups) {
        const QString key = _search_key(u8(group[0]));
        for (const char* other : group)
            EXPECT_EQ(visible(_search_key(u8(other))), visible(key)) << other;
    }
    // Arabic-Indic digits are not made ASCII.
    EXPECT_NE(_search_key(u8("١٢")), _search_key(u8("12")));
}

TEST(SanitizeFilename, Cases) {
    struct SCase {
        const char* name;
        const char* replacement;
        const char* expected;
    };
    // con and Lpt9 are reserved device names in any case and get a leading underscore; com10 is
    // not reserved. Forbidden characters are dropped or replaced, and spaces and dots are trimmed
    // from both ends. Inner runs of whitespace, no-break spaces included, become one space, and a
    // name left empty becomes the fallback name.
    const SCase cases[] = {
        {"con", "", "_con"},
        {"Lpt9", "", "_Lpt9"},
        {"com10", "", "com10"},
        {" a:b?.txt. ", "", "ab.txt"},
        {"...", "", "بی\u200cنام"},
        {"", "", "بی\u200cنام"},
        {"a:b*c", "_", "a_b_c"},
        {"a\tb\u0001c", "", "abc"},
        {"نامه   اداری\u00a0\u00a0۱", "", "نامه اداری ۱"},
        {"  . گزارش .  ", "", "گزارش"},
        {"<>|", "", "بی\u200cنام"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(visible(sanitize_filename(u8(c.name), u8(c.replacement))), visible(u8(c.expected))) << c.name;

    // Names are cut to 180 characters, so 200 x's leave 180.
    EXPECT_EQ(sanitize_filename(QString(200, QLatin1Char('x'))), QString(180, QLatin1Char('x')));
    // The cut counts characters, not UTF-16 units.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString name = QString(179, QLatin1Char('a')) + emoji + QStringLiteral("b");
    // 179 a's plus the emoji make 180 characters, so only the final b goes.
    EXPECT_EQ(sanitize_filename(name), QString(179, QLatin1Char('a')) + emoji);
    // What the cut leaves at the end is trimmed too.
    EXPECT_EQ(sanitize_filename(QString(178, QLatin1Char('a')) + QStringLiteral(" .bc")),
              QString(178, QLatin1Char('a')));
    EXPECT_EQ(sanitize_filename(QString(179, QLatin1Char('a')) + QStringLiteral(". b")),
              QString(179, QLatin1Char('a')));
    // Persian letters take two bytes each: 150 of them are cut to the 200-byte bound (file systems allow 255).
    EXPECT_EQ(sanitize_filename(QString(150, QChar(0x0628))), QString(100, QChar(0x0628)));
    // 150 letters of 2 bytes are cut to 100 letters, 200 bytes. 99 letters and ab are 198 + 2 =
    // 200 bytes and fit. 99 letters and the four-byte emoji would be 202, so the emoji goes whole.
    EXPECT_EQ(sanitize_filename(QString(99, QChar(0x0628)) + QStringLiteral("ab")), QString(99, QChar(0x0628)) + "ab");
    EXPECT_EQ(sanitize_filename(QString(99, QChar(0x0628)) + emoji), QString(99, QChar(0x0628)));
}

TEST(TextCounts, WordsCharactersLines) {
    struct CCase {
        const char* text;
        int words, chars, lines;
    };
    // Second case: 4 + 1 + 4 letters and a space, two newlines, two spaces, a newline and 2
    // letters make 16 characters. Blank and space-only lines are not counted, so 2 lines. ZWNJ
    // counts as a character but does not split a word. U+001C and no-break space do split words.
    // The emoji is one character, and CR LF counts as two.
    const CCase cases[] = {
        {"", 0, 0, 0},
        {"سلام دنیا\n\n  \nخط", 3, 16, 2},
        {"کتاب\u200cها", 1, 7, 1},
        {"a\u001cb\u00a0c", 3, 5, 1},
        {"😀 x", 2, 3, 1},
        {"a\r\nb\n", 2, 5, 2},
        {" \t\n", 0, 3, 0},
    };
    for (const CCase& c : cases) {
        const TextCounts counts = count_text(u8(c.text));
        EXPECT_EQ(counts.words, c.words) << c.text;
        EXPECT_EQ(counts.chars, c.chars) << c.text;
        EXPECT_EQ(counts.lines, c.lines) << c.text;
        // The single counters must agree with count_text.
        EXPECT_EQ(count_words(u8(c.text)), c.words);
        EXPECT_EQ(count_chars(u8(c.text)), c.chars);
        EXPECT_EQ(count_lines(u8(c.text)), c.lines);
    }
}

TEST(ChangedCount, CountsReplacedCharacters) {
    struct DCase {
        const char* source;
        const char* output;
        int changed;
    };
    // Counts follow the longer side of each changed span. Two spaces replaced by one ZWNJ count 2,
    // and in the Arabic-spelling case the yeh and the two kafs count 3.
    const DCase cases[] = {
        {"123", "۱۲۳", 3}, // same length, three changes
        {"سلام", "سلام", 0}, {"يك كتاب", "یک کتاب", 3}, {"کتاب  ها", "کتاب\u200cها", 2}, {"abc", "", 3},
        {"", "abc", 3},      {"a😀b", "ab", 1}, // characters, not UTF-16 units
    };
    for (const DCase& c : cases) {
        const ChangedCount got = changed_char_count(u8(c.source), u8(c.output));
        EXPECT_EQ(got.count, c.changed) << c.source;
        EXPECT_FALSE(got.length_only);
        EXPECT_EQ(changed_count_caption(got), u8("نویسه تغییریافته"));
    }
}

TEST(ChangedCount, LengthDifferenceAboveTheLimit) {
    // Above TEXT_DIFF_STAT_LIMIT the count is only the length difference, LIMIT + 1 − 10, flagged
    // length_only and given its own caption. A big output triggers it the same way.
    const QString big(TEXT_DIFF_STAT_LIMIT + 1, QLatin1Char('a'));
    const ChangedCount got = changed_char_count(big, QStringLiteral("bbbbbbbbbb"));
    EXPECT_EQ(got, (ChangedCount{TEXT_DIFF_STAT_LIMIT + 1 - 10, true}));
    EXPECT_EQ(changed_count_caption(got), u8("اختلاف طول (متن بزرگ)"));
    EXPECT_TRUE(changed_char_count(QStringLiteral("x"), big).length_only);
}

TEST(ChangedCount, CancelledCountGivesNothing) {
    int calls = 0;
    QString a;
    QString b;
    // Two 50000-character strings step through 13 letters at different strides. The cancel
    // callback answers no once and then yes, and the result must be empty.
    for (int i = 0; i < 50000; ++i) {
        a += QChar(u'a' + (i * 7) % 13);
        b += QChar(u'a' + (i * 5) % 13);
    }
    const auto got = changed_char_count(a, b, [&calls]() { return ++calls > 1; });
    EXPECT_FALSE(got.has_value());
}

TEST(LivePreview, DebounceAndBigText) {
    // The live-preview limit is inclusive: at it the debounce is 180 ms, and one character above
    // it is big text with 600 ms.
    EXPECT_EQ(text_debounce_ms(TEXT_LIVE_PREVIEW_LIMIT), 180);
    EXPECT_FALSE(is_big_text(TEXT_LIVE_PREVIEW_LIMIT));
    EXPECT_EQ(text_debounce_ms(TEXT_LIVE_PREVIEW_LIMIT + 1), 600);
    EXPECT_TRUE(is_big_text(TEXT_LIVE_PREVIEW_LIMIT + 1));
}

TEST(ChangedCountWorker, OnlyTheLatestRequestIsAnswered) {
    ChangedCountWorker worker;
    QList<QPair<quint64, ChangedCount>> answers;
    QEventLoop loop;
    QObject::connect(&worker, &ChangedCountWorker::counted, [&](quint64 id, ChangedCount count) {
        answers.append({id, count});
        QTimer::singleShot(50, &loop, &QEventLoop::quit); // give a stale answer the chance to show up
    });
    QString scattered_a;
    QString scattered_b;
    for (int i = 0; i < 20000; ++i) {
        scattered_a += QChar(u'a' + (i * 7) % 23);
        scattered_b += QChar(u'a' + (i * 11) % 23);
    }
    // Each request returns an id. The slow first request and the quick second one are superseded,
    // so the only answer must carry the last id, with count 3 for the three digits.
    worker.request(scattered_a, scattered_b); // slow: cancelled by the next request
    worker.request(QStringLiteral("x"), QStringLiteral("xy"));
    const quint64 last = worker.request(QStringLiteral("123"), u8("۱۲۳"));
    EXPECT_TRUE(worker.pending());
    // A 20-second fallback ends the loop if no answer comes.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].first, last);
    EXPECT_EQ(answers[0].second.count, 3);
    EXPECT_FALSE(worker.pending());
}
