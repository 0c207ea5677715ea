#pragma once
// Verdicts and reports of a writing-signs analysis: the caption, the saved or copied report text, the report view.

#include "analysis/ai_signs.h"

#include <QString>

namespace tavindo {

// Texts longer than this many code points are analysed on a worker by the page.
constexpr int AI_ASYNC_LIMIT = 40000;
// True when `stripped_text` has more than AI_ASYNC_LIMIT code points (a character above U+FFFF counts once).
bool ai_needs_background(const QString& stripped_text);

// Below this many words the caption warns that the text is short.
constexpr int AI_SHORT_TEXT_WORDS = 40;
// Matches shown per kind in reports.
constexpr int AI_REPORT_EXAMPLES = 4;

// The four bands of the estimate, from most to fewest signs; each is shown in a palette colour.
enum class AIVerdictBand { Many, Some, Few, None };

// Many: 65..100, Some: 35..64, Few: 12..34, None: 0..11.
AIVerdictBand ai_verdict_band(int percent);
QString ai_verdict_text(AIVerdictBand band);
// The palette role of the band: "error", "warning", "tertiary" or "success".
const char* ai_verdict_role(AIVerdictBand band);

// "{verdict} — بر اساس {n} کلمه بررسی‌شده" in Persian digits, with the short-text remark below 40
// words.
QString ai_result_caption(int percent, int word_count);

// The plain report (ASCII digits, lines joined by "\n", matches unescaped) that is copied and saved.
QString ai_report_text(const AIAnalysis& analysis);

// The report view's HTML fragment: one paragraph per found kind (title, count in Persian digits, the first four
// matches escaped, the advice), or a success-coloured paragraph when nothing was found.
QString ai_report_html(const std::vector<AISignResult>& results, const AIHtmlColours& colours);

} // namespace tavindo
