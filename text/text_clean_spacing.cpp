// Passes that work on spaces: ZWNJ repair, space runs, punctuation spacing, lines and blank lines.
#include "text/text_clean.h"

#include "text/text_chars.h"
#include "text/text_internal.h"

namespace tavindo {

using detail::Pattern;
using detail::Protector;
using detail::TextBuilder;

namespace {

bool starts_with_at(const QChar* src, int n, int i, const char16_t* word, int length) {
    if (i + length > n)
        return false;
    for (int k = 0; k < length; ++k) {
        if (src[i + k].unicode() != word[k])
            return false;
    }
    return true;
}

constexpr int length_of(const char16_t* word) {
    int k = 0;
    while (word[k])
        ++k;
    return k;
}

bool is_persian_at(const QChar* src, int n, int i) {
    return i >= 0 && i < n && is_persian_letter(src[i].unicode());
}

// Length of the prefix and spaces that get joined at `i` ("می", "نمی" or "بی" not preceded by a Persian letter,
// then ASCII spaces, then two Persian letters), or 0. `prefix_length` receives the prefix's length.
int prefix_match(const QChar* src, int n, int i, int& prefix_length) {
    const char16_t first = src[i].unicode();
    if (first != u'م' && first != u'ن' && first != u'ب')
        return 0;
    if (is_persian_at(src, n, i - 1))
        return 0;
    for (const char16_t* prefix : _ZWNJ_PREFIXES) {
        const int length = length_of(prefix);
        if (!starts_with_at(src, n, i, prefix, length))
            continue;
        const int end = i + length;
        int next = end;
        while (next < n && src[next].unicode() == u' ')
            ++next;
        if (next > end && is_persian_at(src, n, next) && is_persian_at(src, n, next + 1)) {
            prefix_length = length;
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
    int copied = 0; // text before this index is already in `out`
    for (int i = 0; i < n; ++i) {
        const char16_t first = src[i].unicode();
        if (first != u'م' && first != u'ن' && first != u'ب')
            continue;
        int prefix_length = 0;
        const int matched = prefix_match(src, n, i, prefix_length);
        if (!matched)
            continue;
        out.put(src + copied, i + prefix_length - copied);
        out.put(ZWNJ);
        copied = i + matched;
        i = copied - 1;
        changed = true;
    }
    if (!changed)
        return text;
    out.put(src + copied, n - copied);
    return out.finish();
}

// Whether src[begin, end) is one of the suffixes.
bool is_suffix(const QChar* src, int begin, int end) {
    const int length = end - begin;
    if (length < 2 || length > 6)
        return false;
    for (const char16_t* suffix : _ZWNJ_SUFFIXES) {
        if (suffix[0] == src[begin].unicode() && length_of(suffix) == length &&
            starts_with_at(src, end, begin, suffix, length))
            return true;
    }
    return false;
}

// ZWNJ step 2: a Persian letter, ASCII spaces, then a suffix that is a whole run of Persian letters.
QString attach_suffixes(const QString& text) {
    const QChar* src = text.constData();
    const int n = text.size();
    TextBuilder out(n);
    bool changed = false;
    int copied = 0;
    for (int i = 1; i < n; ++i) {
        if (src[i].unicode() != u' ' || !is_persian_letter(src[i - 1].unicode()))
            continue;
        int end = i;
        while (end < n && src[end].unicode() == u' ')
            ++end;
        int word_end = end;
        while (word_end < n && word_end - end <= 6 && is_persian_letter(src[word_end].unicode()))
            ++word_end;
        if (is_suffix(src, end, word_end)) {
            out.put(src + copied, i - copied);
            out.put(ZWNJ);
            copied = end;
            changed = true;
        }
        i = end - 1;
    }
    if (!changed)
        return text;
    out.put(src + copied, n - copied);
    return out.finish();
}

// ZWNJ steps 3 and 4: runs of ZWNJ become one; ASCII spaces next to a ZWNJ go.
QString tidy_zwnj(const QString& text) {
    const QChar* src = text.constData();
    const int n = text.size();
    TextBuilder out(n);
    int copied = 0;
    bool changed = false;
    for (int i = 0; i < n; ++i) {
        const char16_t c = src[i].unicode();
        if (c != ZWNJ && c != u' ')
            continue;
        int end = i;
        while (end < n && src[end].unicode() == c)
            ++end;
        if (c == ZWNJ) {
            if (end - i > 1) {
                out.put(src + copied, i + 1 - copied);
                copied = end;
                changed = true;
            }
        } else if ((i > 0 && src[i - 1].unicode() == ZWNJ) || (end < n && src[end].unicode() == ZWNJ)) {
            out.put(src + copied, i - copied);
            copied = end;
            changed = true;
        }
        i = end - 1;
    }
    if (!changed)
        return text;
    out.put(src + copied, n - copied);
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
    // The text between runs is copied in pieces; a run that is one plain space stays as it is.
    TextBuilder out(n);
    bool changed = false;
    int copied = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = src[i].unicode();
        if (!is_space_run_char(c))
            continue;
        int end = i + 1;
        while (end < n && is_space_run_char(src[end].unicode()))
            ++end;
        if (end - i > 1 || c != u' ') {
            changed = true;
            out.put(src + copied, i - copied);
            out.put(u' ');
            copied = end;
        }
        i = end - 1;
    }
    if (!changed)
        return text;
    out.put(src + copied, n - copied);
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
    // Runs of three or more line feeds become two; the text between them is copied in pieces.
    TextBuilder out(end - begin);
    int copied = begin;
    for (int i = text.indexOf(QLatin1Char('\n'), begin); i >= 0 && i < end; i = text.indexOf(QLatin1Char('\n'), i)) {
        int run = i;
        while (run < end && src[run].unicode() == u'\n')
            ++run;
        if (run - i > 2) {
            out.put(src + copied, i + 2 - copied);
            copied = run;
        }
        i = run;
    }
    out.put(src + copied, end - copied);
    return out.finish();
}

// --- Punctuation spacing ---

namespace {

bool digit_before(const QString& text, int i) {
    return i > 0 && is_digit(code_point_before(text, i));
}
bool digit_at(const QString& text, int i) {
    return i < text.size() && is_digit(code_point_at(text, i));
}

// Marks that lose the spaces before them.
bool is_tight_before(char16_t c) {
    switch (c) {
    case 0x060C:
    case 0x061B:
    case u',':
    case u';':
    case u':':
    case u'!':
    case 0x061F:
    case u'?':
    case u'%':
    case 0x2026:
        return true;
    default:
        return false;
    }
}

// Marks followed by one space.
bool is_spaced_after(char16_t c) {
    switch (c) {
    case 0x060C:
    case 0x061B:
    case u',':
    case u';':
    case u'!':
    case 0x061F:
    case u'?':
        return true;
    default:
        return false;
    }
}

bool is_closer(char16_t c) {
    return c == u'.' || c == u')' || c == 0x00BB || c == u']' || c == u'}';
}

bool is_space_or_tab(char16_t c) {
    return c == u' ' || c == u'\t';
}

// Copies a text with a few edits: the parts between edits are copied in one piece when the next edit comes.
class LazyCopy {
public:
    explicit LazyCopy(const QString& text) : text_(text), out_(text.size() + text.size() / 16 + 8) {}
    // Keeps text_[copied, upto) and then skips to `resume`.
    void skip(int upto, int resume) {
        out_.put(text_.constData() + copied_, upto - copied_);
        copied_ = resume;
        changed_ = true;
    }
    // Keeps text_[copied, upto) and adds `c`.
    void insert(int upto, char16_t c) {
        out_.put(text_.constData() + copied_, upto - copied_);
        out_.put(c);
        copied_ = upto;
        changed_ = true;
    }
    QString finish() {
        if (!changed_)
            return text_;
        out_.put(text_.constData() + copied_, text_.size() - copied_);
        return out_.finish();
    }

private:
    const QString& text_;
    TextBuilder out_;
    int copied_ = 0;
    bool changed_ = false;
};

// Steps 2 and 3: spaces and tabs go before the tight marks and before a "." not followed by a digit.
QString tighten_before_marks(const QString& text) {
    const QChar* src = text.constData();
    const int n = text.size();
    LazyCopy out(text);
    for (int i = 0; i < n; ++i) {
        if (!is_space_or_tab(src[i].unicode()))
            continue;
        int end = i;
        while (end < n && is_space_or_tab(src[end].unicode()))
            ++end;
        const bool drop = end < n && (is_tight_before(src[end].unicode()) ||
                                      (src[end].unicode() == u'.' && !digit_at(text, end + 1)));
        if (drop)
            out.skip(i, end);
        i = end - 1;
    }
    return out.finish();
}

// Steps 4 to 6: one space after the marks, after ":" and after ".", unless numbers or closers follow.
QString space_after_marks(const QString& text) {
    const QChar* src = text.constData();
    const int n = text.size();
    LazyCopy out(text);
    for (int i = 0; i + 1 < n; ++i) {
        const char16_t c = src[i].unicode();
        if (c < u'!' || (c > u';' && c != u'?' && (c < 0x060C || c > 0x061F)))
            continue; // fast path: none of the marks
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
            out.insert(i + 1, u' ');
    }
    return out.finish();
}

// Steps 7 to 9: no spaces inside ( ) and « », and exactly one space in "» «".
QString tidy_brackets_and_quotes(const QString& text) {
    const QChar* src = text.constData();
    const int n = text.size();
    LazyCopy out(text);
    for (int i = 0; i < n; ++i) {
        const char16_t c = src[i].unicode();
        if (!is_space_or_tab(c)) {
            if (c == 0x00BB && i + 1 < n && src[i + 1].unicode() == 0x00AB)
                out.insert(i + 1, u' ');
            continue;
        }
        int end = i;
        while (end < n && is_space_or_tab(src[end].unicode()))
            ++end;
        const char16_t before = i > 0 ? src[i - 1].unicode() : 0;
        const char16_t after = end < n ? src[end].unicode() : 0;
        if (before == u'(' || after == u')') {
            out.skip(i, end);
        } else if (before == 0x00BB && after == 0x00AB) {
            if (end - i != 1 || c != u' ') {
                out.skip(i, end);
                out.insert(end, u' ');
            }
        } else if (before == 0x00AB || after == 0x00BB) {
            out.skip(i, end);
        }
        i = end - 1;
    }
    return out.finish();
}

bool has_ascii_letter(const QChar* token, int size) {
    for (int i = 0; i < size; ++i) {
        const char16_t u = token[i].unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'))
            return true;
    }
    return false;
}

bool ascii_letter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// [A-Za-z0-9_-]
bool latin_token_char(char16_t c) {
    return ascii_letter(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
}

// Marks that every match of a protected kind holds: "://" or "www." for a web address, "@" for an e-mail
// address, a "." between Latin token characters for a dotted token, a "." before a Latin letter for a file name.
bool web_mark_at(const QChar* src, int n, int at) {
    return src[at].unicode() == u':' ? detail::scheme_mark_at(src, n, at) : detail::www_dot_at(src, n, at);
}
bool any_at(const QChar*, int, int) {
    return true;
}
bool dotted_dot_at(const QChar* src, int n, int at) {
    return at > 0 && at + 1 < n && latin_token_char(src[at - 1].unicode()) && latin_token_char(src[at + 1].unicode());
}
bool extension_dot_at(const QChar* src, int n, int at) {
    return at > 0 && at + 1 < n && ascii_letter(src[at + 1].unicode());
}

} // namespace

const std::array<detail::AddressKind, 4>& detail::protected_word_kinds() {
    // Web addresses: a scheme or "www." at a word boundary, with the address body.
    static const Pattern web(TAVINDO_RX_WORD_START "(?i:(?:https?|ftp)://|www\\.)" TAVINDO_RX_URL_BODY);
    // E-mail addresses, with an optional "mailto:".
    static const Pattern email(
        "(?<![A-Za-z0-9._%+-])(?i:mailto:)?[A-Za-z0-9_%+-][A-Za-z0-9._%+-]*@[A-Za-z0-9-]+(?:\\.[A-Za-z0-9-]+)*");
    // Dotted Latin tokens: file names, domains, version numbers ("report.pdf", "site.ir", "v1.2.3").
    static const Pattern dotted("(?<![A-Za-z0-9_-])[A-Za-z0-9_-]+(?:\\.[A-Za-z0-9_-]+)+");
    // File names in any script with a short Latin extension that ends the word ("گزارش.pdf", "نامه‌ها.DOCX");
    // an extension is all lower or all upper case, so "تمام شد.The" still gets its space.
    static const Pattern named_file(
        "(?<![\\p{L}\\p{N}_\\x{200C}-])[\\p{L}\\p{N}_\\x{200C}-]+\\.(?:[a-z][a-z0-9]{0,4}|[A-Z][A-Z0-9]{0,4})"
        "(?![\\p{L}\\p{N}_])");
    static const std::array<AddressKind, 4> kinds = {{
        {web, u":.", web_mark_at},
        {email, u"@", any_at},
        {dotted, u".", dotted_dot_at},
        {named_file, u".", extension_dot_at},
    }};
    return kinds;
}

QString fix_punctuation_spacing(const QString& input) {
    QString text = input;
    if (text.contains(QChar(0)))
        text.remove(QChar(0));
    // Each kind is searched only in the words around the marks its matches hold, not over the whole text. Dotted
    // tokens are protected only when they hold a Latin letter (so "3.5" still counts as a number).
    Protector protected_words;
    const auto& kinds = detail::protected_word_kinds();
    for (size_t k = 0; k < kinds.size(); ++k)
        text = protected_words.protect(text, kinds[k].pattern.find_all_around(text, kinds[k].units, kinds[k].trigger),
                                       k == 2 ? has_ascii_letter : nullptr);
    text = tighten_before_marks(text);
    text = space_after_marks(text);
    text = tidy_brackets_and_quotes(text);
    return protected_words.restore(text);
}

} // namespace tavindo
