/*
 * Checks the word counter page end to end: text set or typed into its editor must refresh the
 * eight figure tiles and the frequent-words line, with every number shown in Persian digits. Each
 * test reads the tiles by key and compares their displayed strings, so a change of format or key
 * shows up here. The cases pin down counting rules for sentence marks, ZWNJ, blank lines, stop
 * words, short words and reading time.
 */
#include "kit/widgets/cards.h"
#include "tests/text/pages/tool_page_fixture.h"
#include "text/pages/word_counter_tool_page.h"

#include <QLabel>
#include <QVector>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

using WordCounterPageTest = test::ToolPageTest<WordCounterToolPage>;

// Tile keys in the order the expected figure lists use; figures() reads the tiles in this order.
const char* const KEYS[] = {"words",      "chars", "chars_no_spaces", "sentences",
                            "paragraphs", "lines", "unique_words",    "reading_minutes"};

QStringList figures(WordCounterToolPage* page) {
    QStringList out;
    for (const char* key : KEYS)
        out << page->wc_tiles.value(QString::fromLatin1(key))->value();
    return out;
}

TEST_F(WordCounterPageTest, StartsAtZero) {
    // A fresh page shows zero on all eight tiles and a dash where the frequent words go.
    EXPECT_EQ(figures(page), QStringList(QVector<QString>(8, QStringLiteral("۰")).toList()));
    EXPECT_EQ(page->wc_frequent_label->text(), QStringLiteral("—"));
}

TEST_F(WordCounterPageTest, FiguresFollowTheText) {
    struct Case {
        const char* name;
        QString text;
        QStringList figures; // in the order of KEYS
        QString frequent;
    };
    // Worked case, paragraphs and lines: 26 characters, 7 of them spaces or newlines, leave 19.
    // The space-only line splits two paragraphs and is not one of the 3 lines. Frequent words sort
    // by count, then by text. Two-letter words and stop words are left out, which is why the first
    // case shows a dash. The Persian comma is stripped for unique words and ends no sentence.
    const Case cases[] = {
        {"sentence marks",
         QStringLiteral("یک. دو! سه؟"),
         {"۳", "۱۱", "۹", "۳", "۱", "۱", "۳", "۱"},
         QStringLiteral("—")},
        {"no sentence mark",
         QStringLiteral("متن بدون نشانه"),
         {"۳", "۱۴", "۱۲", "۱", "۱", "۱", "۳", "۱"},
         QStringLiteral("بدون (۱)   •   متن (۱)   •   نشانه (۱)")},
        {"ZWNJ keeps a word whole",
         QStringLiteral("می\u200cروم"),
         {"۱", "۶", "۶", "۱", "۱", "۱", "۱", "۱"},
         QStringLiteral("می\u200cروم (۱)")},
        {"paragraphs and lines",
         QStringLiteral("سطر اول\nسطر دوم\n \nبند دوم."),
         {"۶", "۲۶", "۱۹", "۱", "۲", "۳", "۴", "۱"},
         QStringLiteral("دوم (۲)   •   سطر (۲)   •   اول (۱)   •   بند (۱)")},
        {"stop words and short words left out",
         QStringLiteral("از از از کتاب، کتاب و دفتر ab abc"),
         {"۹", "۳۳", "۲۵", "۱", "۱", "۱", "۶", "۱"},
         QStringLiteral("کتاب (۲)   •   abc (۱)   •   دفتر (۱)")},
        {"digits inside words in Persian",
         QStringLiteral("abc123 abc123"),
         {"۲", "۱۳", "۱۲", "۱", "۱", "۱", "۱", "۱"},
         QStringLiteral("abc۱۲۳ (۲)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->wc_text->setPlainText(c.text);
        EXPECT_EQ(figures(page), c.figures);
        EXPECT_EQ(page->wc_frequent_label->text(), c.frequent);
    }
}

TEST_F(WordCounterPageTest, ReadingTimeRoundsUp) {
    // Reading time is the word count over 200, rounded up: 200 words give 1 minute, 201 give 2 and
    // 400 give 2.
    for (const auto& [words, minutes] : {std::pair{200, "۱"}, std::pair{201, "۲"}, std::pair{400, "۲"}}) {
        page->wc_text->setPlainText(QStringList(QVector<QString>(words, QStringLiteral("واژه")).toList()).join(' '));
        EXPECT_EQ(page->wc_tiles.value(QStringLiteral("reading_minutes"))->value(), QString::fromUtf8(minutes));
    }
}

TEST_F(WordCounterPageTest, EveryKeystrokeUpdates) {
    page->wc_text->setFocus();
    test::type_text(page->wc_text, QStringLiteral("سلام دن"));
    EXPECT_EQ(page->wc_tiles.value(QStringLiteral("words"))->value(), QStringLiteral("۲"));
    // The second typing continues the second word, which leaves three words; 4 + 1 + 4 + 1 + 3
    // letters and spaces give 13 characters.
    test::type_text(page->wc_text, QStringLiteral("یا خوب"));
    EXPECT_EQ(page->wc_tiles.value(QStringLiteral("words"))->value(), QStringLiteral("۳"));
    EXPECT_EQ(page->wc_tiles.value(QStringLiteral("chars"))->value(), QStringLiteral("۱۳"));
}

TEST_F(WordCounterPageTest, PastesTheClipboard) {
    QApplication::clipboard()->setText(QStringLiteral("یک دو سه"));
    page->paste_word_counter_text();
    EXPECT_EQ(page->wc_tiles.value(QStringLiteral("words"))->value(), QStringLiteral("۳"));
}

} // namespace
