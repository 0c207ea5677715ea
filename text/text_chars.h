#pragma once
// Character classes shared by the cleaning passes and the text tools.
// They are explicit sets: QChar::isSpace and PCRE's \s miss U+001C..U+001F.

#include <QChar>
#include <QString>

namespace tavindo {

constexpr char16_t ZWNJ = 0x200C;
constexpr char16_t ZWJ = 0x200D;

// U+0009..U+000D, U+001C..U+001F, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F,
// U+205F, U+3000. ZWNJ and ZWJ are not whitespace.
constexpr bool is_whitespace(char32_t c) {
    if (c <= 0x20)
        return (c >= 0x09 && c <= 0x0D) || c >= 0x1C;
    if (c < 0x85)
        return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// Persian letters for the ZWNJ rules: U+0621..U+063A, U+0641..U+064A, U+0670..U+06D3
// (no tatweel, no diacritics, no digits).
constexpr bool is_persian_letter(char32_t c) {
    return (c >= 0x0621 && c <= 0x063A) || (c >= 0x0641 && c <= 0x064A) || (c >= 0x0670 && c <= 0x06D3);
}

// Members of a space run: U+0020, U+0009, U+00A0, U+2000..U+200A, U+202F, U+205F, U+3000.
constexpr bool is_space_run_char(char32_t c) {
    return c == 0x20 || c == 0x09 || c == 0xA0 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Characters that end a web address: whitespace, U+060C, U+061B, ) ] > " ' « ».
constexpr bool is_url_stop(char32_t c) {
    return is_whitespace(c) || c == 0x060C || c == 0x061B || c == ')' || c == ']' || c == '>' || c == '"' ||
           c == '\'' || c == 0x00AB || c == 0x00BB;
}

// Any Unicode decimal digit (ASCII, Persian, Arabic-Indic and the rest of category Nd).
inline bool is_digit(char32_t c) {
    if (c < 0x80)
        return c >= '0' && c <= '9';
    return QChar::isDigit(uint(c));
}

// Word characters: letters and digits of any script, and the underscore.
inline bool is_word_char(char32_t c) {
    return c == '_' || QChar::isLetterOrNumber(uint(c));
}

// The code point that starts at unit `i` of `text` (a lone surrogate is returned as it is).
inline char32_t code_point_at(const QString& text, int i) {
    const char16_t u = text.at(i).unicode();
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(u, text.at(i + 1).unicode());
    return u;
}

// The code point that ends just before unit `i` of `text`; `i` must be > 0.
inline char32_t code_point_before(const QString& text, int i) {
    const char16_t u = text.at(i - 1).unicode();
    if (QChar::isLowSurrogate(u) && i >= 2 && text.at(i - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(i - 2).unicode(), u);
    return u;
}

} // namespace tavindo
