/*
 * Counts, lists and cuts strings by Unicode code points and by UTF-8 bytes instead of by QString's
 * UTF-16 units, and turns user input into a one-line quote for messages. Each walker treats a high
 * surrogate followed by a low surrogate as one character, and any lone surrogate as a one-unit
 * character, so no cut ever splits a pair.
 */
#include "common/unicode.h"

namespace tavindo {

int code_point_count(const QString& text) {
    int count = 0;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        // A high surrogate counts with its low partner only when the partner follows it. For
        // example, "a😀" is three units and counts as 2.
        if (text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

QVector<uint> code_points(const QString& text) {
    return text.toUcs4();
}

QString left_code_points(const QString& text, int count) {
    if (count <= 0)
        return {};
    int units = 0;
    const int n = text.size();
    // The loop stops after `count` characters or at the end of the text. For example, "😀ab" with
    // count 2 takes 3 units and gives "😀a".
    for (int taken = 0; units < n && taken < count; ++taken) {
        if (text[units].isHighSurrogate() && units + 1 < n && text[units + 1].isLowSurrogate())
            units += 2;
        else
            units += 1;
    }
    return text.left(units);
}

QString left_utf8_bytes(const QString& text, int max_bytes) {
    int units = 0, bytes = 0;
    const int n = text.size();
    while (units < n) {
        const char16_t c = text[units].unicode();
        const bool pair = text[units].isHighSurrogate() && units + 1 < n && text[units + 1].isLowSurrogate();
        // The UTF-8 size is 4 bytes for a pair, 1 below U+0080, 2 below U+0800, and 3 for any
        // other single unit, lone surrogates included. For example, "é😀" with max_bytes 5 keeps
        // only "é" (2 bytes), because the emoji would bring the total to 6.
        const int size = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (bytes + size > max_bytes)
            break;
        bytes += size;
        units += pair ? 2 : 1;
    }
    return text.left(units);
}

} // namespace tavindo

namespace tavindo {

QString ltr_isolate(const QString& text) {
    return QChar(0x2066) + text + QChar(0x2069);
}

QString quote_input(const QString& text) {
    QString one_line = text;
    for (QChar& c : one_line) {
        const ushort u = c.unicode();
        // C0 controls, DEL, C1 controls and the line and paragraph separators become spaces. Each
        // is replaced one unit for one unit, so the code-point count below sees the same length.
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029)
            c = QLatin1Char(' ');
    }
    if (code_point_count(one_line) <= QUOTED_INPUT_MAX)
        return one_line;
    // The cut counts code points. An 81-character input becomes its first 80 characters followed
    // by the ellipsis.
    return left_code_points(one_line, QUOTED_INPUT_MAX) + QStringLiteral("…");
}

} // namespace tavindo
