#pragma once
// Pieces shared by the cleaning passes' source files (not part of the public API).

#include <QRegularExpression>
#include <QString>
#include <QVector>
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

// Cuts matches out of a text and puts them back later ("protect, transform, restore").
// A placeholder is U+0000, the item number in ASCII digits and U+0000. The caller removes U+0000 from the text
// before protecting anything, so every placeholder in the text was made by this object.
class Protector {
public:
    // Replaces every match of `rx` by a new placeholder. Placeholders inside a match are expanded in the stored
    // item, so nested protections restore in one step. With `accept`, only matches it accepts are protected.
    QString protect(const QString& text, const QRegularExpression& rx, bool (*accept)(const QString& match) = nullptr);
    // Puts the stored items back.
    QString restore(const QString& text) const;
    bool empty() const { return items_.isEmpty(); }

private:
    QVector<QString> items_;
};

} // namespace tavindo::detail
