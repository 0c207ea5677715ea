// The writing-signs analysis: the category table, phrase matching, structural checks, the score and highlighting.
#include "analysis/ai_signs.h"
#include "tests/analysis/analysis_test_util.h"

#include <QFile>
#include <gtest/gtest.h>
#include <thread>

using namespace tavindo;
using tavindo::testing::filler;
using tavindo::testing::q;
using tavindo::testing::result_of;

namespace {

// The same five distinct colour strings as the report tests. The first two style highlight spans,
// and the third styles the note shown when nothing can be marked.
const AIHtmlColours COLOURS{"#WC0000", "#OW0000", "#SU0000", "#PR0000", "#SV0000"};

// Joins paragraphs with a blank line, the separator that _split_paragraphs splits at.
QString para(const QStringList& paragraphs) {
    return paragraphs.join(QStringLiteral("\n\n"));
}

// Counting "<span" in the output gives the number of highlight spans.
int occurrences(const QString& haystack, const QString& needle) {
    return haystack.count(needle);
}

} // namespace

// ---- the table ----------------------------------------------------------------------------------------------

struct KindRow {
    const char* key;
    double weight;
    int min_count;
    int per_words;
    // The number of regular expressions in the entry. It is zero for the last four kinds, which
    // the structural checks find instead.
    int patterns;
};

TEST(AISignTable, HasTheTwentyEightKindsInRowOrder) {
    // Rows must follow the table's own order, because the loop compares by index; a reordered
    // table fails even when every value is right.
    const KindRow rows[] = {
        {"em_dash", 0.6, 2, 0, 1},
        {"rule_of_three", 0.8, 2, 400, 2},
        {"vague_attribution", 1.3, 1, 0, 13},
        {"overemphasis", 1.3, 1, 0, 15},
        {"absolute_certainty", 0.9, 1, 0, 6},
        {"false_range", 0.7, 1, 0, 5},
        {"summary_filler", 1.0, 1, 0, 11},
        {"tacked_on_analysis", 0.8, 1, 0, 11},
        {"negative_parallelism", 1.4, 1, 0, 6},
        {"editorializing", 1.2, 1, 0, 10},
        {"leftover_chatbot", 2.0, 1, 0, 11},
        {"formatting_habits", 0.5, 4, 150, 3},
        {"cliche_openings", 1.5, 1, 0, 11},
        {"ai_buzzwords", 0.5, 2, 300, 29},
        {"cannot_be_ignored", 0.9, 1, 0, 3},
        {"transition_overuse", 0.3, 3, 250, 5},
        {"hedging_qualifiers", 0.4, 2, 0, 8},
        {"challenges_future", 0.9, 1, 0, 6},
        {"question_opening", 0.7, 1, 0, 5},
        {"repeated_hypothetical_framing", 0.6, 2, 0, 6},
        {"punctuation_overuse", 0.5, 5, 60, 3},
        {"formal_jargon", 0.9, 2, 350, 8},
        {"excessive_adjective_pairs", 0.8, 1, 0, 6},
        {"formulaic_conclusion", 1.1, 1, 0, 5},
        {"short_dramatic_paragraphs", 1.0, 2, 0, 0},
        {"uniform_sentence_length", 0.9, 1, 0, 0},
        {"uniform_paragraph_length", 0.8, 1, 0, 0},
        {"lack_of_concrete_details", 0.7, 1, 0, 0},
    };
    const auto& categories = ai_sign_categories();
    // The ASSERT stops the test before rows[i] is read past its end if the table size ever
    // changes.
    ASSERT_EQ(categories.size(), size_t(AI_KIND_COUNT));
    for (size_t i = 0; i < categories.size(); ++i) {
        const AISignCategory& c = categories[i];
        SCOPED_TRACE(rows[i].key);
        EXPECT_EQ(c.key, QLatin1String(rows[i].key));
        EXPECT_DOUBLE_EQ(c.weight, rows[i].weight);
        EXPECT_EQ(c.min_count, rows[i].min_count);
        EXPECT_EQ(c.per_words, rows[i].per_words);
        EXPECT_EQ(c.patterns.size(), rows[i].patterns);
        EXPECT_FALSE(c.label_fa.isEmpty());
        EXPECT_FALSE(c.advice_fa.isEmpty());
        // Each pattern is checked for validity because an invalid QRegularExpression never
        // matches, and its error string is printed on failure.
        for (const QRegularExpression& re : c.patterns)
            EXPECT_TRUE(re.isValid()) << re.pattern().toStdString() << ": " << re.errorString().toStdString();
    }
}

TEST(AISignTable, TitlesAndAdviceKeepTheirJoiners) {
    EXPECT_EQ(find_ai_sign_category("vague_attribution")->label_fa,
              q("اسناد مبهم بدون منبع مشخص («برخی معتقدند»، «کارشناسان می\u200cگویند»)"));
    EXPECT_EQ(find_ai_sign_category("em_dash")->advice_fa,
              q("به\u200cجای — از ویرگول، دو نقطه، یا پرانتز استفاده کن، یا جمله را به دو جمله کوتاه\u200cتر بشکن."));
    // An unknown key gives nullptr rather than some default category.
    EXPECT_EQ(find_ai_sign_category("nothing"), nullptr);
}

TEST(AISignTable, ThresholdGrowsWithLength) {
    const struct {
        const char* key;
        int words;
        int threshold;
    } cases[] = {
        {"punctuation_overuse", 0, 5},    {"punctuation_overuse", 299, 5},  {"punctuation_overuse", 300, 6},
        {"punctuation_overuse", 599, 10}, {"punctuation_overuse", 600, 11}, {"ai_buzzwords", 299, 2},
        {"ai_buzzwords", 600, 3},         {"transition_overuse", 500, 3},   {"transition_overuse", 750, 4},
        {"em_dash", 100000, 2},           {"leftover_chatbot", 5000, 1},
    };
    // The rows fit max(min_count, words / per_words + 1) with integer division.
    // punctuation_overuse at 599 words gives 599 / 60 + 1 = 10 and at 600 gives 11. ai_buzzwords
    // at 299 words stays at its minimum of 2. Kinds whose per_words is 0 keep min_count at any
    // length.
    for (const auto& c : cases)
        EXPECT_EQ(find_ai_sign_category(c.key)->threshold_for(c.words), c.threshold) << c.key << " " << c.words;
}

// ---- the score ----------------------------------------------------------------------------------------------

TEST(AIScore, WorkedExamples) {
    // Three words with two em dashes, exactly the em_dash minimum of two.
    const QString dash3 = q("سیب — سیب — سیب");
    const QString transitions = q("از سوی دیگر از سوی دیگر از سوی دیگر");
    // Packs many phrase signs into one short passage. Repeated three times, it is expected to
    // reach the cap of 100.
    const QString stuffed = q("در دنیای پرشتاب امروز بدون شک لازم به ذکر است که کارشناسان می\u200cگویند نقش مهمی ایفا "
                              "می\u200cکند و نه\u200cتنها تحول\u200cآفرین بلکه بی\u200cبدیل است. امیدوارم این پاسخ "
                              "مفید باشد. در مجموع می\u200cتوان گفت آینده\u200cای روشن\u200cتر در پیش است.");
    // The percents follow weight × counted occurrences × 5, summed over kinds and rounded half to
    // even. One em dash is below its minimum of two and scores 0. The 10-word chatbot row carries
    // an extra 0.5 that the 28- and 30-word rows lack. Text of only white space and control
    // characters has 0 words.
    const struct {
        const char* name;
        QString text;
        int percent;
        int words;
    } cases[] = {
        // 0.9×5 + 1.2×5 = 10.5: halves go to the even integer
        {"two signs in 30 words", q("بدون شک لازم به ذکر است ") + filler(24), 10, 30},
        // 2.0 × 1 × 5 × 0.5
        {"chatbot line in 10 words", q("i hope this helps ") + filler(6), 5, 10},
        // five occurrences count as three: 1.2 × 3 × 5
        {"repeated phrase in 100 words", QString(q("لازم به ذکر است ")).repeated(5) + filler(80), 18, 100},
        {"one em dash", q("سیب — سیب ") + filler(25), 0, 28},
        // 0.6 × 2 × 5
        {"two em dashes", q("سیب — سیب — سیب ") + filler(25), 6, 30},
        // 4.5 + 7.0 = 11.5 → 12
        {"eleven and a half", transitions + q(" طیف وسیعی از طیف وسیعی از ") + filler(15), 12, 30},
        // 6.0 + 4.5 + 4.0 = 14.5 → 14
        {"fourteen and a half", dash3 + QLatin1Char(' ') + transitions + q(" تا حدودی تا حدودی ") + filler(12), 14, 30},
        {"signs beyond 100", QString(stuffed + QLatin1Char(' ')).repeated(3), 100, 3 * ai_word_count(stuffed)},
        {"empty text", QString(), 0, 0},
        {"white space only", q(" \n\t\u001f "), 0, 0},
    };
    for (const auto& c : cases) {
        const AIAnalysis a = analyze_ai_writing_signs(c.text);
        EXPECT_EQ(a.percent, c.percent) << c.name;
        EXPECT_EQ(a.word_count, c.words) << c.name;
        // Results always hold one entry per kind, even when the word count is 0.
        EXPECT_EQ(a.results.size(), size_t(AI_KIND_COUNT)) << c.name;
    }
}

TEST(AIScore, EmptyTextHasNoFindings) {
    const AIAnalysis a = analyze_ai_writing_signs(QString());
    for (size_t i = 0; i < a.results.size(); ++i) {
        EXPECT_EQ(a.results[i].count(), 0);
        // Even with no findings, each result points at the table entry of the same index, so
        // results and categories line up one to one.
        EXPECT_EQ(a.results[i].category, &ai_sign_categories()[i]);
    }
}

TEST(AIScore, LengthThresholdsAtSixHundredWords) {
    // Appends the mark to the first `marked` words. The marks add no words, so the word count
    // stays at `words`.
    const auto with_marks = [](int words, int marked, const char* mark) {
        QStringList list;
        for (int i = 0; i < words; ++i)
            list << (i < marked ? q("سیب") + q(mark) : q("سیب"));
        return list.join(QLatin1Char(' '));
    };
    const struct {
        int words;
        int semicolons;
        int counted;
    } punctuation[] = {{600, 10, 0}, {600, 11, 11}, {599, 10, 10}, {100, 4, 0}, {100, 5, 5}};
    for (const auto& c : punctuation) {
        const AIAnalysis a = analyze_ai_writing_signs(with_marks(c.words, c.semicolons, "؛"));
        ASSERT_EQ(a.word_count, c.words);
        EXPECT_EQ(result_of(a, "punctuation_overuse").count(), c.counted) << c.words << " " << c.semicolons;
    }
    const struct {
        int leverages;
        int counted;
    } buzz[] = {{2, 0}, {3, 3}};
    for (const auto& c : buzz) {
        // Filler makes up the rest so the text has exactly 600 words, where the buzzword threshold
        // is 3.
        const QString text = QString(QStringLiteral("leverage ")).repeated(c.leverages) + filler(600 - c.leverages);
        const AIAnalysis a = analyze_ai_writing_signs(text);
        ASSERT_EQ(a.word_count, 600);
        EXPECT_EQ(result_of(a, "ai_buzzwords").count(), c.counted) << c.leverages;
    }
}

TEST(AIScore, LongHumanNewsTextScoresLow) {
    // TAVINDO_TEST_DATA is a string literal macro joined to the relative path. If the file cannot
    // be opened, the ASSERT stops the test.
    QFile file(QStringLiteral(TAVINDO_TEST_DATA "/analysis/human_news.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const AIAnalysis a = analyze_ai_writing_signs(text);
    EXPECT_GT(a.word_count, 500);
    // More than 500 words of ordinary news must stay in the none band, at 11 or below.
    EXPECT_LE(a.percent, 11);
}

TEST(AIScore, TextStuffedWithPhrasesScoresHigh) {
    const QString text = para({
        q("در دنیای پرشتاب امروز، هوش مصنوعی بدون شک نقش مهمی ایفا می\u200cکند. کارشناسان می\u200cگویند این فناوری "
          "تحول\u200cآفرین است و بستر مناسبی فراهم می\u200cکند."),
        q("لازم به ذکر است که نه\u200cتنها سرعت کار بیشتر می\u200cشود، بلکه کیفیت هم بالا می\u200cرود. نمی\u200cتوان "
          "اهمیت این موضوع را نادیده گرفت."),
        q("در مجموع می\u200cتوان گفت با وجود چالش\u200cهای موجود، این فناوری آینده\u200cای روشن\u200cتر رقم بزند. "
          "امیدوارم این پاسخ مفید بوده باشد."),
    });
    const AIAnalysis a = analyze_ai_writing_signs(text);
    // 65 is the lower edge of the many band.
    EXPECT_GE(a.percent, 65);
}

TEST(AIScore, ConcurrentAnalysesAgree) {
    const QString text = q("بدون شک لازم به ذکر است ") + filler(24);
    // Each thread writes only its own variable, and both are read only after join.
    int first = -1, second = -1;
    std::thread a([&] { first = analyze_ai_writing_signs(text).percent; });
    std::thread b([&] { second = analyze_ai_writing_signs(text).percent; });
    a.join();
    b.join();
    // Both threads must give the same 10 that the single-threaded worked example gives for this
    // text.
    EXPECT_EQ(first, 10);
    EXPECT_EQ(second, 10);
}

// ---- every kind: one text that shows it and one that does not ---------------------------------------------

TEST(AISignKinds, PositiveAndNegativeSamples) {
    // Thirty words and a full stop, long enough to serve as the neighbour a dramatic paragraph
    // needs.
    const QString long_para = filler(30) + QLatin1Char('.');
    // Eight identical five-word sentences give zero spread in sentence length.
    const QString same_sentences = QString(q("سیب سیب سیب سیب سیب. ")).repeated(8);
    // Alternating three-word and ten-word sentences vary too much to count as uniform.
    const QString mixed_sentences = QString(q("سیب سیب سیب. ") + filler(10) + q(". ")).repeated(4);
    const struct {
        const char* key;
        // Several texts reach a minimum exactly. Two bold spans and two bullets make
        // formatting_habits' four, as do four emoji. Three transition phrases, two hedges and two
        // hypothetical openers each meet their kind's minimum, and a colon plus four opening
        // parentheses make the five marks punctuation_overuse needs.
        QString shows;
        // Several texts fall one short or use a form the patterns skip: bold spanning a line
        // break, colons inside clock times, two transitions, a single hedge. For
        // lack_of_concrete_details, the digits in 1403 and ۱۴۰۳ clear the sign, while the text
        // ending in ٢٠٢٤ still shows it.
        QString lacks;
    } cases[] = {
        {"em_dash", q("سیب — سیب — سیب"), q("سیب - سیب - سیب")},
        {"rule_of_three", q("کتاب، دفتر و قلم آوردم. سیب، موز و پرتقال خریدم."), q("کتاب و دفتر آوردم.")},
        {"rule_of_three", QStringLiteral("red, green and blue, one, two and three"), QStringLiteral("red and blue")},
        {"vague_attribution", q("کارشناسان می\u200cگویند طرح موفق است."), q("کارشناسان میگویند طرح موفق است.")},
        {"vague_attribution", QStringLiteral("Experts say so."), q("کارشناسان می گویند طرح موفق است.")},
        {"overemphasis", q("این سد نقش مهمی ایفا می\u200cکند."), q("این سد آب شهر را تأمین می\u200cکند.")},
        {"absolute_certainty", q("بی\u200cتردید درست است."), q("شاید درست باشد.")},
        {"false_range", q("طیف وسیعی از کالاها"), q("چند نوع کالا")},
        {"summary_filler", q("در مجموع، می\u200cتوان گفت که کار تمام است."), q("مجموع هزینه\u200cها زیاد بود.")},
        {"summary_filler", q("مقدمه.\n  «در پایان» همه رفتند."), q("همه در پایانه ماندند.")},
        {"summary_filler", q("در نهایت، کار تمام شد."), q("در پایانه ماندیم.")},
        {"summary_filler", QStringLiteral("Overall the plan works."), QStringLiteral("All over the plan.")},
        {"tacked_on_analysis", q("قیمت\u200cها بالا رفت که نشان\u200cدهنده تورم است."), q("قیمت\u200cها بالا رفت.")},
        {"negative_parallelism", q("نه\u200cتنها ارزان است بلکه سریع است."), q("نه، ممنون.")},
        {"negative_parallelism", q("نه پولی داشت، نه وقتی."), q("نه پولی داشت و وقتی هم نداشت.")},
        {"negative_parallelism", QStringLiteral("It's not just fast."), QStringLiteral("It\u2019s not just fast.")},
        {"editorializing", q("لازم به ذکر است که کار تمام شد."), q("لازم است بدانیم.")},
        {"leftover_chatbot", QStringLiteral("I HOPE THIS HELPS!"), QStringLiteral("I hope you are well.")},
        {"formatting_habits", q("**الف** و **ب**\n- یک\n- دو"), q("**الف**\n- یک")},
        {"formatting_habits", q("🚀 ☀ ✅ 🤖"), q("**الف\nب** و **ج\nد**")},
        {"cliche_openings", q("در دنیای امروز همه عجله دارند."), q("امروز هوا خوب است.")},
        {"ai_buzzwords", QStringLiteral("We leveraged a robust system."), QStringLiteral("We used a strong system.")},
        {"cannot_be_ignored", q("نمی\u200cتوان نقش آب را نادیده گرفت."), q("نمی\u200cتوان آن را دید.")},
        {"cannot_be_ignored", q("نمی توان این را نادیده گرفت"), q("نمی\u200cتوان این.\nرا نادیده گرفت")},
        {"cannot_be_ignored", QStringLiteral("This can't be ignored."), QStringLiteral("This can be ignored.")},
        {"transition_overuse", q("از سوی دیگر سیب. علاوه بر این سیب. در همین راستا سیب."),
         q("از سوی دیگر سیب. علاوه بر این سیب.")},
        {"hedging_qualifiers", q("تا حدودی درست و تا حد زیادی کامل است."), q("تا حدودی درست است.")},
        {"challenges_future", QStringLiteral("Despite the challenges, we won."),
         QStringLiteral("The challenges were big.")},
        {"question_opening", q("آیا می\u200cدانستید که زمین گرد است؟"), q("آیا امروز می\u200cآیی؟")},
        {"repeated_hypothetical_framing", q("فرض کنید باران ببارد. تصور کنید سیل بیاید."), q("فرض کنید باران ببارد.")},
        {"punctuation_overuse", q("الف؛ ب؛ ج؛ د؛ ه؛"), q("ساعت 10:30 و ۱۱:۴۵ و 12:00 و 13:15 و 14:30")},
        {"punctuation_overuse", q("عنوان: (الف (ب (ج (د"), q("عنوان: (الف (ب (ج")},
        {"formal_jargon", q("متعاقباً این مقوله بررسی شد."), q("سپس این موضوع بررسی شد.")},
        {"excessive_adjective_pairs", q("طرحی مهم و حیاتی است."), q("طرحی مهم است.")},
        {"formulaic_conclusion", q("آینده\u200cای روشن\u200cتر می\u200cسازیم."), q("آینده روشن است.")},
        {"short_dramatic_paragraphs",
         para({long_para, q("ولی اشتباه می\u200cکردم."), long_para, q("همه چیز عوض شد."), long_para}),
         para({long_para, q("ولی اشتباه می\u200cکردم"), long_para, q("همه چیز عوض شد"), long_para})},
        {"uniform_sentence_length", same_sentences, mixed_sentences},
        {"uniform_paragraph_length", para({filler(20), filler(20), filler(21), filler(20)}),
         para({filler(15), filler(30), filler(45), filler(60)})},
        {"lack_of_concrete_details", filler(150), filler(149) + QStringLiteral(" 1403")},
        {"lack_of_concrete_details", filler(199) + q(" ٢٠٢٤"), filler(149)},
        {"lack_of_concrete_details", filler(200), filler(199) + q(" ۱۴۰۳")},
    };
    // Only the named kind is checked; other kinds may fire on either text.
    for (const auto& c : cases) {
        EXPECT_GT(result_of(analyze_ai_writing_signs(c.shows), c.key).count(), 0)
            << c.key << " should show in: " << c.shows.toStdString();
        EXPECT_EQ(result_of(analyze_ai_writing_signs(c.lacks), c.key).count(), 0)
            << c.key << " should not show in: " << c.lacks.toStdString();
    }
}

TEST(AISignKinds, OverlappingPatternsCountSeparately) {
    const struct {
        const char* key;
        const char* text;
        QStringList matches;
    } cases[] = {
        {"ai_buzzwords", "it works seamlessly", {"seamless", "seamlessly"}},
        {"ai_buzzwords", "in the realm of ideas", {"realm of", "in the realm of"}},
        {"editorializing", "نکته قابل توجه این است که", {q("نکته قابل توجه این است"), q("نکته قابل توجه")}},
        {"summary_filler", "در مجموع می\u200cتوان گفت کار تمام است", {q("در مجموع می\u200cتوان گفت"), q("در مجموع")}},
        {"summary_filler", "In Summary, OVERALL, it works", {"In Summary", "OVERALL"}},
    };
    // Each pattern matches on its own, so text covered by two patterns is listed twice, and not in
    // order of position in the text. "seamless" comes before "seamlessly" and "realm of" before
    // "in the realm of", and matches keep the text's own case.
    for (const auto& c : cases)
        EXPECT_EQ(result_of(analyze_ai_writing_signs(q(c.text)), c.key).matches, c.matches) << c.text;
}

TEST(AISignKinds, PhrasesAllowCommasAndExtraSpaceBetweenWords) {
    // Runs of spaces, Persian or ASCII commas and a newline may sit between phrase words. With no
    // separator at all, as in "بدونشک", nothing matches.
    const char* texts[] = {"بدون    شک", "بدون، شک", "بدون ,، شک", "بدون\nشک"};
    for (const char* text : texts)
        EXPECT_EQ(result_of(analyze_ai_writing_signs(q(text)), "absolute_certainty").count(), 1) << text;
    EXPECT_EQ(result_of(analyze_ai_writing_signs(q("بدونشک")), "absolute_certainty").count(), 0);
}

TEST(AISignKinds, AnUnpairedSurrogateDoesNotHideTheSigns) {
    // A lone high surrogate in the middle and a lone low surrogate at the end. The score stays 10,
    // as for the same phrases without them, and both phrases are still highlighted.
    const QString text = q("بدون شک ") + QChar(0xD800) + q(" لازم به ذکر است ") + filler(24) + QChar(0xDC00);
    const AIAnalysis a = analyze_ai_writing_signs(text);
    EXPECT_EQ(a.percent, 10);
    const QString html = highlight_ai_signs_html(text, a.results, COLOURS);
    EXPECT_EQ(html.count(QStringLiteral("<span")), 2);
}

TEST(AISignKinds, MatchesKeepTheTextsOwnSpelling) {
    // Matching ignores case, but the stored match keeps the text's own spelling, "Studies Show".
    const AIAnalysis a = analyze_ai_writing_signs(QStringLiteral("Studies Show that it is ROBUSTNESS"));
    EXPECT_EQ(result_of(a, "vague_attribution").matches, QStringList{"Studies Show"});
}

// ---- structural checks ---------------------------------------------------------------------------------------

TEST(AIStructure, ParagraphsSplitAtBlankLines) {
    // Lines holding only spaces or tabs, and CRLF blank lines, also separate paragraphs. A single
    // newline stays inside a paragraph, and trailing spaces are trimmed, so "د  " becomes "د".
    EXPECT_EQ(_split_paragraphs(q("الف\nب\n \t\n\nج\r\n\r\nد  \n\n\n")), (QStringList{q("الف\nب"), q("ج"), q("د")}));
    // Input made only of white space yields no paragraphs.
    EXPECT_TRUE(_split_paragraphs(q(" \n\n ")).isEmpty());
}

TEST(AIStructure, HeadingLikeParagraphs) {
    const struct {
        const char* text;
        bool heading;
    } cases[] = {
        {"", true},
        {"# عنوان", true},
        {"**عنوان مهم**", true},
        {"__عنوان__", true},
        {"فهرست کارها:", true},
        {"فهرست کارها：", true},
        {"ادامه دارد؛", true},
        {"پایان —", true},
        {"- یک مورد.", true},
        {"• یک مورد.", true},
        {"▪ یک مورد.", true},
        {"۱. مورد اول.", true},
        {"12) مورد.", true},
        {"3 - مورد.", true},
        {"عنوانی بدون نقطه", true},
        {"ولی اشتباه می\u200cکردم.", false},
        {"واقعاً؟", false},
        {"گفت «بله.»", false},
        {"(همین.)", false},
        {"و بعد…", false},
        {"1403 سال خوبی بود.", false},
    };
    // These count as heading-like: empty text, markdown headings, bold or underline wrappers,
    // lines ending in a colon (ASCII or fullwidth), a semicolon or a dash, bullet and
    // numbered-list starts, and lines with no end punctuation. A full stop, question mark or
    // ellipsis at the end, even inside closing quotes or parentheses, marks prose, and a leading
    // year is not read as a list number.
    for (const auto& c : cases)
        EXPECT_EQ(_is_heading_like(q(c.text)), c.heading) << c.text;
}

TEST(AIStructure, DramaticParagraphNeedsALongNeighbourAndAFullStop) {
    // Forty words and a full stop, well above the 25 words a long neighbour needs.
    const QString forty = filler(40) + QLatin1Char('.');
    // Seven words is too long to count as short, while the three-word paragraph between long
    // neighbours is found.
    EXPECT_TRUE(_find_short_dramatic_paragraphs({forty, q("سیب سیب سیب سیب سیب سیب سیب."), forty}).isEmpty());
    EXPECT_EQ(_find_short_dramatic_paragraphs({forty, q("ولی اشتباه می\u200cکردم."), forty}),
              QStringList{q("ولی اشتباه می\u200cکردم.")});
    // Without its full stop the short paragraph is not found.
    EXPECT_TRUE(_find_short_dramatic_paragraphs({forty, q("ولی اشتباه می\u200cکردم"), forty}).isEmpty());
    // A line break inside the short paragraph also keeps it from being found.
    EXPECT_TRUE(_find_short_dramatic_paragraphs({forty, q("ولی\nاشتباه."), forty}).isEmpty());
    // Three short paragraphs have no long neighbour, so none of them is found.
    EXPECT_TRUE(_find_short_dramatic_paragraphs({q("یک بیت."), q("دو بیت."), q("سه بیت.")}).isEmpty());
    // One long neighbour on either side is enough: 25 words qualifies and 24 does not.
    EXPECT_EQ(_find_short_dramatic_paragraphs({q("کوتاه است."), filler(25)}), QStringList{q("کوتاه است.")});
    EXPECT_TRUE(_find_short_dramatic_paragraphs({q("کوتاه است."), filler(24)}).isEmpty());
}

TEST(AIStructure, OneDramaticParagraphAloneIsNotCounted) {
    const QString long_para = filler(30) + QLatin1Char('.');
    // The single dramatic paragraph is found but falls below the kind's minimum of two, so the
    // count is reported as 0.
    const AIAnalysis a = analyze_ai_writing_signs(para({long_para, q("ولی اشتباه می\u200cکردم."), long_para}));
    EXPECT_EQ(result_of(a, "short_dramatic_paragraphs").count(), 0);
}

TEST(AIStructure, CoefficientOfVariation) {
    EXPECT_DOUBLE_EQ(_coefficient_of_variation({}), 0.0);
    EXPECT_DOUBLE_EQ(_coefficient_of_variation({0, 0}), 0.0);
    EXPECT_DOUBLE_EQ(_coefficient_of_variation({5, 5, 5}), 0.0);
    // Population, not sample, deviation over the mean. Empty input and a zero mean both give 0
    // rather than dividing by zero.
    EXPECT_DOUBLE_EQ(_coefficient_of_variation({2, 4}), 1.0 / 3.0); // population deviation 1, mean 3
}

TEST(AIStructure, UniformFindingsDescribeCountAndMean) {
    // 8 sentences of 5 words and one of 6 words: mean 5.11 → 5; the two-word sentence is not counted.
    const QString sentences = QString(q("سیب سیب سیب سیب سیب. ")).repeated(8) + q("سیب سیب سیب سیب سیب سیب! سیب سیب؟");
    // Sentences end at the full stop, the exclamation mark and the Persian question mark. The
    // finding gives the sentence count and the mean rounded to a whole number.
    EXPECT_EQ(_check_uniform_sentences(_split_paragraphs(sentences)),
              QStringList{q("9 جمله با طول تقریباً یکسان (میانگین 5 کلمه)")});
    // Heading-like paragraphs are left out of the sentences.
    const QString headed = para({q("- سیب سیب سیب. سیب سیب سیب سیب سیب سیب سیب سیب سیب سیب سیب سیب."),
                                 QString(q("سیب سیب سیب سیب. ")).repeated(8)});
    // The list paragraph's sentences, including its long 13-word one, are skipped, leaving eight
    // four-word sentences.
    EXPECT_EQ(_check_uniform_sentences(_split_paragraphs(headed)),
              QStringList{q("8 جمله با طول تقریباً یکسان (میانگین 4 کلمه)")});
    // Mean 20.5 is written as 20 (halves to even).
    EXPECT_EQ(_check_uniform_paragraphs({filler(20), filler(21), filler(20), filler(21), filler(3)}),
              QStringList{q("4 پاراگراف با طول تقریباً یکسان (میانگین 20 کلمه)")});
    // Three equal paragraphs give no finding, while four did above. The 3-word paragraph in that
    // case is left out of both the count and the mean.
    EXPECT_TRUE(_check_uniform_paragraphs({filler(20), filler(20), filler(20)}).isEmpty());
}

TEST(AIStructure, LackOfDetailsNeedsOneHundredFiftyWords) {
    // The second argument is the word count. 149 words without digits give nothing; 150 give the
    // fixed message.
    EXPECT_TRUE(_check_lack_of_concrete_details(filler(149), 149).isEmpty());
    EXPECT_EQ(_check_lack_of_concrete_details(filler(150), 150),
              QStringList{q("هیچ عدد یا رقم مشخصی در کل متن یافت نشد")});
}

// ---- highlighting -------------------------------------------------------------------------------------------

TEST(AIHighlight, EscapesTheTextAndMarksMatchesInTheirOwnCase) {
    const QString text = QStringLiteral("a <b> & c\nI HOPE THIS HELPS  ok");
    // The newline becomes <br> and two spaces become " &nbsp;". The span wraps the match exactly
    // as the text spells it, using the first two colours, inside a div with line-height 1.9.
    const QString html = highlight_ai_signs_html(text, analyze_ai_writing_signs(text).results, COLOURS);
    EXPECT_EQ(html, QStringLiteral("<div style=\"line-height:1.9;\">a &lt;b&gt; &amp; c<br>"
                                   "<span style=\"background-color:#WC0000; color:#OW0000;\">I HOPE THIS HELPS</span>"
                                   " &nbsp;ok</div>"));
}

TEST(AIHighlight, OverlappingAndTouchingSpansMerge) {
    const QString text = QStringLiteral("works seamlessly here");
    // The seamless and seamlessly matches overlap, so a single span covers the longer range.
    const QString html = highlight_ai_signs_html(text, analyze_ai_writing_signs(text).results, COLOURS);
    EXPECT_EQ(occurrences(html, QStringLiteral("<span")), 1);
    EXPECT_TRUE(html.contains(QStringLiteral(">seamlessly</span> here")));

    AISignResult touching;
    touching.category = &ai_sign_categories()[0];
    // A hand-built result under the first table category; its matches need not be real signs of
    // that kind.
    touching.matches = QStringList{QStringLiteral("abc"), QStringLiteral("def"), QStringLiteral("xy")};
    const QString merged = highlight_ai_signs_html(QStringLiteral("abcdefxy"), {touching}, COLOURS);
    // "abc" and "def" meet end to start and merge into one span, and "xy" is expected outside any
    // span.
    EXPECT_TRUE(merged.contains(QStringLiteral(">abcdef</span>xy</div>"))) << merged.toStdString();
}

TEST(AIHighlight, EveryOccurrenceIsMarkedBeyondTheScoredThree) {
    // Five occurrences: scoring counts at most three, but highlighting marks all five.
    const QString text = QString(q("لازم به ذکر است. ")).repeated(5);
    const QString html = highlight_ai_signs_html(text, analyze_ai_writing_signs(text).results, COLOURS);
    EXPECT_EQ(occurrences(html, QStringLiteral("<span")), 5);
}

TEST(AIHighlight, NoteWhenNothingCanBeMarked) {
    const QString note = q("هیچ نشانه قابل هایلایتی در متن پیدا نشد.");
    const QString dashes = q("سیب — سیب — سیب ") + filler(25);
    const QString uniform = QString(q("سیب سیب سیب سیب سیب. ")).repeated(8);
    // Em dashes are single characters, and the uniform-sentence and lack-of-details findings are
    // descriptions absent from the text, so none of them can be marked. Dramatic paragraphs are
    // matched as whole paragraphs, so they can be.
    const QString dramatic = para({filler(30) + QLatin1Char('.'), q("ولی اشتباه می\u200cکردم."),
                                   filler(30) + QLatin1Char('.'), q("همه چیز عوض شد."), filler(30) + QLatin1Char('.')});
    const struct {
        const char* name;
        QString text;
        bool noted;
    } cases[] = {
        {"em dashes are one character", dashes, true},
        {"uniform sentences", uniform, true},
        {"lack of details", filler(160), true},
        {"dramatic paragraphs are found whole", dramatic, false},
        {"empty", QString(), true},
    };
    for (const auto& c : cases) {
        const AIAnalysis a = analyze_ai_writing_signs(c.text);
        const QString html = highlight_ai_signs_html(c.text, a.results, COLOURS);
        EXPECT_EQ(html.contains(note), c.noted) << c.name;
        // The note is drawn in the third colour, so its presence and that colour go together.
        EXPECT_EQ(html.contains(QStringLiteral("color:#SU0000")), c.noted) << c.name;
    }
}
