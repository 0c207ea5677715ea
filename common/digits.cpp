#include "common/digits.h"

namespace tavindo {

QString persianize_digits(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const ushort u = c.unicode();
        if (u >= '0' && u <= '9')
            c = QChar(ushort(0x06F0 + (u - '0')));
        else if (u >= 0x0660 && u <= 0x0669)
            c = QChar(ushort(0x06F0 + (u - 0x0660)));
    }
    return out;
}

QString latinize_digits(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const ushort u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(ushort('0' + (u - 0x06F0)));
    }
    return out;
}

QString _ascii_digits(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const ushort u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(ushort('0' + (u - 0x06F0)));
        else if (u >= 0x0660 && u <= 0x0669)
            c = QChar(ushort('0' + (u - 0x0660)));
    }
    return out;
}

} // namespace tavindo
