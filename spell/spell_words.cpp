// The words a spelling check looks at, and the normal form it compares.
#include "spell/spell_checker.h"
#include "spell/spell_letters.h"

#include "text/text_chars.h"

namespace tavindo {

namespace spell_detail {

// Covers U+064B–U+065F (harakat and related marks), U+0670 (superscript alef) and U+06D6–U+06ED
// (Quranic annotation signs).
bool is_mark(char16_t c) {
    return (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED);
}

bool is_arabic_letter(char16_t c) {
    return is_persian_letter(c) || c == 0x06D5;
}

// Units that may continue a word. Only a letter or a mark may start one (see spell_words), so a
// leading tatweel or ZWNJ is never part of a word.
bool is_word_unit(char16_t c) {
    return is_arabic_letter(c) || is_mark(c) || c == TATWEEL || c == ZWNJ;
}

// Letters that never join the letter after them: a ZWNJ after them changes nothing on screen.
bool joins_next(char16_t c) {
    // Characters not listed below join exactly when is_arabic_letter accepts them.
    switch (c) {
    case 0x0621:
    case 0x0622:
    case 0x0623:
    case 0x0624:
    case 0x0625:
    case 0x0627:
    case 0x0629:
    case 0x062F:
    case 0x0630:
    case 0x0631:
    case 0x0632:
    case 0x0648:
    case 0x0698:
    case 0x06C0:
    case 0x06D5:
        return false;
    default:
        return is_arabic_letter(c);
    }
}

// A letter or digit that is not of the Arabic script (a word glued to it is not checked).
bool is_foreign_word_char(char16_t c) {
    // Digits are tested first through is_digit. Any other letter or number counts as foreign
    // unless it can be part of a word.
    if (is_digit(c))
        return true;
    return QChar::isLetterOrNumber(c) && !is_word_unit(c);
}

bool has_latin_letter(const QStringRef& chunk) {
    for (const QChar ch : chunk) {
        // Only ASCII letters count; Persian letters in a path do not.
        if (ch.unicode() < 0x80 && ch.isLetter())
            return true;
    }
    return false;
}

// Web, e-mail and file addresses: skipped as a whole.
bool is_address(const QStringRef& chunk) {
    if (chunk.contains(QLatin1String("://")) || chunk.startsWith(QLatin1String("www."), Qt::CaseInsensitive) ||
        chunk.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return true;
    const int at = chunk.indexOf(QLatin1Char('@'));
    if (at > 0 && chunk.indexOf(QLatin1Char('.'), at) > at)
        return true;
    // A slash alone is not enough: "نامه/پاسخ" has no Latin letter and no leading / or ~, so its
    // words are still checked.
    const bool slash = chunk.contains(QLatin1Char('/')) || chunk.contains(QLatin1Char('\\'));
    return slash &&
           (has_latin_letter(chunk) || chunk.startsWith(QLatin1Char('/')) || chunk.startsWith(QLatin1Char('~')));
}

} // namespace spell_detail

using namespace spell_detail;

QVector<SpellWord> spell_words(const QString& text) {
    QVector<SpellWord> words;
    const QChar* src = text.constData();
    const int n = text.size();
    int i = 0;
    while (i < n) {
        // Whitespace splits the text into chunks. Addresses are judged per chunk, and words are
        // runs inside a chunk.
        if (is_whitespace(src[i].unicode())) {
            ++i;
            continue;
        }
        int j = i;
        while (j < n && !is_whitespace(src[j].unicode()))
            ++j;
        const QStringRef chunk = text.midRef(i, j - i);
        if (!is_address(chunk)) {
            int k = i;
            while (k < j) {
                if (!is_arabic_letter(src[k].unicode()) && !is_mark(src[k].unicode())) {
                    ++k;
                    continue;
                }
                const int start = k;
                while (k < j && is_word_unit(src[k].unicode()))
                    ++k;
                int end = k;
                // Trailing ZWNJs are cut from the word, but k still points past them, so the glued
                // test looks at the character after them.
                while (end > start && src[end - 1].unicode() == ZWNJ)
                    --end;
                // In "A4ها" the run ها follows '4' and is skipped. In "(کتاب)" the brackets are
                // neither letters nor digits, so کتاب is kept.
                const bool glued = (start > i && is_foreign_word_char(src[start - 1].unicode())) ||
                                   (k < j && is_foreign_word_char(src[k].unicode()));
                bool has_letter = false;
                // A run made only of marks has no letter and is not a word.
                for (int p = start; p < end && !has_letter; ++p)
                    has_letter = is_arabic_letter(src[p].unicode());
                if (!glued && has_letter)
                    words.append({start, end - start, text.mid(start, end - start)});
            }
        }
        i = j;
    }
    return words;
}

QString spell_normal_form(const QString& word) {
    QString out;
    out.reserve(word.size());
    for (const QChar ch : word) {
        const char16_t c = ch.unicode();
        if (is_mark(c) || c == TATWEEL)
            continue;
        if (c == ZWNJ) {
            if (out.isEmpty() || !joins_next(out.back().unicode()))
                continue;
        }
        out.append(c == 0x06C0 ? QChar(0x0647) : ch);
    }
    // A ZWNJ after a joining final letter survives the loop and is chopped here.
    while (out.endsWith(QChar(ZWNJ)))
        out.chop(1);
    return out;
}

} // namespace tavindo
