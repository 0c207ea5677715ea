#include "persian/persian_input.h"

#include "text/digits.h"

namespace tavindo {

QString _ascii_digits(const QString& text) {
    QString out = latinize_digits(text);
    for (QChar& c : out) {
        const ushort u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669)
            c = QChar(ushort('0' + (u - 0x0660)));
    }
    return out;
}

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
    while (end > begin && _is_white_space(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QString _unify_arabic_letters(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0x064A:
        case 0x0649:
        case 0xFEEF:
        case 0xFEF0:
        case 0x0626:
            out += QChar(0x06CC);
            break;
        case 0x0643:
        case 0xFED9:
        case 0xFEDA:
            out += QChar(0x06A9);
            break;
        case 0x0629:
        case 0x06C0:
            out += QChar(0x0647);
            break;
        case 0xFEF5:
        case 0xFEF7:
        case 0xFEF9:
        case 0xFEFB:
            out += QChar(0x0644);
            out += QChar(0x0627);
            break;
        case 0x0623:
        case 0x0625:
        case 0x0671:
        case 0xFE83:
        case 0xFE87:
            out += QChar(0x0627);
            break;
        case 0x0624:
            out += QChar(0x0648);
            break;
        case 0x0653:
        case 0x0654:
            break;
        case 0x066B:
            out += QLatin1Char('.');
            break;
        case 0x066C:
            out += QChar(0x060C);
            break;
        case 0xFDF2:
            out += QStringLiteral("الله");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace tavindo
