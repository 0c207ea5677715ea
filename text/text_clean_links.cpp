// Passes that work on links and markup: hyperlinks, bare web addresses and HTML tags.
#include "text/text_clean.h"

#include "text/text_chars.h"
#include "text/text_internal.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>

namespace tavindo {

using detail::Pattern;
using detail::Protector;
using detail::Span;
using detail::TextBuilder;
using detail::unicode_regex;

namespace detail {

namespace {

pcre2_code* code_of(void* code) {
    return static_cast<pcre2_code*>(code);
}

// What one thread needs to run a search: match data for the whole match, a context for the start limit and a
// JIT stack. Made once per thread on first use.
struct MatchScratch {
    pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    pcre2_jit_stack* stack = pcre2_jit_stack_create(32 * 1024, 1024 * 1024, nullptr);
    MatchScratch() {
        if (stack)
            pcre2_jit_stack_assign(context, nullptr, stack);
    }
    ~MatchScratch() {
        pcre2_match_data_free(data);
        pcre2_match_context_free(context);
        if (stack)
            pcre2_jit_stack_free(stack);
    }
    MatchScratch(const MatchScratch&) = delete;
    MatchScratch& operator=(const MatchScratch&) = delete;
};

MatchScratch& match_scratch() {
    thread_local MatchScratch scratch;
    return scratch;
}

} // namespace

Pattern::Pattern(const char* pattern, bool caseless, bool dot_all) {
    uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | PCRE2_USE_OFFSET_LIMIT;
    if (caseless)
        options |= PCRE2_CASELESS;
    if (dot_all)
        options |= PCRE2_DOTALL;
    const QString own = QString::fromUtf8(pattern);
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(own.utf16()), PCRE2_SIZE(own.size()), options,
                                     &error, &offset, nullptr);
    Q_ASSERT(code); // the patterns are the program's own
    if (code)
        pcre2_jit_compile(code, PCRE2_JIT_COMPLETE); // the interpreter runs it where JIT is unavailable
    code_ = code;
}

Pattern::~Pattern() {
    if (code_)
        pcre2_code_free(code_of(code_));
}

Span Pattern::find(const QString& text, int from, int limit) const {
    if (!code_ || from > text.size())
        return {-1, -1};
    MatchScratch& scratch = match_scratch();
    pcre2_set_offset_limit(scratch.context, limit < 0 ? PCRE2_UNSET : PCRE2_SIZE(limit));
    const int rc = pcre2_match(code_of(code_), reinterpret_cast<PCRE2_SPTR>(text.utf16()), PCRE2_SIZE(text.size()),
                               PCRE2_SIZE(from), 0, scratch.data, scratch.context);
    if (rc < 0) // no match, or a resource limit: nothing found, as a global search would end there too
        return {-1, -1};
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(scratch.data);
    return {int(ovector[0]), int(ovector[1])};
}

QVector<Span> Pattern::find_all(const QString& text) const {
    QVector<Span> out;
    for (int from = 0;;) {
        const Span m = find(text, from);
        if (m.start < 0)
            break;
        out.append(m);
        from = m.end > m.start ? m.end : m.end + 1;
    }
    return out;
}

QVector<Span> Pattern::find_all_around(const QString& text, const char16_t* units,
                                       bool (*trigger)(const QChar* text, int size, int at)) const {
    // A match holds no whitespace, so it starts in the whitespace-free word around one of its trigger units, at
    // or before that unit. Searching each such word, from its start (or where the last search left off) with the
    // match's start limited to the unit, finds the same leftmost match a global search finds next.
    QVector<Span> out;
    const QChar* src = text.constData();
    const int n = text.size();
    const int kinds = units[1] ? 2 : 1;
    int next[2] = {text.indexOf(QChar(units[0])), kinds == 2 ? text.indexOf(QChar(units[1])) : -1};
    int searched = 0; // no match starts before this unit that has not been found
    while (true) {
        int k = -1;
        for (int j = 0; j < kinds; ++j) {
            if (next[j] >= 0 && (k < 0 || next[j] < next[k]))
                k = j;
        }
        if (k < 0)
            break;
        const int at = next[k];
        next[k] = text.indexOf(QChar(units[k]), at + 1);
        if (at < searched || !trigger(src, n, at))
            continue;
        // Back to the start of the word (never before `searched`: the walks cover disjoint stretches).
        int word_start = at;
        while (word_start > searched && !is_whitespace(src[word_start - 1].unicode()))
            --word_start;
        const Span m = find(text, word_start, at);
        if (m.start < 0) {
            searched = at + 1;
            continue;
        }
        out.append(m);
        searched = m.end > m.start ? m.end : m.end + 1;
    }
    return out;
}

QString remove_spans(const QString& text, const QVector<Span>& spans) {
    if (spans.isEmpty())
        return text;
    TextBuilder out(text.size());
    int copied = 0;
    for (const Span& span : spans) {
        out.put(text.constData() + copied, span.start - copied);
        copied = span.end;
    }
    out.put(text.constData() + copied, text.size() - copied);
    return out.finish();
}

QString Protector::protect(const QString& text, const QVector<Span>& matches,
                           bool (*accept)(const QChar* match, int size)) {
    if (matches.isEmpty())
        return text;
    TextBuilder out(text.size());
    int last = 0;
    for (const Span& m : matches) {
        if (accept && !accept(text.constData() + m.start, m.end - m.start))
            continue;
        out.put(text.constData() + last, m.start - last);
        const int number = items_.size();
        items_.append(restore(text.mid(m.start, m.end - m.start)));
        out.put(QChar(0));
        out.put(QString::number(number));
        out.put(QChar(0));
        last = m.end;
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

namespace {

// The ":" at `at` ends "mailto" in either case.
bool mailto_colon_at(const QChar* src, int, int at) {
    static const char word[] = "mailto";
    if (at < 6)
        return false;
    for (int k = 0; k < 6; ++k) {
        if (!detail::ascii_lower_is(src[at - 6 + k], word[k]))
            return false;
    }
    return true;
}

} // namespace

const std::array<detail::AddressKind, 3>& detail::raw_link_kinds() {
    static const Pattern scheme(TAVINDO_RX_WORD_START "(?i:https?|ftp)://" TAVINDO_RX_URL_BODY);
    static const Pattern www(TAVINDO_RX_WORD_START "(?i:www\\.)" TAVINDO_RX_URL_BODY);
    static const Pattern mailto(TAVINDO_RX_WORD_START "(?i:mailto:)" TAVINDO_RX_URL_BODY);
    static const std::array<AddressKind, 3> kinds = {{
        {scheme, u":", scheme_mark_at},
        {www, u".", www_dot_at},
        {mailto, u":", mailto_colon_at},
    }};
    return kinds;
}

QString remove_raw_links(const QString& input) {
    // A Markdown link with its address, all on one line.
    static const Pattern markdown("\\[[^\\n]*?\\]\\([^\\n]*?\\)");
    // An HTML anchor, as anchor_rx().
    static const Pattern anchor("<a(?:[" TAVINDO_RX_WHITESPACE "][^>]*)?>(.*?)</a>", true, true);
    static const Pattern autolink("<https?://[^>\\x{0}]*>", true);

    QString text = input;
    if (text.contains(QChar(0)))
        text.remove(QChar(0));
    Protector hyperlinks;
    if (text.contains(QLatin1Char('[')))
        text = hyperlinks.protect(text, markdown.find_all(text));
    if (text.contains(QLatin1Char('<'))) {
        if (text.contains(QLatin1String("</a"), Qt::CaseInsensitive))
            text = hyperlinks.protect(text, anchor.find_all(text));
        text = detail::remove_spans(text, autolink.find_all(text));
    }
    // Each kind is searched only in the words around its own marks ("://", "www.", "mailto:"), not over the
    // whole text.
    for (const detail::AddressKind& kind : detail::raw_link_kinds())
        text = detail::remove_spans(text, kind.pattern.find_all_around(text, kind.units, kind.trigger));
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
