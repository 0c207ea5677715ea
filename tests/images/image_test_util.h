#pragma once
// Small pictures built in memory for the image tests.

#include "images/image.h"

#include <QByteArray>
#include <QColor>
#include <QList>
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

// EXIF blocks built byte by byte (little-endian), for pictures with known metadata.
struct ExifField {
    quint16 tag;
    quint16 type; // 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL
    quint32 count;
    QByteArray value; // count values, little-endian
};
inline QByteArray le16(quint32 v) {
    return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char((v >> 8) & 0xFF));
}
inline QByteArray le32(quint32 v) {
    return le16(v & 0xFFFF) + le16(v >> 16);
}
inline ExifField exif_ascii(quint16 tag, const char* text) {
    const QByteArray value = QByteArray(text) + QByteArray(1, '\0');
    return {tag, 2, quint32(value.size()), value};
}
inline ExifField exif_short(quint16 tag, quint16 v) {
    return {tag, 3, 1, le16(v)};
}
inline ExifField exif_rational(quint16 tag, quint32 num, quint32 den) {
    return {tag, 5, 1, le32(num) + le32(den)};
}
// "Exif\0\0" and a TIFF structure: `first` as IFD0 (tags ascending, below 0x8769) and, when `exif` is not
// empty, an EXIF directory linked from it.
inline QByteArray exif_block(QList<ExifField> first, const QList<ExifField>& exif = {}) {
    const auto ifd_size = [](const QList<ExifField>& fields) {
        int data = 0;
        for (const ExifField& f : fields)
            data += f.value.size() > 4 ? f.value.size() + (f.value.size() & 1) : 0;
        return 2 + 12 * fields.size() + 4 + data;
    };
    if (!exif.isEmpty())
        first.append({0x8769, 4, 1, le32(0)}); // placed below
    const int first_at = 8, exif_at = first_at + ifd_size(first);
    if (!exif.isEmpty())
        first.last().value = le32(quint32(exif_at));
    const auto write_ifd = [](const QList<ExifField>& fields, int at) {
        QByteArray entries = le16(quint32(fields.size())), data;
        int data_at = at + 2 + 12 * fields.size() + 4;
        for (const ExifField& f : fields) {
            entries += le16(f.tag) + le16(f.type) + le32(f.count);
            if (f.value.size() <= 4) {
                entries += f.value + QByteArray(4 - f.value.size(), '\0');
            } else {
                entries += le32(quint32(data_at + data.size()));
                data += f.value;
                if (f.value.size() & 1)
                    data += '\0';
            }
        }
        return entries + le32(0) + data;
    };
    QByteArray tiff = QByteArray("II*\0", 4) + le32(quint32(first_at)) + write_ifd(first, first_at);
    if (!exif.isEmpty())
        tiff += write_ifd(exif, exif_at);
    return QByteArray("Exif\0\0", 6) + tiff;
}
// `jpeg` with `block` as its APP1 segment.
inline QByteArray with_exif_segment(const QByteArray& jpeg, const QByteArray& block) {
    const int length = block.size() + 2;
    return jpeg.left(2) + QByteArray("\xFF\xE1", 2) + QByteArray(1, char(length >> 8)) +
           QByteArray(1, char(length & 0xFF)) + block + jpeg.mid(2);
}

} // namespace tavindo::test
