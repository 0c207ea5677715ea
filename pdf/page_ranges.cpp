/*
 * Turns a page-selection string into a sorted list of distinct page numbers for a document of a
 * given size. The text is trimmed and its digits normalised to ASCII. Whole-text keywords choose
 * all, odd or even pages. Any other text is split on Arabic comma, comma, semicolon or whitespace
 * into single numbers and dash ranges. Numbers outside the document are dropped silently, an
 * unreadable piece throws, and an empty result throws.
 */
#include "pdf/page_ranges.h"

#include "common/digits.h"
#include "common/unicode.h"
#include "common/user_error.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace tavindo {

namespace {

// A whole number written with ASCII digits only (after normalising); no sign, no spaces.
bool read_number(const QString& text, long long& value) {
    // Skipping leading zeros always keeps the last digit, so "000" reads as 0 and "007" as 7.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    int first = 0;
    while (first < text.size() - 1 && text[first] == QLatin1Char('0'))
        ++first;
    // Past twelve digits the number lies beyond any document: keep it large instead of overflowing.
    value = text.size() - first > 12 ? 1000000000000LL : text.mid(first).toLongLong();
    return true;
}

} // namespace

QList<int> parse_page_ranges(const QString& text, int total_pages) {
    // A negative page count is treated as zero, which selects nothing and so throws below.
    const int total = std::max(0, total_pages);
    const QString s = _ascii_digits(text.trimmed());
    QList<int> pages;
    auto every = [&](int first, int step) {
        for (int n = first; n <= total; n += step)
            pages.append(n);
    };
    if (s.isEmpty() || s == QStringLiteral("همه") || s == QLatin1String("all") || s == QLatin1String("*")) {
        every(1, 1);
    } else if (s == QStringLiteral("فرد") || s == QLatin1String("odd")) {
        every(1, 2);
    } else if (s == QStringLiteral("زوج") || s == QLatin1String("even")) {
        every(2, 2);
    } else {
        static const QRegularExpression separators(QStringLiteral("[\u060c,;\\s]+"),
                                                   QRegularExpression::UseUnicodePropertiesOption);
        QSet<int> chosen;
        for (const QString& piece : s.split(separators, Qt::SkipEmptyParts)) {
            const int dash = piece.indexOf(QLatin1Char('-'));
            if (dash >= 0) {
                const QString start_text = piece.left(dash).trimmed(), end_text = piece.mid(dash + 1).trimmed();
                // An open end defaults to the document's bounds: "10-" means 10..total and "-5"
                // means 1..5.
                long long start = 1, end = total;
                if ((!start_text.isEmpty() && !read_number(start_text, start)) ||
                    (!end_text.isEmpty() && !read_number(end_text, end)))
                    throw UserError(QStringLiteral("بازه «%1» قابل خواندن نیست").arg(quote_input(piece)));
                // A reversed range such as "7-5" is read as 5..7.
                if (start > end)
                    std::swap(start, end);
                // The loop is clipped to 1..total, so a huge end like 1000000000000 costs no more
                // than the document's length.
                for (long long n = std::max(1LL, start); n <= std::min<long long>(total, end); ++n)
                    chosen.insert(int(n));
            } else {
                long long n = 0;
                if (!read_number(piece, n))
                    throw UserError(QStringLiteral("شماره صفحه «%1» قابل خواندن نیست").arg(quote_input(piece)));
                // A single number out of range is ignored rather than reported, unlike an
                // unreadable one.
                if (n >= 1 && n <= total)
                    chosen.insert(int(n));
            }
        }
        // The set drops duplicates such as "3,1-3", and sorting restores ascending order.
        pages = chosen.values();
        std::sort(pages.begin(), pages.end());
    }
    if (pages.isEmpty())
        throw UserError(QStringLiteral("هیچ صفحه معتبری در محدوده این فایل انتخاب نشده است"));
    return pages;
}

} // namespace tavindo
