/*
 * Holds the search-key normaliser and the file-name cleaner. Both build their output with
 * TextBuilder and reuse the whitespace and digit helpers of the text-cleaning code.
 */
#include "text/text_helpers.h"

#include "common/digits.h"
#include "common/unicode.h"
#include "text/text_chars.h"
#include "text/text_clean.h"
#include "text/text_internal.h"

namespace tavindo {

using detail::TextBuilder;

QString _search_key(const QString& text) {
    // Letter forms and digits are mapped first, so that different spellings of the same word give
    // the same key. Example: "Re-Port ۱۲" becomes "report12".
    const QString mapped = latinize_digits(fix_yeh_kaf(arabic_to_persian(text)));
    TextBuilder out(mapped.size());
    for (QChar c : mapped) {
        const char16_t u = c.unicode();
        if (is_whitespace(u))
            continue;
        switch (u) {
        case ZWNJ:
        case ZWJ:
        case 0x200E:
        case 0x200F:
        case u'.':
        case u'_':
        case u'-':
        case 0x2013:
        case 0x2014:
        case u'/':
        case u'\\':
            continue;
        default:
            out.put(c);
        }
    }
    return out.finish().toLower();
}

namespace {

bool is_invalid_filename_char(char16_t c) {
    if (c <= 0x1F)
        return true;
    for (char16_t bad : _INVALID_FILENAME_CHARS) {
        if (c == bad)
            return true;
    }
    return false;
}

QString strip_dots(const QString& text) {
    int begin = 0;
    int end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char('.'))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char('.'))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString sanitize_filename(const QString& name, const QString& replacement) {
    TextBuilder replaced(name.size());
    for (QChar c : name) {
        if (is_invalid_filename_char(c.unicode()))
            replaced.put(replacement);
        else
            replaced.put(c);
    }
    // Whitespace is trimmed on both sides of the dot strip, so names like " ..a.. " reduce to "a".
    QString cleaned = strip_whitespace(strip_dots(strip_whitespace(replaced.finish())));

    // Runs of two or more whitespace characters become one space.
    TextBuilder spaced(cleaned.size());
    for (int i = 0; i < cleaned.size();) {
        if (!is_whitespace(cleaned.at(i).unicode())) {
            spaced.put(cleaned.at(i));
            ++i;
            continue;
        }
        int end = i;
        while (end < cleaned.size() && is_whitespace(cleaned.at(end).unicode()))
            ++end;
        if (end - i >= 2)
            spaced.put(u' ');
        else
            spaced.put(cleaned.at(i));
        i = end;
    }
    cleaned = spaced.finish();

    const QString upper = cleaned.toUpper();
    // The comparison is against the whole name and ignores case through toUpper, so "con" becomes
    // "_con" while "console" is unchanged.
    for (const char* reserved : _WINDOWS_RESERVED) {
        if (upper == QLatin1String(reserved)) {
            cleaned.prepend(QLatin1Char('_'));
            break;
        }
    }
    // The cut may leave a space or a dot at the end: trim again (a name never ends in either).
    cleaned = strip_whitespace(strip_dots(
        strip_whitespace(left_utf8_bytes(left_code_points(cleaned, FILENAME_MAX_CHARS), FILENAME_MAX_BYTES))));
    if (cleaned.isEmpty())
        return QStringLiteral("بی\u200cنام");
    return cleaned;
}

} // namespace tavindo
