#pragma once
// Small pictures built in memory for the image tests.

#include "images/image.h"

#include <QByteArray>
#include <QColor>
#include <QTemporaryDir>
#include <array>
#include <cstdlib>

namespace tavindo::test {

// A w×h picture of one colour (3 or 4 bands).
inline Image solid(int w, int h, std::array<int, 4> rgba, int bands = 3) {
    QByteArray px(w * h * bands, Qt::Uninitialized);
    for (int i = 0; i < w * h; ++i)
        for (int b = 0; b < bands; ++b)
            px[i * bands + b] = char(rgba[size_t(b)]);
    return Image::from_pixels(px, w, h, bands);
}

// Sample (x, y) as (r, g, b, a) of a picture converted to sRGB 8-bit (a = 255 without alpha).
inline std::array<int, 4> pixel_at(const Image& image, int x, int y) {
    const QImage q = image.to_qimage();
    const QColor c = QColor::fromRgba(q.pixel(x, y));
    return {c.red(), c.green(), c.blue(), q.hasAlphaChannel() ? c.alpha() : 255};
}

inline bool near(std::array<int, 4> a, std::array<int, 4> b, int tolerance = 6) {
    for (size_t i = 0; i < 4; ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

// Deterministic noise: hard to compress.
inline Image noise(int w, int h) {
    QByteArray px(w * h * 3, Qt::Uninitialized);
    quint32 s = 12345;
    for (int i = 0; i < px.size(); ++i) {
        s = s * 1103515245u + 12345u;
        px[i] = char((s >> 16) & 0xFF);
    }
    return Image::from_pixels(px, w, h, 3);
}

} // namespace tavindo::test
