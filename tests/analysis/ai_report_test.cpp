// Verdicts, captions and reports of the writing-signs analysis.
#include "common/html_escape.h"
#include "analysis/ai_report.h"
#include "tests/analysis/analysis_test_util.h"

#include <gtest/gtest.h>

using namespace tavindo;
using tavindo::testing::filler;
using tavindo::testing::q;

namespace {

// Five distinct colour strings let a test see which slot styled a piece of markup. The first two
// appear on highlight spans, the third on the no-findings paragraph, the fourth before the advice,
// and the fifth elsewhere in the view.
const AIHtmlColours COLOURS{"#WC0000", "#OW0000", "#SU0000", "#PR0000", "#SV0000"};

// An analysis whose only finding is `key` with `matches`.
AIAnalysis one_finding(const char* key, const QStringList& matches, int percent = 9, int words = 120) {
    // Builds one result per table category, in table order, so indices line up with
    // ai_sign_categories(). Percent and word count are set by hand rather than scored, which lets
    // a report test choose the verdict band and the counts shown.
    AIAnalysis a;
    a.percent = percent;
    a.word_count = words;
    for (const AISignCategory& c : ai_sign_categories()) {
        AISignResult r;
        r.category = &c;
        // Only the category whose key equals `key` gets the matches. An unknown key leaves every
        // result empty.
        if (c.key == QLatin1String(key))
            r.matches = matches;
        a.results.push_back(r);
    }
    return a;
}

} // namespace

TEST(AIVerdict, BandsByPercentage) {
    // Each band is checked at both of its edges: 0–11 none, 12–34 few, 35–64 some, 65–100 many.
    // Moving any boundary by one makes a case fail.
    const struct {
        int percent;
        AIVerdictBand band;
        const char* role;
    } cases[] = {
        {0, AIVerdictBand::None, "success"},  {11, AIVerdictBand::None, "success"},
        {12, AIVerdictBand::Few, "tertiary"}, {34, AIVerdictBand::Few, "tertiary"},
        {35, AIVerdictBand::Some, "warning"}, {64, AIVerdictBand::Some, "warning"},
        {65, AIVerdictBand::Many, "error"},   {100, AIVerdictBand::Many, "error"},
    };
    for (const auto& c : cases) {
        // Streaming the percent names the failing row in the failure message.
        EXPECT_EQ(ai_verdict_band(c.percent), c.band) << c.percent;
        EXPECT_STREQ(ai_verdict_role(ai_verdict_band(c.percent)), c.role) << c.percent;
    }
    EXPECT_EQ(ai_verdict_text(AIVerdictBand::Many), q("نشانه\u200cهای زیادی از نوشتار هوش مصنوعی مشاهده شد"));
    EXPECT_EQ(ai_verdict_text(AIVerdictBand::Some), q("برخی نشانه\u200cهای نوشتار هوش مصنوعی مشاهده شد"));
    EXPECT_EQ(ai_verdict_text(AIVerdictBand::Few),
              q("چند نشانه جزئی مشاهده شد؛ به احتمال زیاد نوشتار عمدتاً انسانی است"));
    EXPECT_EQ(ai_verdict_text(AIVerdictBand::None), q("نشانه قابل\u200cتوجهی از نوشتار هوش مصنوعی مشاهده نشد"));
}

TEST(AIVerdict, CaptionWarnsBelowFortyWords) {
    const QString none = ai_verdict_text(AIVerdictBand::None);
    // The caption joins the verdict text, a dash and the word count in Persian digits. At 39 words
    // a short-text warning follows after two spaces; at 40 it is gone, so 40 is the first count
    // without the warning.
    EXPECT_EQ(ai_result_caption(0, 39),
              none + q(" — بر اساس ۳۹ کلمه بررسی\u200cشده  (متن کوتاه است؛ نتیجه ممکن است دقیق نباشد)"));
    EXPECT_EQ(ai_result_caption(0, 40), none + q(" — بر اساس ۴۰ کلمه بررسی\u200cشده"));
    // The counts come from the analysis: 39 and 40 words of text.
    EXPECT_TRUE(ai_result_caption(0, analyze_ai_writing_signs(filler(39)).word_count).contains(q("کوتاه")));
    EXPECT_FALSE(ai_result_caption(0, analyze_ai_writing_signs(filler(40)).word_count).contains(q("کوتاه")));
}

TEST(AIVerdict, BackgroundAboveFortyThousandCodePoints) {
    const QString alef = q("ا");
    const QString emoji = q("🙂"); // two UTF-16 units, one character
    // The limit counts code points, not UTF-16 units. 39 999 alefs plus one emoji is 40 001 units
    // but 40 000 characters, so it stays in the foreground; 40 000 alefs plus the emoji is 40 001
    // characters and needs the background.
    const struct {
        const char* name;
        QString text;
        bool background;
    } cases[] = {
        {"40 000", alef.repeated(40000), false},
        {"40 001", alef.repeated(40001), true},
        {"40 000 characters in 40 001 units", alef.repeated(39999) + emoji, false},
        {"40 001 characters", alef.repeated(40000) + emoji, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ai_needs_background(c.text), c.background) << c.name;
}

TEST(AIReport, TextListsFirstFourMatchesUnescapedWithAsciiDigits) {
    const QStringList six = {"leverage", "robust", "<seamless>", "tapestry", "game changer", "delve into"};
    // Six matches with percent 12 and 250 words. The report prints the few-signs verdict and uses
    // ASCII digits for 12, 250 and the count 6. It lists only the first four matches, joined by
    // the Persian comma, and the raw "<seamless>" shows that the plain text is not HTML-escaped.
    const AIAnalysis a = one_finding("ai_buzzwords", six, 12, 250);
    // Label and advice are read from the table, so the expected text does not repeat their
    // wording.
    const QString label = find_ai_sign_category("ai_buzzwords")->label_fa;
    const QString advice = find_ai_sign_category("ai_buzzwords")->advice_fa;
    EXPECT_EQ(ai_report_text(a),
              q("گزارش بررسی نشانه\u200cهای نوشتار هوش مصنوعی\n"
                "درصد تخمینی: 12٪ — چند نشانه جزئی مشاهده شد؛ به احتمال زیاد نوشتار عمدتاً انسانی است\n"
                "تعداد کلمات بررسی\u200cشده: 250\n"
                "\n"
                "▪ ") +
                  label + q(" (6 مورد)\n  نمونه\u200cها: leverage، robust، <seamless>، tapestry\n  راهنمای اصلاح: ") +
                  advice + QStringLiteral("\n"));
}

TEST(AIReport, TextWithoutFindings) {
    // An empty list leaves every category without matches, and percent 0 selects the none band.
    // The report then ends with a fixed sentence and no trailing newline, unlike the report with a
    // finding, which ends in a newline.
    AIAnalysis a = one_finding("em_dash", {});
    a.percent = 0;
    a.word_count = 3;
    EXPECT_EQ(ai_report_text(a), q("گزارش بررسی نشانه\u200cهای نوشتار هوش مصنوعی\n"
                                   "درصد تخمینی: 0٪ — نشانه قابل\u200cتوجهی از نوشتار هوش مصنوعی مشاهده نشد\n"
                                   "تعداد کلمات بررسی\u200cشده: 3\n"
                                   "\n"
                                   "هیچ\u200cکدام از نشانه\u200cهای رایج فهرست\u200cشده در متن یافت نشد."));
}

TEST(AIReport, ViewShowsPersianCountAndEscapedExamples) {
    const QStringList six = {"leverage", "robust", "<seamless>", "tapestry", "game changer", "delve into"};
    // Unlike the text report, the view writes the count in Persian digits (۶), escapes the
    // matches, quotes them in guillemets and drops the fifth and sixth matches.
    const QString html = ai_report_html(one_finding("ai_buzzwords", six).results, COLOURS);
    EXPECT_TRUE(html.contains(q("</b> — ۶ مورد یافت شد<br>")));
    EXPECT_TRUE(html.contains(q("نمونه: «leverage»، «robust»، «&lt;seamless&gt;»، «tapestry»</span>")));
    EXPECT_FALSE(html.contains(QStringLiteral("game changer")));
    EXPECT_FALSE(html.contains(QStringLiteral("<seamless>")));
    EXPECT_TRUE(html.contains(QStringLiteral("color:#SV0000;")));
    EXPECT_TRUE(
        html.contains(q("color:#PR0000;\">✏️ راهنما: ") + find_ai_sign_category("ai_buzzwords")->advice_fa));
    // Only the category with matches gets a paragraph; the 27 empty categories add no markup.
    EXPECT_EQ(html.count(QStringLiteral("<p ")), 1);
}

// A match that spans a paragraph break is quoted on one line, in the view and in the saved report.
TEST(AIReport, ExamplesKeepToOneLine) {
    // Runs of white space, newlines and tabs included, collapse to one space and the ends are
    // trimmed. So "\n\nدر نهایت" becomes "در نهایت" and "الف\n  ب\t" becomes "الف ب".
    const QStringList matches = {"در نهایت، می\u200cتوان گفت", "\n\nدر نهایت", "الف\n  ب\t"};
    const AIAnalysis a = one_finding("ai_buzzwords", matches);
    const QString html = ai_report_html(a.results, COLOURS);
    EXPECT_TRUE(html.contains(q("نمونه: «در نهایت، می\u200cتوان گفت»، «در نهایت»، «الف ب»</span>")))
        << html.toStdString();
    EXPECT_TRUE(ai_report_text(a).contains(q("  نمونه\u200cها: در نهایت، می\u200cتوان گفت، در نهایت، الف ب\n")));
}

TEST(AIReport, ViewWithoutFindings) {
    // With no matches anywhere, the view is exactly one paragraph in the third colour, holding the
    // same sentence the text report ends with.
    EXPECT_EQ(
        ai_report_html(analyze_ai_writing_signs(QString()).results, COLOURS),
        q("<p style=\"color:#SU0000;\">هیچ\u200cکدام از نشانه\u200cهای رایج فهرست\u200cشده در متن یافت نشد.</p>"));
}

TEST(AIReport, HtmlEscape) {
    // Each of <, > and & becomes its entity, and a newline becomes <br>.
    EXPECT_EQ(html_escape(QStringLiteral("a<b>&c\nd")), QStringLiteral("a&lt;b&gt;&amp;c<br>d"));
    // A run of three spaces becomes space, &nbsp;, space, so the rendered width of the run is
    // kept.
    EXPECT_EQ(html_escape(QStringLiteral("a   b")), QStringLiteral("a &nbsp; b"));
}
