#pragma once
// Pieces shared by the cleaning passes' source files (not part of the public API).

#include <QRegularExpression>
#include <QString>
#include <QVector>
#include <array>
#include <cstring>

namespace tavindo::detail {

// Appends UTF-16 units into a preallocated QString without per-character checks of QString::append.
class TextBuilder {
public:
    explicit TextBuilder(int expected) : buffer_(expected > 16 ? expected : 16, Qt::Uninitialized) {
        data_ = buffer_.data();
        capacity_ = buffer_.size();
    }

    void put(QChar c) {
        if (size_ == capacity_)
            grow(1);
        data_[size_++] = c;
    }
    void put(char16_t c) { put(QChar(c)); }
    void put(const QChar* units, int count) {
        if (count <= 0)
            return;
        if (size_ + count > capacity_)
            grow(count);
        std::memcpy(data_ + size_, units, size_t(count) * sizeof(QChar));
        size_ += count;
    }
    void put(const QString& text) { put(text.constData(), text.size()); }
    void put(const char16_t* text) {
        while (*text)
            put(QChar(*text++));
    }

    int size() const { return size_; }
    QChar last() const { return data_[size_ - 1]; }
    void drop_last() { --size_; }

    QString finish() {
        buffer_.resize(size_);
        return std::move(buffer_);
    }

private:
    void grow(int needed) {
        int next = capacity_ * 2;
        if (next < size_ + needed)
            next = size_ + needed;
        buffer_.resize(next);
        data_ = buffer_.data();
        capacity_ = next;
    }

    QString buffer_;
    QChar* data_ = nullptr;
    int size_ = 0;
    int capacity_ = 0;
};

// Regular-expression class bodies built from the explicit character sets.
// Whitespace: U+0009..U+000D, U+001C..U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F,
// U+205F, U+3000.
#define TAVINDO_RX_WHITESPACE                                                                                          \
    "\\x{9}-\\x{D}\\x{1C}-\\x{20}\\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}"       \
    "\\x{3000}"
// One or more characters of a web address: everything outside the URL stop set. U+0000 also ends it, so an
// address never swallows a placeholder.
#define TAVINDO_RX_URL_BODY "[^" TAVINDO_RX_WHITESPACE "\\x{60C}\\x{61B})\\]>\"'\\x{AB}\\x{BB}\\x{0}]+"
// Not preceded by a word character (letters and digits of any script, underscore): a word boundary before a
// word character.
#define TAVINDO_RX_WORD_START "(?<![\\p{L}\\p{N}_])"

// A pattern compiled with Unicode properties (so \p classes, case folding and \d cover every script).
inline QRegularExpression
unicode_regex(const char* pattern, QRegularExpression::PatternOptions extra = QRegularExpression::NoPatternOption) {
    return QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::UseUnicodePropertiesOption | extra);
}

// A span of UTF-16 units [start, end).
struct Span {
    int start = 0;
    int end = 0;
};

// A regular expression of the cleaning passes on PCRE2 itself (JIT-compiled, Unicode properties on; invalid
// UTF-16 never matches but is no error). Shared, read-only after construction: safe on any thread.
class Pattern {
public:
    // `caseless` and `dot_all` as the PCRE2 options of those names.
    explicit Pattern(const char* pattern, bool caseless = false, bool dot_all = false);
    ~Pattern();
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    // The first match that starts at `from` or later and at `limit` or earlier (no limit when negative);
    // {-1, -1} when there is none. The text before `from` still counts for look-behinds.
    Span find(const QString& text, int from, int limit = -1) const;
    // Every match, left to right, each search going on where the previous match ended (as a global search).
    QVector<Span> find_all(const QString& text) const;
    // The same matches as find_all for a pattern whose matches never hold whitespace and always hold a unit that
    // `trigger` accepts, found by searching only the word around each accepted unit. `units` lists the units
    // worth asking `trigger` about (one or two). Cost grows with the words around those units, not the text.
    QVector<Span> find_all_around(const QString& text, const char16_t* units,
                                  bool (*trigger)(const QChar* text, int size, int at)) const;

private:
    void* code_ = nullptr;
};

inline bool ascii_lower_is(QChar c, char lower) {
    return (c.unicode() | 0x20) == lower;
}

// "://" starts at `at`.
inline bool scheme_mark_at(const QChar* src, int n, int at) {
    return at + 2 < n && src[at + 1].unicode() == '/' && src[at + 2].unicode() == '/';
}

// The "." at `at` ends "www" in either case.
inline bool www_dot_at(const QChar* src, int, int at) {
    return at >= 3 && ascii_lower_is(src[at - 1], 'w') && ascii_lower_is(src[at - 2], 'w') &&
           ascii_lower_is(src[at - 3], 'w');
}

// A kind of address one pass looks for, with the marks each of its matches holds.
struct AddressKind {
    const Pattern& pattern;
    const char16_t* units;
    bool (*trigger)(const QChar* text, int size, int at);
};
// What remove_raw_links deletes (web addresses with a scheme, "www." addresses, "mailto:" addresses) and what
// fix_punctuation_spacing protects (web addresses, e-mail addresses, dotted Latin tokens, file names), in order.
const std::array<AddressKind, 3>& raw_link_kinds();
const std::array<AddressKind, 4>& protected_word_kinds();

// The text with the spans (sorted, not overlapping) deleted.
QString remove_spans(const QString& text, const QVector<Span>& spans);

// Cuts matches out of a text and puts them back later ("protect, transform, restore").
// A placeholder is U+0000, the item number in ASCII digits and U+0000. The caller removes U+0000 from the text
// before protecting anything, so every placeholder in the text was made by this object.
class Protector {
public:
    // Replaces every match (sorted, not overlapping) by a new placeholder. Placeholders inside a match are expanded
    // in the stored item, so nested protections restore in one step. With `accept`, only matches it accepts are
    // protected.
    QString protect(const QString& text, const QVector<Span>& matches,
                    bool (*accept)(const QChar* match, int size) = nullptr);
    // Puts the stored items back.
    QString restore(const QString& text) const;
    bool empty() const { return items_.isEmpty(); }

private:
    QVector<QString> items_;
};

} // namespace tavindo::detail
