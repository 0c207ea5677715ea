/*
 * Builds the sign kinds once from the row table, matches them against a text, scores the outcome,
 * and marks the found passages in an HTML copy of the text. Each of the first 24 kinds collects
 * every match of its patterns, phrases first and then the hand-written ones. The last four kinds
 * come from structural checks over paragraphs, sentence lengths and digits. A kind counts only
 * when its collected items reach threshold_for the word count. It then adds weight × min(count, 3)
 * × 5 × a length factor to a total that is capped at 100.
 */
#include "analysis/ai_signs.h"
#include "common/html_escape.h"

#include "analysis/ai_report.h"
#include "analysis/ai_signs_data.h"
#include "common/unicode.h"
#include "text/text_chars.h"
#include "text/text_clean.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tavindo {

namespace {

// Regular-expression class bodies from the explicit character sets (PCRE's \s misses U+001C..U+001F).
#define AI_RX_WS_BODY                                                                                                  \
    "\\x{9}-\\x{D}\\x{1C}-\\x{20}\\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}"       \
    "\\x{3000}"
// AI_RX_WS is the body wrapped as one class; the bare body is used where extra characters must
// join the same class.
#define AI_RX_WS "[" AI_RX_WS_BODY "]"
// A Persian word: two or more letters, optionally continued by joiner + letters groups.
#define AI_RX_FA_WORD "[^\\W\\d_]{2,}(?:\\x{200C}[^\\W\\d_]+)*"

// Every pattern goes through compiled(), which adds this option, so \w, \d and \b follow Unicode
// properties and Persian letters count as word characters.
constexpr auto RX_UNICODE = QRegularExpression::UseUnicodePropertiesOption;
constexpr auto CASELESS = QRegularExpression::CaseInsensitiveOption;
constexpr auto MULTILINE = QRegularExpression::MultilineOption;

QRegularExpression compiled(const QString& pattern, QRegularExpression::PatternOptions options) {
    QRegularExpression re(pattern, options | RX_UNICODE);
    // optimize() compiles the pattern now, while the categories are built, rather than at its
    // first match.
    re.optimize();
    return re;
}

QRegularExpression compiled(const char* pattern, QRegularExpression::PatternOptions options = {}) {
    return compiled(QString::fromUtf8(pattern), options);
}

// A listed phrase as a case-insensitive pattern: its words literally, joined by runs of white space and commas.
QRegularExpression phrase_pattern(const QString& phrase) {
    // For example, "in short, it" splits into "in", "short," and "it"; the trailing comma is
    // stripped, and the pieces are joined by a class of white space, Arabic comma and comma, so
    // "in short،  it" also matches.
    QStringList pieces;
    const QString commas = QStringLiteral(",\u060C");
    int i = 0;
    const int n = phrase.size();
    while (i < n) {
        while (i < n && is_whitespace(phrase.at(i).unicode()))
            ++i;
        int end = i;
        while (end < n && !is_whitespace(phrase.at(end).unicode()))
            ++end;
        int from = i, to = end;
        // Commas are trimmed only at a token's ends, so a comma inside a token stays literal; a
        // token made only of commas becomes empty and is dropped.
        while (from < to && commas.contains(phrase.at(from)))
            ++from;
        while (to > from && commas.contains(phrase.at(to - 1)))
            --to;
        if (to > from)
            pieces << QRegularExpression::escape(phrase.mid(from, to - from));
        i = end;
    }
    return compiled(pieces.join(QStringLiteral("[" AI_RX_WS_BODY "\u060C,]+")), CASELESS);
}

// The hand-written patterns of a kind, placed after its phrases.
QVector<QRegularExpression> extra_patterns(const QString& key) {
    if (key == QLatin1String("em_dash"))
        return {compiled("\\x{2014}")};
    if (key == QLatin1String("rule_of_three")) // «X، Y و Z» (case-sensitive), "x, y and z"
        return {compiled(AI_RX_FA_WORD "\\x{60C}" AI_RX_WS "*" AI_RX_FA_WORD AI_RX_WS "+\\x{648}" AI_RX_WS
                                       "+" AI_RX_FA_WORD),
                compiled("\\b\\w+," AI_RX_WS "*\\w+,?" AI_RX_WS "+and" AI_RX_WS "+\\w+\\b", CASELESS)};
    if (key == QLatin1String("summary_filler")) // a line opening with «در مجموع», «در نهایت» or «در پایان»
        return {compiled("^[" AI_RX_WS_BODY "\\x{AB}\"]*\\x{62F}\\x{631}" AI_RX_WS
                         "+(?:\\x{645}\\x{62C}\\x{645}\\x{648}\\x{639}|\\x{646}\\x{647}\\x{627}\\x{6CC}\\x{62A}|"
                         "\\x{67E}\\x{627}\\x{6CC}\\x{627}\\x{646})\\b",
                         MULTILINE)};
    if (key == QLatin1String("negative_parallelism")) // «نه X …، نه Y»
        return {compiled("\\x{646}\\x{647}" AI_RX_WS "+[\\w\\x{200C}]+[^\\x{60C}.\\n]{0,25}\\x{60C}" AI_RX_WS
                         "*\\x{646}\\x{647}" AI_RX_WS "+[\\w\\x{200C}]+",
                         CASELESS)};
    if (key == QLatin1String("formatting_habits"))
        return {compiled("\\*\\*[^*\\n]+\\*\\*"), compiled("^" AI_RX_WS "*[-\\x{2022}]" AI_RX_WS, MULTILINE),
                compiled("[\\x{1F300}-\\x{1FAFF}\\x{2600}-\\x{27BF}]")};
    if (key ==
        QLatin1String("cannot_be_ignored")) // «نمی‌توان … نادیده گرفت» and its English forms
        return {compiled("\\x{646}\\x{645}\\x{6CC}[\\x{200C}" AI_RX_WS_BODY "]?\\x{62A}\\x{648}\\x{627}\\x{646}"
                         "[^.\\n]{0,40}\\x{646}\\x{627}\\x{62F}\\x{6CC}\\x{62F}\\x{647}" AI_RX_WS
                         "+\\x{6AF}\\x{631}\\x{641}\\x{62A}",
                         CASELESS),
                compiled("cannot" AI_RX_WS "+be" AI_RX_WS "+ignored", CASELESS),
                compiled("can'?t" AI_RX_WS "+be" AI_RX_WS "+ignored", CASELESS)};
    if (key == QLatin1String("punctuation_overuse")) // «؛», a colon not touching a digit (10:30), "("
        return {compiled("\\x{61B}"), compiled("(?<!\\d):(?!\\d)"), compiled("\\(")};
    // Kinds not named above rely only on their listed phrases; the structural kinds have neither,
    // so their pattern list stays empty.
    return {};
}

// Categories keep row order, so index k is row k; analyze_ai_writing_signs relies on this, reading
// indexes 0..23 as pattern kinds and 24..27 as the structural checks.
std::vector<AISignCategory> build_categories() {
    std::vector<AISignCategory> categories;
    for (const detail::AISignRow& row : detail::ai_sign_rows()) {
        AISignCategory c;
        c.key = QString::fromUtf8(row.key);
        c.label_fa = QString::fromUtf8(row.label_fa);
        c.weight = row.weight;
        c.advice_fa = QString::fromUtf8(row.advice_fa);
        c.min_count = row.min_count;
        c.per_words = row.per_words;
        for (const char* phrase : row.phrases)
            c.patterns << phrase_pattern(QString::fromUtf8(phrase));
        c.patterns << extra_patterns(c.key);
        categories.push_back(std::move(c));
    }
    return categories;
}

// Each piece is stripped and empty ones are dropped, so leading, trailing or repeated separators
// leave no empty entries; with no separator match the result is the stripped text, or nothing if
// it is blank.
QStringList split_stripped(const QString& text, const QRegularExpression& separator) {
    QStringList pieces;
    int start = 0;
    auto it = separator.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        pieces << text.mid(start, m.capturedStart() - start);
        start = m.capturedEnd();
    }
    pieces << text.mid(start);
    QStringList kept;
    for (const QString& piece : pieces) {
        const QString stripped = strip_whitespace(piece);
        if (!stripped.isEmpty())
            kept << stripped;
    }
    return kept;
}

int mean_rounded(const std::vector<int>& values) {
    double sum = 0;
    for (int v : values)
        sum += v;
    // nearbyint follows the current rounding mode, which by default rounds halves to even: a mean
    // of 12.5 reports 12 and 13.5 reports 14.
    return int(std::nearbyint(sum / double(values.size())));
}

// `text` with every unpaired surrogate replaced by U+FFFD (same length): the pattern engine refuses a subject with
// one, and every sign would go unseen.
QString without_lone_surrogates(const QString& text) {
    QString clean = text;
    const int n = clean.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = clean.at(i);
        // A valid pair is stepped over whole; a high surrogate at the end or before a non-low
        // unit, and a low surrogate without a high before it, is replaced.
        if (c.isHighSurrogate() && i + 1 < n && clean.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            clean[i] = QChar(QChar::ReplacementCharacter);
    }
    return clean;
}

// Lowercase by the one-to-one mapping of each code point, so that positions stay those of `text`.
QString lower_in_place(const QString& text) {
    QString lowered = text;
    QChar* data = lowered.data();
    const int n = lowered.size();
    for (int i = 0; i < n;) {
        const char32_t c = code_point_at(text, i);
        const int width = c > 0xFFFF ? 2 : 1;
        const char32_t low = QChar::toLower(uint(c));
        // A mapping that would change the number of UTF-16 units is skipped, so every index in
        // `lowered` still points at the same character of `text`.
        if (low != c && (low > 0xFFFF ? 2 : 1) == width) {
            if (width == 1) {
                data[i] = QChar(char16_t(low));
            } else {
                // A supplementary lowercase is written back as a surrogate pair over the two units
                // of the original pair.
                data[i] = QChar(QChar::highSurrogate(uint(low)));
                data[i + 1] = QChar(QChar::lowSurrogate(uint(low)));
            }
        }
        i += width;
    }
    return lowered;
}

} // namespace

int AISignCategory::threshold_for(int word_count) const {
    // Example: with min_count 2 and per_words 100, 250 words give max(2, 1 + 2) = 3, while 50
    // words give max(2, 1) = 2.
    if (per_words > 0)
        return std::max(min_count, 1 + word_count / per_words);
    return min_count;
}

const std::vector<AISignCategory>& ai_sign_categories() {
    // The vector is built once and never modified, so the addresses held by AISignResult::category
    // and returned by find_ai_sign_category stay valid.
    static const std::vector<AISignCategory> categories = build_categories();
    return categories;
}

const AISignCategory* find_ai_sign_category(const QString& key) {
    // A linear search, so if two rows shared a key the first in row order would be returned.
    for (const AISignCategory& c : ai_sign_categories()) {
        if (c.key == key)
            return &c;
    }
    return nullptr;
}

ordered_json AISignResult::to_dict(int max_matches) const {
    ordered_json out = ordered_json::object();
    // A result without a category still serialises, with an empty key and label.
    out["key"] = category ? category->key.toStdString() : std::string();
    out["label"] = category ? category->label_fa.toStdString() : std::string();
    out["count"] = count();
    ordered_json list = ordered_json::array();
    // max_matches 0 gives an empty list; a negative value gives all matches.
    for (int i = 0; i < matches.size() && (max_matches < 0 || i < max_matches); ++i)
        list.push_back(matches[i].toStdString());
    out["matches"] = list;
    return out;
}

int ai_word_count(const QString& text) {
    int words = 0;
    bool in_word = false;
    // Counts each step from white space, or from the start, into non-white space: "  a b\n\nc "
    // gives 3.
    for (const QChar ch : text) {
        const bool space = is_whitespace(ch.unicode());
        if (!space && !in_word)
            ++words;
        in_word = !space;
    }
    return words;
}

QStringList _split_paragraphs(const QString& text) {
    // The white-space class includes line breaks and is greedy, so a line holding only spaces, or
    // several blank lines in a row, forms one separator.
    static const QRegularExpression blank_line = compiled("\\n" AI_RX_WS "*\\n");
    return split_stripped(text, blank_line);
}

bool _is_heading_like(const QString& paragraph) {
    static const QRegularExpression bullet = compiled("^" AI_RX_WS "*[-\\x{2022}*\\x{25AA}]" AI_RX_WS);
    static const QRegularExpression numbered =
        compiled("^" AI_RX_WS "*[0-9\\x{6F0}-\\x{6F9}]+" AI_RX_WS "*[-.)]" AI_RX_WS "*[^" AI_RX_WS_BODY "]");
    static const QRegularExpression sentence_end = compiled("[.!?\\x{61F}\\x{2026}][\"\\x{BB}')\\]]*$");
    const QString p = strip_whitespace(paragraph);
    // Empty paragraphs and those opening with '#' are treated as headings.
    if (p.isEmpty() || p.startsWith(QLatin1Char('#')))
        return true;
    const auto bold_mark = [](const QString& mark) {
        return mark == QLatin1String("**") || mark == QLatin1String("__");
    };
    if (p.size() >= 2 && bold_mark(p.left(2)) && bold_mark(p.right(2)))
        return true;
    static const QString heading_ends = QStringLiteral(":\uFF1A\u061B-\u2014");
    // p is non-empty here because of the earlier return, so back() has a character to read.
    if (heading_ends.contains(p.back()))
        return true;
    if (bullet.match(p).hasMatch() || numbered.match(p).hasMatch())
        return true;
    // Anything else is heading-like unless it ends with sentence punctuation, optionally followed
    // by closing quotes or brackets: "Results" is heading-like, "Done." is not.
    return !sentence_end.match(p).hasMatch();
}

QStringList _find_short_dramatic_paragraphs(const QStringList& paragraphs) {
    QStringList found;
    const int n = paragraphs.size();
    for (int i = 0; i < n; ++i) {
        const QString& p = paragraphs[i];
        const int words = ai_word_count(p);
        // Only single-line paragraphs of 1 to 6 words that read as sentences qualify.
        if (words < 1 || words > 6 || p.contains(QLatin1Char('\n')) || _is_heading_like(p))
            continue;
        // Only the paragraphs directly before and after are checked, so a 4-word "Done." between
        // two 30-word paragraphs is reported once.
        const bool long_before = i > 0 && ai_word_count(paragraphs[i - 1]) >= 25;
        const bool long_after = i + 1 < n && ai_word_count(paragraphs[i + 1]) >= 25;
        if (long_before || long_after)
            found << p;
    }
    return found;
}

double _coefficient_of_variation(const std::vector<int>& values) {
    if (values.empty())
        return 0.0;
    double sum = 0;
    for (int v : values)
        sum += v;
    const double mean = sum / double(values.size());
    // The mean is zero only when every value is zero; both callers pass only positive lengths.
    if (mean == 0.0)
        return 0.0;
    double squares = 0;
    for (int v : values)
        squares += (v - mean) * (v - mean);
    // Population deviation, dividing by n: {10, 12} has mean 11 and deviation 1, which gives about
    // 0.091.
    return std::sqrt(squares / double(values.size())) / mean;
}

QStringList _check_uniform_sentences(const QStringList& paragraphs) {
    static const QRegularExpression sentence_stop = compiled("[.!\\x{61F}?]+");
    QStringList body;
    for (const QString& p : paragraphs) {
        // Heading-like paragraphs are left out, so titles do not enter the sentence lengths.
        if (!_is_heading_like(p))
            body << p;
    }
    std::vector<int> lengths;
    // Sentences split only at runs of . ! ? and U+061F, not at the joining blank lines; pieces
    // under 3 words are dropped.
    for (const QString& sentence : split_stripped(body.join(QStringLiteral("\n\n")), sentence_stop)) {
        const int words = ai_word_count(sentence);
        if (words >= 3)
            lengths.push_back(words);
    }
    // Example: lengths 10, 11, 12, 10, 11, 12, 10, 11 have mean 10.875 and a variation of about
    // 0.072, below 0.15, so this is flagged.
    if (lengths.size() < 8 || _coefficient_of_variation(lengths) >= 0.15)
        return {};
    // A single descriptive sentence is the only match, so this kind counts once in the score.
    return {QStringLiteral("%1 جمله با طول تقریباً یکسان (میانگین %2 کلمه)")
                .arg(int(lengths.size()))
                .arg(mean_rounded(lengths))};
}

QStringList _check_uniform_paragraphs(const QStringList& paragraphs) {
    std::vector<int> lengths;
    for (const QString& p : paragraphs) {
        const int words = ai_word_count(p);
        if (words >= 15)
            lengths.push_back(words);
    }
    // Needs at least four paragraphs of 15 or more words, with a variation under 0.12.
    if (lengths.size() < 4 || _coefficient_of_variation(lengths) >= 0.12)
        return {};
    return {QStringLiteral("%1 پاراگراف با طول تقریباً یکسان (میانگین %2 کلمه)")
                .arg(int(lengths.size()))
                .arg(mean_rounded(lengths))};
}

QStringList _check_lack_of_concrete_details(const QString& text, int word_count) {
    // Below 150 words this never fires; one ASCII digit or one digit in U+06F0..U+06F9 anywhere in
    // the text also suppresses it.
    if (word_count < 150)
        return {};
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if ((c >= '0' && c <= '9') || (c >= 0x06F0 && c <= 0x06F9))
            return {};
    }
    return {QStringLiteral("هیچ عدد یا رقم مشخصی در کل متن یافت نشد")};
}

AIAnalysis analyze_ai_writing_signs(const QString& given) {
    const QString text = without_lone_surrogates(given);
    const std::vector<AISignCategory>& categories = ai_sign_categories();
    AIAnalysis analysis;
    analysis.word_count = ai_word_count(text);
    const int words = analysis.word_count;
    // The length factor scales the score for short texts: 10 words give max(0.5, 0.4) = 0.5, 20
    // words give 0.8, and 25 or more give 1.
    const double length_factor = words >= 25 ? 1.0 : std::max(0.5, double(words) / 25.0);

    std::vector<QStringList> found(categories.size());
    // Every match of every pattern is appended, so two patterns of one kind can record the same
    // passage and both count.
    for (int k = 0; k < AI_PATTERN_KIND_COUNT; ++k) {
        for (const QRegularExpression& pattern : categories[size_t(k)].patterns) {
            auto it = pattern.globalMatch(text);
            while (it.hasNext())
                found[size_t(k)] << it.next().captured(0);
        }
    }
    const QStringList paragraphs = _split_paragraphs(text);
    // Slots 24..27 are filled by position and must follow the order of the last four rows.
    found[AI_PATTERN_KIND_COUNT] = _find_short_dramatic_paragraphs(paragraphs);
    found[AI_PATTERN_KIND_COUNT + 1] = _check_uniform_sentences(paragraphs);
    found[AI_PATTERN_KIND_COUNT + 2] = _check_uniform_paragraphs(paragraphs);
    found[AI_PATTERN_KIND_COUNT + 3] = _check_lack_of_concrete_details(text, words);

    double total = 0.0;
    for (size_t k = 0; k < categories.size(); ++k) {
        const AISignCategory& category = categories[k];
        AISignResult result;
        result.category = &category;
        if (found[k].size() >= category.threshold_for(words)) {
            // A kind below its threshold keeps its category but no matches, so the reports and the
            // highlighter skip it.
            result.matches = std::move(found[k]);
            // Example: weight 2, five matches and 20 words add 2 × 3 × 5 × 0.8 = 24.
            total += category.weight * double(std::min(result.count(), 3)) * 5.0 * length_factor;
        }
        analysis.results.push_back(std::move(result));
    }
    // The total is capped before rounding, so 100.4 gives 100.
    analysis.percent = int(std::nearbyint(std::min(total, 100.0)));
    return analysis;
}

QString highlight_ai_signs_html(const QString& text, const std::vector<AISignResult>& results,
                                const AIHtmlColours& colours) {
    // Text and needles are lowered by the same per-code-point mapping, and neither step changes
    // the length, so indexes found in `lowered` slice `text` directly.
    const QString lowered = lower_in_place(without_lone_surrogates(text));
    std::vector<std::pair<int, int>> spans;
    for (const AISignResult& result : results) {
        for (const QString& match : result.matches) {
            const QString needle = lower_in_place(strip_whitespace(match));
            // Needles under 3 code points are skipped, so an em dash or a lone semicolon is
            // counted in the score but never highlighted.
            if (code_point_count(needle) < 3)
                continue;
            int from = 0;
            while (true) {
                const int at = lowered.indexOf(needle, from);
                if (at < 0)
                    break;
                spans.emplace_back(at, at + needle.size());
                // Searching resumes after each hit, so a needle's own occurrences never overlap;
                // overlaps between different needles are merged below.
                from = at + needle.size();
            }
        }
    }
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& span : spans) {
        // Spans are sorted by start, and a span that overlaps or touches the previous one extends
        // it: [2,5) and [5,8) become [2,8).
        if (!merged.empty() && span.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, span.second);
        else
            merged.push_back(span);
    }
    QString html;
    // With nothing to mark, the note comes first and the whole text follows unmarked.
    if (merged.empty())
        html +=
            QStringLiteral("<p style=\"color:%1;\">هیچ نشانه قابل هایلایتی در متن پیدا نشد.</p>").arg(colours.success);
    int position = 0;
    for (const auto& [start, end] : merged) {
        // Slices come from the original `text`, and every slice is escaped, both between and
        // inside the marked spans.
        html += html_escape(text.mid(position, start - position));
        html += QStringLiteral("<span style=\"background-color:%1; color:%2;\">%3</span>")
                    .arg(colours.warning_container, colours.on_warning_container,
                         html_escape(text.mid(start, end - start)));
        position = end;
    }
    html += html_escape(text.mid(position));
    return QStringLiteral("<div style=\"line-height:1.9;\">%1</div>").arg(html);
}

} // namespace tavindo
