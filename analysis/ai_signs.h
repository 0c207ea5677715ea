#pragma once
// Stylistic signs of machine-generated prose: 24 kinds of phrases and patterns and 4 structural checks, a
// weighted estimate from 0 to 100, and the text with the found passages highlighted.

#include "common/json.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>
#include <vector>

namespace tavindo {

struct AISignCategory {
    QString key;
    QString label_fa;
    double weight = 0.0;
    QString advice_fa;
    QVector<QRegularExpression> patterns; // empty for the four structural kinds
    int min_count = 1;
    int per_words = 0;

    // With per_words > 0: max(min_count, 1 + word_count / per_words); otherwise min_count.
    int threshold_for(int word_count) const;
};

// The 28 kinds in row order: the 24 pattern kinds, then short dramatic paragraphs, uniform sentence length,
// uniform paragraph length and lack of concrete details. Built with their compiled patterns on first use (safe
// from any thread), never changed afterwards, shared read-only by every analysis.
const std::vector<AISignCategory>& ai_sign_categories();
constexpr int AI_PATTERN_KIND_COUNT = 24;
constexpr int AI_KIND_COUNT = 28;
// The kind with this key; nullptr for an unknown key.
const AISignCategory* find_ai_sign_category(const QString& key);

struct AISignResult {
    const AISignCategory* category = nullptr; // one of ai_sign_categories(), never a copy
    QStringList matches;                      // matched passages, whole paragraphs, or one descriptive sentence

    int count() const { return matches.size(); }
    // {"key", "label", "count", "matches"}: `max_matches` first matches (all when negative).
    ordered_json to_dict(int max_matches = -1) const;
};

struct AIAnalysis {
    int percent = 0;                   // 0..100
    std::vector<AISignResult> results; // always 28, in row order
    int word_count = 0;
};

// The estimate, the 28 results and the word count of `text`. No side effects; any thread.
AIAnalysis analyze_ai_writing_signs(const QString& text);

// Number of maximal runs of non-white-space characters.
int ai_word_count(const QString& text);

// The structural checks, exposed for tests.
QStringList _split_paragraphs(const QString& text);
bool _is_heading_like(const QString& paragraph);
QStringList _find_short_dramatic_paragraphs(const QStringList& paragraphs);
double _coefficient_of_variation(const std::vector<int>& values);
QStringList _check_uniform_sentences(const QStringList& paragraphs);
QStringList _check_uniform_paragraphs(const QStringList& paragraphs);
QStringList _check_lack_of_concrete_details(const QString& text, int word_count);

// Colours of the rich-text views ("#RRGGBB" or any CSS colour), taken from the theme by the page.
struct AIHtmlColours {
    QString warning_container, on_warning_container, success, primary, on_surface_variant;
};

// `text` as escaped HTML with every passage of the results' matches (3 characters or more, every occurrence)
// on the warning background, inside a division with line height 1.9; a success-coloured note comes first when
// nothing could be highlighted. The page puts it into the themed document frame.
QString highlight_ai_signs_html(const QString& text, const std::vector<AISignResult>& results,
                                const AIHtmlColours& colours);

} // namespace tavindo
