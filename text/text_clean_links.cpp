// Passes that work on links and markup: hyperlinks, bare web addresses and HTML tags.
#include "text/text_clean.h"

#include "text/text_internal.h"

namespace tavindo {

using detail::Protector;
using detail::TextBuilder;
using detail::unicode_regex;

namespace detail {

QString Protector::protect(const QString& text, const QRegularExpression& rx, bool (*accept)(const QString&)) {
    QRegularExpressionMatchIterator it = rx.globalMatch(text);
    if (!it.hasNext())
        return text;
    TextBuilder out(text.size());
    int last = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (accept && !accept(m.captured()))
            continue;
        out.put(text.constData() + last, m.capturedStart() - last);
        const int number = items_.size();
        items_.append(restore(m.captured()));
        out.put(QChar(0));
        out.put(QString::number(number));
        out.put(QChar(0));
        last = m.capturedEnd();
    }
    out.put(text.constData() + last, text.size() - last);
    return out.finish();
}

QString Protector::restore(const QString& text) const {
    if (items_.isEmpty())
        return text;
    int nul = text.indexOf(QChar(0));
    if (nul < 0)
        return text;
    const QChar* src = text.constData();
    const int n = text.size();
    TextBuilder out(n + 64);
    int copied = 0;
    while (nul >= 0) {
        out.put(src + copied, nul - copied);
        int j = nul + 1;
        int number = 0;
        while (j < n && src[j].unicode() >= '0' && src[j].unicode() <= '9' && number <= items_.size())
            number = number * 10 + (src[j++].unicode() - '0');
        if (j < n && j > nul + 1 && src[j].unicode() == 0 && number < items_.size()) {
            out.put(items_[number]);
            copied = j + 1;
        } else {
            // Anything else holding U+0000 was not made here: the U+0000 is dropped.
            copied = nul + 1;
        }
        nul = text.indexOf(QChar(0), copied);
    }
    out.put(src + copied, n - copied);
    return out.finish();
}

} // namespace detail

namespace {

// An HTML anchor: "<a" with any attributes, up to the nearest "</a>", across lines; group 1 is its text.
const QRegularExpression& anchor_rx() {
    static const QRegularExpression rx =
        unicode_regex("<a(?:[" TAVINDO_RX_WHITESPACE "][^>]*)?>(.*?)</a>",
                      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return rx;
}

} // namespace

QString remove_hyperlinks(const QString& text) {
    // A Markdown link: "[" shortest text on one line "]", then "(" and anything up to the first ")".
    static const QRegularExpression markdown = unicode_regex("\\[([^\\n]*?)\\]\\([^)]*\\)");
    QString out = text;
    if (out.contains(QLatin1String("</a"), Qt::CaseInsensitive)) // no closing tag: nothing to match, skip the scan
        out.replace(anchor_rx(), QStringLiteral("\\1"));
    if (out.contains(QLatin1Char('[')))
        out.replace(markdown, QStringLiteral("\\1"));
    return out;
}

QString remove_raw_links(const QString& input) {
    // A Markdown link with its address, all on one line.
    static const QRegularExpression markdown = unicode_regex("\\[[^\\n]*?\\]\\([^\\n]*?\\)");
    static const QRegularExpression autolink =
        unicode_regex("<https?://[^>\\x{0}]*>", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression scheme =
        unicode_regex(TAVINDO_RX_WORD_START "(?i:https?|ftp)://" TAVINDO_RX_URL_BODY);
    static const QRegularExpression www = unicode_regex(TAVINDO_RX_WORD_START "(?i:www\\.)" TAVINDO_RX_URL_BODY);
    static const QRegularExpression mailto = unicode_regex(TAVINDO_RX_WORD_START "(?i:mailto:)" TAVINDO_RX_URL_BODY);

    QString text = input;
    if (text.contains(QChar(0)))
        text.remove(QChar(0));
    Protector hyperlinks;
    if (text.contains(QLatin1Char('[')))
        text = hyperlinks.protect(text, markdown);
    if (text.contains(QLatin1Char('<'))) {
        if (text.contains(QLatin1String("</a"), Qt::CaseInsensitive))
            text = hyperlinks.protect(text, anchor_rx());
        text.remove(autolink);
    }
    // Cheap tests first: most texts hold none of these, and every regular-expression call scans the whole text.
    if (text.contains(QLatin1String("://")))
        text.remove(scheme);
    if (text.contains(QLatin1String("www."), Qt::CaseInsensitive))
        text.remove(www);
    if (text.contains(QLatin1String("mailto:"), Qt::CaseInsensitive))
        text.remove(mailto);
    return hyperlinks.restore(text);
}

QString remove_html_tags(const QString& text) {
    const QChar* src = text.constData();
    const int n = text.size();
    int first = text.indexOf(QLatin1Char('<'));
    if (first < 0)
        return text;
    TextBuilder out(n);
    out.put(src, first);
    for (int i = first; i < n;) {
        if (src[i].unicode() == '<') {
            // "<", one or more characters other than ">", then ">".
            int j = i + 1;
            while (j < n && src[j].unicode() != '>')
                ++j;
            if (j < n && j > i + 1) {
                i = j + 1;
                continue;
            }
            if (j == n) {
                // No ">" follows: nothing from here on can be a tag.
                out.put(src + i, n - i);
                break;
            }
        }
        out.put(src[i]);
        ++i;
    }
    return out.finish();
}

} // namespace tavindo
