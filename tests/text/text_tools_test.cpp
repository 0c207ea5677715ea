// Find and replace, comparison and word counter: the page's examples and what the golden table cannot show.
#include "text/find_replace.h"
#include "text/text_diff.h"
#include "text/text_diff_worker.h"
#include "text/word_counter.h"
#include "text_test_util.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>
#include <atomic>
#include <future>
#include <gtest/gtest.h>

using namespace tavindo;
using tavindo::testing_util::u8;
using tavindo::testing_util::visible;

// With default options, "a.b" matches only the literal text and not "axb". In plain mode
// replace_all skips template parsing, so "\1\n" is inserted verbatim instead of being read as a
// group and a line break.
TEST(FindReplace, PlainModeIsLiteral) {
    FindOptions plain;
    EXPECT_EQ(count_matches(QStringLiteral("a.b axb"), QStringLiteral("a.b"), plain), 1);
    const ReplaceResult r = replace_matches(QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("\\1\\n"), plain);
    EXPECT_EQ(r.text, QStringLiteral("\\1\\n"));
    // Pattern syntax in the find text has no meaning either.
    EXPECT_EQ(count_matches(QStringLiteral("(a+)* [x] \\d"), QStringLiteral("(a+)* [x] \\d"), plain), 1);
}

// Each case replaces every whole-word match with X. The text must come out as expected, and
// count_matches must report the same number as the replacement.
TEST(FindReplace, WholeWordBoundaries) {
    // A whole-word match has no letter, digit, combining mark or zero-width (non-)joiner on either side:
    // the ZWNJ joins the parts of one written word ('صورت\u200cجلسه', 'کتاب\u200cها', 'می\u200cرود').
    struct Case {
        const char* name;
        const char* text;
        const char* find;
        bool regex;
        // Expected text after every whole-word match has been replaced.
        const char* replaced; // every match replaced by "X"
    };
    // For example, in "written together" کتاب is followed by a letter inside کتابها and کتابخانه,
    // so only the final stand-alone word changes. In "latin", cat_s is skipped because the
    // underscore is a word character, while Cat is still replaced under the default options.
    const Case cases[] = {
        {"zwnj inside the word", "صورت\u200cجلسه و جلسه", "جلسه", false, "صورت\u200cجلسه و X"},
        {"zwnj after the word", "کتاب\u200cها کتاب", "کتاب", false, "کتاب\u200cها X"},
        {"zwnj after a prefix", "می\u200cرود و می", "می", false, "می\u200cرود و X"},
        {"zero-width joiner", "جلسه\u200d جلسه", "جلسه", false, "جلسه\u200d X"},
        {"written together", "کتابها کتابخانه کتاب", "کتاب", false, "کتابها کتابخانه X"},
        {"superscript alef", "کتاب\u0670 کتاب", "کتاب", false, "کتاب\u0670 X"},
        {"diacritic", "کتاب\u064b کتاب", "کتاب", false, "کتاب\u064b X"},
        {"start and end of text", "جلسه امروز جلسه", "جلسه", false, "X امروز X"},
        {"next to punctuation", "«جلسه»، (جلسه). جلسه؛جلسه؟", "جلسه", false, "«X»، (X). X؛X؟"},
        {"line breaks", "جلسه\nجلسه\tجلسه", "جلسه", false, "X\nX\tX"},
        {"digits are word characters", "جلسه۲ ۲جلسه جلسه", "جلسه", false, "جلسه۲ ۲جلسه X"},
        {"latin", "cat concat cat_s cat. Cat", "cat", false, "X concat cat_s X. X"},
        {"latin next to zwnj", "cat\u200cs cat", "cat", false, "cat\u200cs X"},
        {"regex with zwnj text", "صورت\u200cجلسه جلسه جلسات", "جلس\\w+", true, "صورت\u200cجلسه X X"},
        {"regex alternatives", "صورت\u200cجلسه نشست جلسه", "جلسه|نشست", true, "صورت\u200cجلسه X X"},
        {"regex class cannot reach past zwnj", "صورت\u200cجلسه", "\\w+", true, "صورت\u200cجلسه"},
    };
    // One options object is reused, and only the regex switch changes from case to case.
    FindOptions options;
    options.whole_word = true;
    for (const Case& c : cases) {
        options.regex = c.regex;
        const ReplaceResult r = replace_matches(u8(c.text), u8(c.find), QStringLiteral("X"), options);
        EXPECT_EQ(visible(r.text), visible(u8(c.replaced))) << c.name;
        EXPECT_EQ(count_matches(u8(c.text), u8(c.find), options), r.count) << c.name;
    }
    // Neighbours: ZWNJ, ZWJ, the diacritic and superscript alef from the cases above, a Latin
    // letter, a Persian digit and the underscore.
    for (char32_t c : {U'\u200c', U'\u200d', U'\u064b', U'\u0670', U'a', U'\u06f2', U'_'})
        EXPECT_TRUE(is_whole_word_neighbour(c)) << uint(c);
    // Non-neighbours: space, full stop, Arabic comma, opening guillemet and line break, all of
    // which end a word.
    for (char32_t c : {U' ', U'.', U'\u060c', U'\u00ab', U'\n'})
        EXPECT_FALSE(is_whole_word_neighbour(c)) << uint(c);
}

// An unbalanced "(" fails in PCRE2. The message must start with the invalid-pattern heading and a
// line break, and the detail carries the engine's own text.
TEST(FindReplace, InvalidPatternIsAnErrorWithTheEngineMessage) {
    FindOptions regex;
    regex.regex = true;
    try {
        // The temporary exists only to trigger the constructor's throw.
        TextFinder(QStringLiteral("("), regex);
        FAIL() << "pattern accepted";
    } catch (const RegexError& e) {
        EXPECT_EQ(e.kind(), RegexError::Kind::BadPattern);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("عبارت باقاعده نامعتبر است:\n")));
        EXPECT_FALSE(e.detail().isEmpty());
    }
}

// A named group written (?<y>…) is looked up by name when the template says \g<y>, so the year and
// month swap places.
TEST(FindReplace, PerlNamedGroupsToo) {
    FindOptions regex;
    regex.regex = true;
    const ReplaceResult r = replace_matches(QStringLiteral("2024-05"), QStringLiteral("(?<y>\\d+)-(?<m>\\d+)"),
                                            QStringLiteral("\\g<m>/\\g<y>"), regex);
    EXPECT_EQ(r.text, QStringLiteral("05/2024"));
}

TEST(FindReplace, CodePointEscapesOfEveryRegexDialect) {
    // Users coming from other tools write a code point as \x{hhhh} or \uhhhh (also \u{hhhh}, \Uhhhhhhhh):
    // each finds the ZWNJ of 'کتاب‌ها' and nothing else. Escaped backslashes and \Q…\E text stay literal.
    struct Case {
        const char* pattern;
        const char* text;
        int count;
    };
    const Case cases[] = {
        {"\\x{200C}", "کتاب\u200cها کتاب", 1},
        {"\\x{200c}", "کتاب\u200cها کتاب", 1},
        {"\\u200C", "کتاب\u200cها کتاب", 1},
        {"\\u{200C}", "کتاب\u200cها کتاب", 1},
        {"\\U0000200C", "کتاب\u200cها کتاب", 1},
        {"[\\u0600-\\u06FF]+", "abc کتاب ها", 2},
        {"[\\x{0600}-\\x{06FF}]+", "abc کتاب ها", 2},
        {"\\x41", "A B", 1},
        {"\\\\u0041", "\\u0041 A", 1},
        {"\\Q\\u0041\\E", "\\u0041 A", 1},
    };
    FindOptions regex;
    regex.regex = true;
    // Case-sensitive, so each count depends only on the escape being read right and not on case
    // folding.
    regex.case_sensitive = true;
    for (const Case& c : cases)
        EXPECT_EQ(count_matches(u8(c.text), u8(c.pattern), regex), c.count) << c.pattern;
    // Replacing the ZWNJ with a space splits the word in two.
    const ReplaceResult r =
        replace_matches(u8("کتاب\u200cها"), QStringLiteral("\\x{200C}"), QStringLiteral(" "), regex);
    EXPECT_EQ(r.text, u8("کتاب ها"));
    // A lone \u is still an error, not a silent non-match.
    EXPECT_THROW(TextFinder(QStringLiteral("\\u12"), regex), RegexError);
}

// The whole-word wrapper must keep applying to the whole user pattern, whatever that pattern
// contains.
TEST(FindReplace, UserPatternCannotEscapeTheWholeWordFrame) {
    FindOptions options;
    options.regex = true;
    options.whole_word = true;
    // An unterminated \Q must not swallow the look-ahead that follows it.
    EXPECT_EQ(count_matches(QStringLiteral("ab abc"), QStringLiteral("a\\Qb"), options), 1);
    // Alternatives stay inside the frame.
    EXPECT_EQ(count_matches(QStringLiteral("xa ab b"), QStringLiteral("a|b"), options), 1);
}

// (a|aa)+$ over forty a's and a final "!" backtracks exponentially. With the limit at 1000 the
// engine gives up, which must be reported as TooComplex with its own heading instead of as zero
// matches.
TEST(FindReplace, MatchLimitIsAnErrorNotZeroMatches) {
    FindOptions regex;
    regex.regex = true;
    TextFinder finder(QStringLiteral("(a|aa)+$"), regex);
    finder.set_match_limit(1000);
    const QString text = QString(40, QLatin1Char('a')) + QLatin1Char('!');
    try {
        finder.count(text);
        FAIL() << "the engine's limit was reported as a result";
    } catch (const RegexError& e) {
        EXPECT_EQ(e.kind(), RegexError::Kind::TooComplex);
        EXPECT_FALSE(e.message().startsWith(QStringLiteral("عبارت باقاعده نامعتبر است")));
    }
    EXPECT_THROW(finder.replace_all(text, QStringLiteral("x")), RegexError);
}

// A lone high surrogate between two a's must not make the search fail. PCRE2_MATCH_INVALID_UTF
// lets both the regex and the plain finder see both a's.
TEST(FindReplace, LoneSurrogatesInTheTextAreSearchedNotRejected) {
    FindOptions regex;
    regex.regex = true;
    const QString text = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("a");
    EXPECT_EQ(count_matches(text, QStringLiteral("a"), regex), 2);
    EXPECT_EQ(count_matches(text, QStringLiteral("a"), FindOptions{}), 2);
}

// Counts are written with Persian digits: 12 becomes ۱۲.
TEST(FindReplace, CountLabels) {
    EXPECT_EQ(found_count_text(12), u8("۱۲ مورد پیدا شد"));
    EXPECT_EQ(replaced_count_text(3), u8("۳ مورد جایگزین شد"));
}

// Counts are in tokens. The 3 added are دنیای, the space and من; the 2 kept are سلام and the space
// after it. The unified view merges neighbouring tokens of one kind into a single segment.
TEST(TextDiff, ExampleOfTheComparisonPage) {
    const TextDiff diff = diff_texts(u8("سلام دنیا"), u8("سلام دنیای من"), DiffMode::Word);
    EXPECT_EQ(diff.stats.removed, 1);
    EXPECT_EQ(diff.stats.added, 3);
    EXPECT_EQ(diff.stats.same, 2);
    const std::vector<DiffSegment> unified = {
        {DiffKind::Same, u8("سلام ")}, {DiffKind::Removed, u8("دنیا")}, {DiffKind::Added, u8("دنیای من")}};
    EXPECT_EQ(diff.unified, unified);
}

// Texts that are the same give 100 similarity and no added or removed tokens.
TEST(TextDiff, IdenticalTextsAreFullySimilar) {
    const TextDiff diff = diff_texts(u8("یک دو سه"), u8("یک دو سه"));
    EXPECT_EQ(diff.stats.similarity, 100);
    EXPECT_EQ(diff.stats.added + diff.stats.removed, 0);
}

// Default options turn Arabic kaf and yeh into their Persian forms and ASCII digits into Persian
// ones. They also trim the ends and collapse runs of spaces, while keeping the line break. With
// both switches off, the text passes through unchanged.
TEST(TextDiff, PreparationNormalisesThenTidiesSpaces) {
    CompareOptions options;
    EXPECT_EQ(prepare_compare_text(u8("  كتاب   12 \nي  "), options), u8("کتاب ۱۲\nی"));
    options.normalize = false;
    options.ignore_spaces = false;
    EXPECT_EQ(prepare_compare_text(u8(" ك 1 "), options), u8(" ك 1 "));
    // With both switches on, texts that differ only in letter forms, digits and spacing compare as
    // fully similar.
    const std::optional<TextDiff> diff =
        compare_texts(u8("كتاب  123"), u8("کتاب ۱۲۳"), CompareOptions{DiffMode::Word, true, true});
    ASSERT_TRUE(diff);
    EXPECT_EQ(diff->stats.similarity, 100);
}

// User text that looks like markup must be escaped, never rendered. Removed runs are struck
// through, and added runs use the added colours.
TEST(TextDiff, HtmlEscapesUserTextAndMarksSpans) {
    const TextDiff diff = diff_texts(QStringLiteral("<b>x</b> & y"), QStringLiteral("<i>x</i> & y"), DiffMode::Word);
    const DiffColours colours{QStringLiteral("#fdd"), QStringLiteral("#900"), QStringLiteral("#dfd"),
                              QStringLiteral("#090")};
    const QString html = diff_fragment_html(diff.unified, colours);
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<i>")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("&amp;")));
    EXPECT_TRUE(html.contains(QStringLiteral("text-decoration:line-through")));
    EXPECT_TRUE(html.contains(QStringLiteral("background:#dfd; color:#090")));
    // In a double space, the first space stays and the second becomes &nbsp;. A line break becomes
    // <br>, and a quote becomes &quot;.
    EXPECT_EQ(html_escape_text(QStringLiteral("a  b\n\"")), QStringLiteral("a &nbsp;b<br>&quot;"));
    // The plain form marks removed runs with [- -] and added runs with {+ +}.
    EXPECT_EQ(diff_plain_text(diff.unified), QStringLiteral("[-<b>x</b>-]{+<i>x</i>+} & y"));
}

// When a removed run is directly followed by its replacement, the view puts a space between them
// so they do not read as one word. The expected view below is the HTML with its tags dropped and
// its entities read back.
TEST(TextDiff, DeletionAndItsReplacementStayApartInTheView) {
    struct Case {
        const char* first;
        const char* second;
        DiffMode mode;
        // Text of the view after its tags are dropped and its entities read back.
        const char* shown; // the view's text: tags dropped, entities read back
    };
    // In Char mode, ۱۲۰ against ۱۵۰ keeps ۱ and ۰, removes ۲ and adds ۵, and the view shows ۱۲ ۵۰.
    const Case cases[] = {
        {"قیمت ۱۲۰ ریال", "قیمت ۱۵۰ ریال", DiffMode::Word, "قیمت ۱۲۰ ۱۵۰ ریال"},
        {"از فروردین", "از اردیبهشت", DiffMode::Word, "از فروردین اردیبهشت"},
        {"۱۲۰", "۱۵۰", DiffMode::Char, "۱۲ ۵۰"},
        {"a b", "a c d", DiffMode::Word, "a b c d"},              // the inserted run is longer than the deleted one
        {"یک\nدو\n", "یک\nسه\n", DiffMode::Line, "یک\nدو\nسه\n"}, // a line break already parts them
        {"a b c", "a c", DiffMode::Word, "a b c"},                // a deletion alone gets nothing
        {"a c", "a b c", DiffMode::Word, "a b c"},                // nor an insertion alone
        {"ab", "a b", DiffMode::Char, "a b"},                     // an inserted space needs none
    };
    const DiffColours colours{QStringLiteral("#fdd"), QStringLiteral("#900"), QStringLiteral("#dfd"),
                              QStringLiteral("#090")};
    for (const Case& c : cases) {
        const TextDiff diff = diff_texts(u8(c.first), u8(c.second), c.mode);
        // Turns <br> back into line breaks and strips every tag, then turns &nbsp; back into
        // spaces, so only the visible text is compared.
        QString shown = diff_fragment_html(diff.unified, colours);
        shown.replace(QStringLiteral("<br>"), QStringLiteral("\n"))
            .remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        shown.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
        EXPECT_EQ(visible(shown), visible(u8(c.shown))) << c.first << " / " << c.second;
    }
    // The space sits between the coloured runs, not inside either, and the plain rendering is unchanged.
    const TextDiff diff = diff_texts(u8("۱۲۰"), u8("۱۵۰"), DiffMode::Word);
    // The separating space lies outside both spans, so it is neither struck through nor coloured
    // as added.
    EXPECT_TRUE(diff_fragment_html(diff.unified, colours).contains(QStringLiteral("</span> <span")));
    // The plain form gets no separating space.
    EXPECT_EQ(diff_plain_text(diff.unified), u8("[-۱۲۰-]{+۱۵۰+}"));
}

// The texts are made long so the comparison takes real work. A stop predicate that always returns
// true must give no result.
TEST(TextDiff, CancelledRunGivesNothingAndAWorkerGivesTheSameResult) {
    QString a, b;
    for (int i = 0; i < 3000; ++i) {
        a += QStringLiteral("w%1 ").arg(i % 37);
        b += QStringLiteral("w%1 ").arg(i % 41);
    }
    EXPECT_FALSE(diff_texts(a, b, DiffMode::Char, [] { return true; }).has_value());

    const TextDiff direct = diff_texts(a, b, DiffMode::Word);
    std::atomic<bool> stop{false};
    // std::async runs the comparison on another thread and get() waits for it. stop is never set,
    // so that run must finish and equal the direct one.
    std::optional<TextDiff> background = std::async(std::launch::async, [&] {
                                             return diff_texts(a, b, DiffMode::Word, [&] { return stop.load(); });
                                         }).get();
    ASSERT_TRUE(background);
    EXPECT_EQ(background->stats, direct.stats);
    EXPECT_EQ(background->opcodes, direct.opcodes);
    EXPECT_EQ(background->unified, direct.unified);
}

// Sentences end at . ! and ؟; text without such a mark is one sentence, and blank text is none.
// 201 words give 2 reading minutes, and empty text gives 0.
TEST(WordCounter, ExamplesOfTheCounterPage) {
    EXPECT_EQ(word_counter_stats(u8("یک. دو! سه؟")).sentences, 3);
    EXPECT_EQ(word_counter_stats(u8("بدون نشانه")).sentences, 1);
    EXPECT_EQ(word_counter_stats(u8("  ")).sentences, 0);
    QStringList words;
    for (int i = 0; i < 201; ++i)
        words << u8("واژه");
    EXPECT_EQ(word_counter_stats(words.join(QLatin1Char(' '))).reading_minutes, 2);
    EXPECT_EQ(word_counter_stats(QString()).reading_minutes, 0);
}

TEST(WordCounter, FrequentWordsLine) {
    // An empty list is shown as a dash.
    EXPECT_EQ(frequent_words_text({}), QStringLiteral("—"));
    // Counts and digits inside words are both written with Persian digits, and entries are joined
    // by a bullet with spaces around it.
    EXPECT_EQ(frequent_words_text({{u8("کتاب"), 12}, {QStringLiteral("b2b"), 3}}), u8("کتاب (۱۲)   •   b۲b (۳)"));
    // Code-point order above U+FFFF (UTF-16 order would put U+1F600 before U+FF01).
    const WordCounterStats s = word_counter_stats(QStringLiteral("\U0001F600\U0001F600\U0001F600 \uFF01\uFF01\uFF01"));
    // Both words occur three times, so their order comes from comparing the words themselves, and
    // by code point U+FF01 comes first.
    ASSERT_EQ(s.frequent.size(), 2u);
    EXPECT_EQ(s.frequent[0].word, QStringLiteral("\uFF01\uFF01\uFF01"));
}

// Two requests are made back to back. The slow first one is superseded, and only the second is
// answered, matching what compare_texts gives on the calling thread.
TEST(TextDiffWorker, LatestRequestAnsweredWithTheSameResultAsTheGuiThreadPath) {
    TextDiffWorker worker;
    QList<QPair<quint64, TextDiff>> answers;
    QEventLoop loop;
    QObject::connect(&worker, &TextDiffWorker::compared, [&](quint64 id, const TextDiff& diff) {
        answers.append({id, diff});
        // Each answer restarts a short timer before the loop ends, so a late answer to the
        // superseded request would still be counted.
        QTimer::singleShot(50, &loop, &QEventLoop::quit); // give a stale answer the chance to show up
    });
    QString scattered_a, scattered_b;
    for (int i = 0; i < 20000; ++i) {
        scattered_a += QChar(u'a' + (i * 7) % 23);
        scattered_b += QChar(u'a' + (i * 11) % 23);
    }
    CompareOptions chars;
    chars.mode = DiffMode::Char;
    // Twenty thousand scattered characters in Char mode take long enough that the next request
    // arrives before this one finishes.
    worker.request(scattered_a, scattered_b, chars); // slow: stopped by the next request
    const CompareOptions words;
    const QString a = u8("سلام  دنیا\nكتاب 12");
    const QString b = u8("سلام دنیای من\nکتاب ۱۲");
    // The id returned here must be the one carried by the only answer.
    const quint64 last = worker.request(a, b, words);
    EXPECT_TRUE(worker.pending());
    // A guard timeout, so the loop ends even if no answer ever comes.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].first, last);
    const TextDiff direct = *compare_texts(a, b, words);
    EXPECT_EQ(answers[0].second.stats, direct.stats);
    EXPECT_EQ(answers[0].second.unified, direct.unified);
    EXPECT_FALSE(worker.pending());

    worker.request(a, b, words);
    // Cancelling an outstanding request leaves nothing pending.
    worker.cancel();
    EXPECT_FALSE(worker.pending());
}
