// Passes that work on spaces: ZWNJ repair, space runs, punctuation spacing, lines and blank lines.
#include "text/text_clean.h"

#include "text/text_chars.h"
#include "text/text_internal.h"

namespace tavindo {

using detail::Protector;
using detail::TextBuilder;
using detail::unicode_regex;

namespace {

bool starts_with_at(const QChar* src, int n, int i, const char16_t* word) {
    for (int k = 0; word[k]; ++k) {
        if (i + k >= n || src[i + k].unicode() != word[k])
            return false;
    }
    return true;
}

int length_of(const char16_t* word) {
    int k = 0;
    while (word[k])
        ++k;
    return k;
}

bool is_persian_at(const QChar* src, int n, int i) { return i >= 0 && i < n && is_persian_letter(src[i].unicode()); }

// Length of the prefix and spaces that get joined at `i` ("می", "نمی" or "بی" not preceded by a Persian letter,
// then ASCII spaces, then two Persian letters), or 0. `prefix_length` receives the prefix's length.
int prefix_match(const QChar* src, int n, int i, int& prefix_length) {
    if (is_persian_at(src, n, i - 1))
        return 0;
    for (const char16_t* prefix : _ZWNJ_PREFIXES) {
        if (!starts_with_at(src, n, i, prefix))
            continue;
        const int end = i + length_of(prefix);
        int next = end;
        while (next < n && src[next].unicode() == u' ')
            ++next;
        if (next > end && is_persian_at(src, n, next) && is_persian_at(src, n, next + 1)) {
            prefix_length = end - i;
            return next - i;
        }
    }
    return 0;
}

// ZWNJ step 1: the spaces after a prefix become one ZWNJ.
QString attach_prefixes(const QString& text) {
    const QChar* src = text.constData();
    const int n = text.size();
    TextBuilder out(n);
    bool changed = false;
    for (int i = 0; i < n;) {
        int prefix_length = 0;
        const int matched = prefix_match(src, n, i, prefix_length);
        if (matched) {
            out.put(src + i, prefix_length);
            out.put(ZWNJ);
            i += matched;
            changed = true;
        } else {
            out.put(src[i]);
            ++i;
        }
    }
    return changed ? out.finish() : text;
}

// ZWNJ step 2: a Persian letter, ASCII spaces, then a suffix that is a whole run of Persian letters.
QString attach_suffixes(const QString& text) {
    const QChar* src = text.constData();
    const int n = text.size();
    TextBuilder out(n);
    bool changed = false;
    for (int i = 0; i < n;) {
        if (src[i].unicode() != u' ') {
            out.put(src[i]);
            ++i;
            continue;
        }
        int end = i;
        while (end < n && src[end].unicode() == u' ')
            ++end;
        bool attach = false;
        if (is_persian_at(src, n, i - 1)) {
            int word_end = end;
            while (word_end < n && is_persian_letter(src[word_end].unicode()))
                ++word_end;
            const int word_length = word_end - end;
            if (word_length >= 2 && word_length <= 6) {
                for (const char16_t* suffix : _ZWNJ_SUFFIXES) {
                    if (length_of(suffix) == word_length && starts_with_at(src, n, end, suffix)) {
                        attach = true;
                        break;
                    }
                }
            }
        }
        if (attach) {
            out.put(ZWNJ);
            changed = true;
        } else {
            out.put(src + i, end - i);
        }
        i = end;
    }
    return changed ? out.finish() : text;
}

// ZWNJ steps 3 and 4: runs of ZWNJ become one; ASCII spaces next to a ZWNJ go.
QString tidy_zwnj(const QString& text) {
    const QChar* src = text.constData();
    const int n = text.size();
    TextBuilder out(n);
    for (int i = 0; i < n;) {
        const char16_t c = src[i].unicode();
        if (c == ZWNJ) {
            out.put(ZWNJ);
            while (i < n && src[i].unicode() == ZWNJ)
                ++i;
        } else if (c == u' ') {
            int end = i;
            while (end < n && src[end].unicode() == u' ')
                ++end;
            const bool by_zwnj = (i > 0 && src[i - 1].unicode() == ZWNJ) || (end < n && src[end].unicode() == ZWNJ);
            if (!by_zwnj)
                out.put(src + i, end - i);
            i = end;
        } else {
            out.put(src[i]);
            ++i;
        }
    }
    return out.finish();
}

} // namespace

QString fix_zwnj(const QString& text) {
    QString out = text;
    if (out.contains(QLatin1Char(' ')))
        out = attach_suffixes(attach_prefixes(out));
    if (out.contains(QChar(ZWNJ)))
        out = tidy_zwnj(out);
    return out;
}

QString collapse_spaces(const QString& text) {
    const QChar* src = text.constData();
    const int n = text.size();
    // Nothing to do unless some run is longer than one plain space or holds another space character.
    int first = 0;
    for (; first < n; ++first) {
        const char16_t c = src[first].unicode();
        if (is_space_run_char(c) &&
            (c != u' ' || (first + 1 < n && is_space_run_char(src[first + 1].unicode()))))
            break;
    }
    if (first == n)
        return text;
    TextBuilder out(n);
    out.put(src, first);
    for (int i = first; i < n;) {
        if (is_space_run_char(src[i].unicode())) {
            out.put(u' ');
            while (i < n && is_space_run_char(src[i].unicode()))
                ++i;
        } else {
            out.put(src[i]);
            ++i;
        }
    }
    return out.finish();
}

QString strip_whitespace(const QString& text) {
    int begin = 0;
    int end = text.size();
    while (begin < end && is_whitespace(text.at(begin).unicode()))
        ++begin;
    while (end > begin && is_whitespace(text.at(end - 1).unicode()))
        --end;
    if (begin == 0 && end == text.size())
        return text;
    return text.mid(begin, end - begin);
}

QString trim_lines(const QString& text) {
    const QChar* src = text.constData();
    const int n = text.size();
    TextBuilder out(n);
    bool changed = false;
    int start = 0;
    while (true) {
        int stop = start;
        while (stop < n && src[stop].unicode() != u'\n')
            ++stop;
        int begin = start;
        int end = stop;
        while (begin < end && is_whitespace(src[begin].unicode()))
            ++begin;
        while (end > begin && is_whitespace(src[end - 1].unicode()))
            --end;
        changed = changed || begin != start || end != stop;
        out.put(src + begin, end - begin);
        if (stop == n)
            break;
        out.put(u'\n');
        start = stop + 1;
    }
    return changed ? out.finish() : text;
}

QString collapse_blank_lines(const QString& text) {
    const QChar* src = text.constData();
    int begin = 0;
    int end = text.size();
    while (begin < end && src[begin].unicode() == u'\n')
        ++begin;
    while (end > begin && src[end - 1].unicode() == u'\n')
        --end;
    TextBuilder out(end - begin);
    for (int i = begin; i < end;) {
        if (src[i].unicode() != u'\n') {
            out.put(src[i]);
            ++i;
            continue;
        }
        int run = i;
        while (run < end && src[run].unicode() == u'\n')
            ++run;
        out.put(u'\n');
        if (run - i >= 2)
            out.put(u'\n');
        i = run;
    }
    return out.finish();
}

// --- Punctuation spacing ---

namespace {

bool digit_before(const QString& text, int i) { return i > 0 && is_digit(code_point_before(text, i)); }
bool digit_at(const QString& text, int i) { return i < text.size() && is_digit(code_point_at(text, i)); }

// Marks that lose the spaces before them.
bool is_tight_before(char16_t c) {
    switch (c) {
    case 0x060C: case 0x061B: case u',': case u';': case u':': case u'!': case 0x061F: case u'?': case u'%':
    case 0x2026:
        return true;
    default:
        return false;
    }
}

// Marks followed by one space.
bool is_spaced_after(char16_t c) {
    switch (c) {
    case 0x060C: case 0x061B: case u',': case u';': case u'!': case 0x061F: case u'?':
        return true;
    default:
        return false;
    }
}

bool is_closer(char16_t c) { return c == u'.' || c == u')' || c == 0x00BB || c == u']' || c == u'}'; }

bool is_space_or_tab(char16_t c) { return c == u' ' || c == u'\t'; }

// Steps 2 and 3: spaces and tabs go before the tight marks and before a "." not followed by a digit.
QString tighten_before_marks(const QString& text) {
    const QChar* src = text.constData();
    const int n = text.size();
    TextBuilder out(n);
    for (int i = 0; i < n;) {
        if (!is_space_or_tab(src[i].unicode())) {
            out.put(src[i]);
            ++i;
            continue;
        }
        int end = i;
        while (end < n && is_space_or_tab(src[end].unicode()))
            ++end;
        const bool drop = end < n && (is_tight_before(src[end].unicode()) ||
                                      (src[end].unicode() == u'.' && !digit_at(text, end + 1)));
        if (!drop)
            out.put(src + i, end - i);
        i = end;
    }
    return out.finish();
}

// Steps 4 to 6: one space after the marks, after ":" and after ".", unless numbers or closers follow.
QString space_after_marks(const QString& text) {
    const QChar* src = text.constData();
    const int n = text.size();
    TextBuilder out(n + n / 16 + 8);
    for (int i = 0; i < n; ++i) {
        const char16_t c = src[i].unicode();
        out.put(src[i]);
        if (i + 1 >= n)
            continue;
        const char16_t next = src[i + 1].unicode();
        bool space = false;
        if (is_spaced_after(c)) {
            space = !is_whitespace(next) && !is_spaced_after(next) && !is_closer(next);
            // Thousands separators between digits stay as they are ("1,000", "۲۵،۰۰۰").
            if (space && (c == u',' || c == 0x060C) && digit_before(text, i) && digit_at(text, i + 1))
                space = false;
        } else if (c == u':') {
            space = !digit_before(text, i) && !is_whitespace(next) && !digit_at(text, i + 1);
        } else if (c == u'.') {
            space = !digit_before(text, i) && !is_whitespace(next) && !digit_at(text, i + 1) && !is_closer(next);
        }
        if (space)
            out.put(u' ');
    }
    return out.finish();
}

// Steps 7 to 9: no spaces inside ( ) and « », and exactly one space in "» «".
QString tidy_brackets_and_quotes(const QString& text) {
    const QChar* src = text.constData();
    const int n = text.size();
    TextBuilder out(n + 8);
    for (int i = 0; i < n;) {
        const char16_t c = src[i].unicode();
        if (!is_space_or_tab(c)) {
            out.put(src[i]);
            if (c == 0x00BB && i + 1 < n && src[i + 1].unicode() == 0x00AB)
                out.put(u' ');
            ++i;
            continue;
        }
        int end = i;
        while (end < n && is_space_or_tab(src[end].unicode()))
            ++end;
        const char16_t before = i > 0 ? src[i - 1].unicode() : 0;
        const char16_t after = end < n ? src[end].unicode() : 0;
        if (before == u'(' || after == u')') {
            // dropped
        } else if (before == 0x00BB && after == 0x00AB) {
            out.put(u' ');
        } else if (before == 0x00AB || after == 0x00BB) {
            // dropped
        } else {
            out.put(src + i, end - i);
        }
        i = end;
    }
    return out.finish();
}

bool has_ascii_letter(const QString& token) {
    for (QChar c : token) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'))
            return true;
    }
    return false;
}

} // namespace

QString fix_punctuation_spacing(const QString& input) {
    // Web addresses: a scheme or "www." at a word boundary, with the address body.
    static const QRegularExpression web =
        unicode_regex(TAVINDO_RX_WORD_START "(?i:(?:https?|ftp)://|www\\.)" TAVINDO_RX_URL_BODY);
    // E-mail addresses, with an optional "mailto:".
    static const QRegularExpression email = unicode_regex(
        "(?i:mailto:)?[A-Za-z0-9_%+-][A-Za-z0-9._%+-]*@[A-Za-z0-9-]+(?:\\.[A-Za-z0-9-]+)*");
    // Dotted Latin tokens: file names, domains, version numbers ("report.pdf", "site.ir", "v1.2.3").
    static const QRegularExpression dotted = unicode_regex("[A-Za-z0-9_-]+(?:\\.[A-Za-z0-9_-]+)+");

    QString text = input;
    if (text.contains(QChar(0)))
        text.remove(QChar(0));
    Protector protected_words;
    text = protected_words.protect(text, web);
    if (text.contains(QLatin1Char('@')))
        text = protected_words.protect(text, email);
    text = protected_words.protect(text, dotted, has_ascii_letter);
    text = tighten_before_marks(text);
    text = space_after_marks(text);
    text = tidy_brackets_and_quotes(text);
    return protected_words.restore(text);
}

} // namespace tavindo
