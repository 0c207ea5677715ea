/*
 * Turns an AIAnalysis into what the page shows and exports: a verdict band chosen from the
 * percent, the Persian wording and palette role of each band, a one-line caption, a plain-text
 * report and an HTML fragment. Both reports walk the results in their stored order and skip any
 * result that has no matches or no category. Each quotes at most AI_REPORT_EXAMPLES matches
 * through first_matches. When no result is kept, both fall back to one shared sentence. The text
 * report keeps ASCII digits and raw matches, while the HTML escapes every category text and match
 * and writes the count in Persian digits.
 */
#include "analysis/ai_report.h"
#include "common/html_escape.h"

#include "common/unicode.h"
#include "common/digits.h"

namespace tavindo {

namespace {

// Fallback sentence shared by both reports, used only when every result was skipped.
const QString NOTHING_FOUND = QStringLiteral("هیچ\u200cکدام از نشانه\u200cهای رایج فهرست\u200cشده در متن یافت نشد.");

// The examples a one-line list quotes: line breaks and runs of spaces inside a match become one space.
QStringList first_matches(const AISignResult& result) {
    QStringList examples;
    // mid(0, N) returns the whole list when it is shorter, so two matches give two examples and
    // none gives an empty list.
    for (const QString& match : result.matches.mid(0, AI_REPORT_EXAMPLES))
        examples << match.simplified();
    return examples;
}

} // namespace

bool ai_needs_background(const QString& stripped_text) {
    // The comparison is strict, so a text of exactly AI_ASYNC_LIMIT code points is still analysed
    // on the calling thread.
    return code_point_count(stripped_text) > AI_ASYNC_LIMIT;
}

AIVerdictBand ai_verdict_band(int percent) {
    // Bands are tested from the top, so each threshold is an inclusive lower bound: 65 is Many, 64
    // is Some, 12 is Few and 11 is None; anything above 100 is Many and anything negative is None.
    if (percent >= 65)
        return AIVerdictBand::Many;
    if (percent >= 35)
        return AIVerdictBand::Some;
    if (percent >= 12)
        return AIVerdictBand::Few;
    return AIVerdictBand::None;
}

QString ai_verdict_text(AIVerdictBand band) {
    switch (band) {
    case AIVerdictBand::Many:
        return QStringLiteral("نشانه\u200cهای زیادی از نوشتار هوش مصنوعی مشاهده شد");
    case AIVerdictBand::Some:
        return QStringLiteral("برخی نشانه\u200cهای نوشتار هوش مصنوعی مشاهده شد");
    case AIVerdictBand::Few:
        return QStringLiteral("چند نشانه جزئی مشاهده شد؛ به احتمال زیاد نوشتار عمدتاً انسانی است");
    // None shares the return after the switch, which also catches any value outside the enum.
    case AIVerdictBand::None:
        break;
    }
    return QStringLiteral("نشانه قابل\u200cتوجهی از نوشتار هوش مصنوعی مشاهده نشد");
}

const char* ai_verdict_role(AIVerdictBand band) {
    switch (band) {
    case AIVerdictBand::Many:
        return "error";
    case AIVerdictBand::Some:
        return "warning";
    case AIVerdictBand::Few:
        return "tertiary";
    case AIVerdictBand::None:
        break;
    }
    return "success";
}

QString ai_result_caption(int percent, int word_count) {
    QString caption =
        QStringLiteral("%1 — بر اساس %2 کلمه بررسی\u200cشده")
            .arg(ai_verdict_text(ai_verdict_band(percent)), persianize_digits(QString::number(word_count)));
    // Strictly below: 39 words get the remark, 40 do not.
    if (word_count < AI_SHORT_TEXT_WORDS)
        caption += QStringLiteral("  (متن کوتاه است؛ نتیجه ممکن است دقیق نباشد)");
    return caption;
}

QString ai_report_text(const AIAnalysis& analysis) {
    QStringList lines;
    lines << QStringLiteral("گزارش بررسی نشانه\u200cهای نوشتار هوش مصنوعی");
    // The percent stays in ASCII digits here, unlike the caption, and is followed by the Arabic
    // percent sign U+066A.
    lines << QStringLiteral("درصد تخمینی: %1\u066A — %2")
                 .arg(QString::number(analysis.percent), ai_verdict_text(ai_verdict_band(analysis.percent)));
    lines << QStringLiteral("تعداد کلمات بررسی\u200cشده: %1").arg(analysis.word_count);
    lines << QString();
    bool any = false;
    for (const AISignResult& result : analysis.results) {
        // A result below its threshold carries no matches, so this skips every kind that was not
        // found; a null category would leave no label or advice to print.
        if (result.count() == 0 || !result.category)
            continue;
        any = true;
        lines << QStringLiteral("▪ %1 (%2 مورد)").arg(result.category->label_fa, QString::number(result.count()));
        lines << QStringLiteral("  نمونه\u200cها: ") + first_matches(result).join(QStringLiteral("، "));
        lines << QStringLiteral("  راهنمای اصلاح: ") + result.category->advice_fa;
        lines << QString();
    }
    if (!any)
        lines << NOTHING_FOUND;
    // Each kept block ends with an empty entry, so when anything was found the joined text ends
    // with a newline.
    return lines.join(QLatin1Char('\n'));
}

QString ai_report_html(const std::vector<AISignResult>& results, const AIHtmlColours& colours) {
    QString html;
    for (const AISignResult& result : results) {
        if (result.count() == 0 || !result.category)
            continue;
        QStringList examples;
        for (const QString& match : first_matches(result))
            examples << QStringLiteral("«") + html_escape(match) + QStringLiteral("»");
        // Each arg() is applied to its own literal before concatenation, so a "%1" inside a label,
        // match or advice is never substituted.
        html += QStringLiteral("<p style=\"margin-top:12px; margin-bottom:2px;\"><b>") +
                html_escape(result.category->label_fa) + QStringLiteral("</b> — ") +
                persianize_digits(QString::number(result.count())) + QStringLiteral(" مورد یافت شد<br>") +
                QStringLiteral("<span style=\"font-size:12px; color:%1;\">نمونه: ").arg(colours.on_surface_variant) +
                examples.join(QStringLiteral("، ")) + QStringLiteral("</span><br>") +
                QStringLiteral("<span style=\"font-size:12px; color:%1;\">✏️ راهنما: ").arg(colours.primary) +
                html_escape(result.category->advice_fa) + QStringLiteral("</span></p>");
    }
    // html stays empty only when every result was skipped, because each kept result appends one
    // paragraph.
    if (html.isEmpty())
        html = QStringLiteral("<p style=\"color:%1;\">").arg(colours.success) + NOTHING_FOUND + QStringLiteral("</p>");
    return html;
}


} // namespace tavindo
