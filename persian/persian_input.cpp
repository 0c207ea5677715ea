/*
 * Character tests and trimming for number input, covering digits of three scripts and a
 * white-space set that also takes U+001C to U+001F.
 */
#include "persian/persian_input.h"

#include "common/digits.h"

namespace tavindo {

bool _is_any_digit(QChar c) {
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 0x06F0 && u <= 0x06F9) || (u >= 0x0660 && u <= 0x0669);
}

bool _is_white_space(QChar c) {
    const ushort u = c.unicode();
    return c.isSpace() || (u >= 0x1C && u <= 0x1F);
}

QString _strip_white(const QString& text) {
    int begin = 0;
    int end = text.size();
    while (begin < end && _is_white_space(text[begin]))
        ++begin;
    // Stops at begin, so text made only of white space gives an empty string.
    while (end > begin && _is_white_space(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace tavindo
