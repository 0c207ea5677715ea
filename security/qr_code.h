#pragma once
// QR codes (ISO/IEC 18004): the text's UTF-8 bytes in one 8-bit segment (any byte, NUL included), the smallest
// version that holds them at the chosen error-correction level, drawn with square modules of a whole number of
// pixels. ASCII text is encoded by libqrencode as a plain 8-bit segment; any other text by qrcodegen with an
// ECI designator 26 (UTF-8) before the segment, so that readers do not guess another encoding.

#include <QColor>
#include <QImage>
#include <QString>

namespace tavindo {

enum class QrLevel { L, M, Q, H };

// "L", "M", "Q", "H" (any case) → the level; false for anything else.
bool parse_qr_level(const QString& text, QrLevel* level);

struct QrOptions {
    QrLevel level = QrLevel::M;
    int module_size = 10; // pixels per module, 1..100
    int border = 4;       // quiet zone in modules, 0..100
    QColor foreground = QColor(0, 0, 0);
    QColor background = QColor(255, 255, 255);
};

// The symbol's modules per side for these bytes (21 for version 1). Throws UserError when the text does not
// fit the largest version at this level.
int qr_modules(const QByteArray& data, QrLevel level);
// An RGB picture of side (modules + 2 × border) × module_size. Throws UserError for an empty or too long text
// and for sizes outside the ranges above.
QImage make_qr_image(const QString& text, const QrOptions& options = QrOptions{});

} // namespace tavindo
