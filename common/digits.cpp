#include "common/digits.h"
#include "common/shown_number.h"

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

QString shown_number(const QString& number) {
    if (number.isEmpty() || (number.front() != QLatin1Char('-') && number.front() != QChar(0x2212)))
        return number;
    // Left-to-right marks around it: the digits then count as left to right and the minus stays before them,
    // in labels as well as in table cells (a left-to-right isolate is not honoured by every text layout).
    // A right-to-left mark first, so a label that starts with the number still reads right to left.
    return QString(QChar(0x200F)) + QChar(0x200E) + QChar(0x2212) + number.mid(1) + QChar(0x200E);
}

} // namespace tavindo
