/*
 * Matches tools against what the user types. tool_query_terms splits the query into words and
 * expands each word's search key with every synonym group that contains it. tool_matches_query
 * then requires every term to be found, as a substring, in a single key built from the tool's
 * texts, unless the whole query taken as one word already matches.
 */
#include "app/tool_search.h"

#include "text/text_helpers.h"

#include <QRegularExpression>

namespace tavindo {

namespace {

// Words people use for the same thing; a query word that is one of them finds the others too.
const QList<QStringList>& synonym_groups() {
    // The groups are converted to search keys once, on first use, so they compare directly with
    // keys made from queries.
    static const QList<QStringList> groups = [] {
        const QList<QStringList> raw = {
            {QStringLiteral("پسورد"), QStringLiteral("رمز"), QStringLiteral("گذرواژه"), QStringLiteral("password")},
            {QStringLiteral("پی\u200cدی\u200cاف"), QStringLiteral("pdf")},
            {QStringLiteral("عکس"), QStringLiteral("تصویر"), QStringLiteral("image"), QStringLiteral("photo"),
             QStringLiteral("picture")},
            {QStringLiteral("حجم"), QStringLiteral("فشرده"), QStringLiteral("کاهش"), QStringLiteral("کوچک"),
             QStringLiteral("compress"), QStringLiteral("size")},
            {QStringLiteral("ورد"), QStringLiteral("word"), QStringLiteral("docx")},
            {QStringLiteral("ادغام"), QStringLiteral("یکی"), QStringLiteral("merge"), QStringLiteral("join")},
            {QStringLiteral("تقسیم"), QStringLiteral("جدا"), QStringLiteral("split")},
            {QStringLiteral("واترمارک"), QStringLiteral("watermark")},
            {QStringLiteral("لوگو"), QStringLiteral("logo")},
            {QStringLiteral("کیوآر"), QStringLiteral("qr")},
            {QStringLiteral("کراپ"), QStringLiteral("برش"), QStringLiteral("crop")},
            {QStringLiteral("فرمت"), QStringLiteral("format"), QStringLiteral("پسوند")},
            {QStringLiteral("تاریخ"), QStringLiteral("date"), QStringLiteral("تقویم")},
            {QStringLiteral("شمسی"), QStringLiteral("جلالی"), QStringLiteral("jalali")},
            {QStringLiteral("واحد"), QStringLiteral("unit")},
            {QStringLiteral("فایل"), QStringLiteral("پرونده"), QStringLiteral("file")},
            {QStringLiteral("پوشه"), QStringLiteral("folder")},
            {QStringLiteral("نام"), QStringLiteral("rename")},
            {QStringLiteral("کلمه"), QStringLiteral("واژه"), QStringLiteral("word")},
        };
        QList<QStringList> keyed;
        for (const QStringList& group : raw) {
            QStringList keys;
            for (const QString& word : group)
                keys << _search_key(word);
            keyed << keys;
        }
        return keyed;
    }();
    return groups;
}

// The key itself comes first, followed by the members of every group that holds it, without
// repeats. For example, the key of "word" belongs to two groups, so it brings in the other members
// of both.
QStringList alternatives_of(const QString& key) {
    QStringList alternatives{key};
    for (const QStringList& group : synonym_groups()) {
        if (group.contains(key)) {
            for (const QString& other : group)
                if (!alternatives.contains(other))
                    alternatives << other;
        }
    }
    return alternatives;
}

// This is a substring test, so a short alternative also matches inside longer words.
bool term_found(const QStringList& alternatives, const QString& haystack) {
    for (const QString& alternative : alternatives)
        if (haystack.contains(alternative))
            return true;
    return false;
}

} // namespace

QList<QStringList> tool_query_terms(const QString& query) {
    QList<QStringList> terms;
    // Separators are any whitespace, the no-break space, the two direction marks, and Latin and
    // Arabic commas and semicolons.
    static const QRegularExpression spaces(QStringLiteral("[\\s\\x{00A0}\\x{200F}\\x{200E}،,؛;]+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    for (const QString& word : query.split(spaces, Qt::SkipEmptyParts)) {
        const QString key = _search_key(word);
        // A word whose key is empty adds no term.
        if (!key.isEmpty())
            terms << alternatives_of(key);
    }
    return terms;
}

bool tool_matches_query(const ToolDef& tool, const QString& query) {
    const QList<QStringList> terms = tool_query_terms(query);
    // A blank query, or one made only of separators, keeps every tool visible.
    if (terms.isEmpty())
        return true;
    const QString haystack = _search_key(tool.title + QLatin1Char(' ') + tool.subtitle + QLatin1Char(' ') +
                                         tool.keywords + QLatin1Char(' ') + tool.category);
    // The words typed apart that belong together ("پی دی اف" for "پی‌دی‌اف") find what the joined word finds.
    if (terms.size() > 1 && term_found(alternatives_of(_search_key(query)), haystack))
        return true;
    // Every term must match, each through any of its alternatives, so the order of the words does
    // not matter.
    for (const QStringList& term : terms)
        if (!term_found(term, haystack))
            return false;
    return true;
}

} // namespace tavindo
