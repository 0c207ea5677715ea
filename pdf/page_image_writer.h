#pragma once
// Writing rendered pages as picture files: the one place the PDF core encodes pictures, so it can move to the
// image core's writer without touching the operations.

#include <QImage>
#include <QString>

namespace tavindo {

// Extension (with the dot) of a format key: JPG .jpg, PNG .png, WEBP .webp, BMP .bmp, TIFF .tiff, GIF .gif;
// any other key gives ".jpg".
QString page_image_extension(const QString& fmt);

// Encodes `image` as `fmt` (a key as above, case-insensitive; an unknown key writes JPEG) at `quality` and
// `dpi`, and writes it atomically to `path`. Throws UserError.
void write_page_image(const QImage& image, const QString& path, const QString& fmt, int quality, int dpi);

// JPEG bytes of `image` (optimised Huffman tables).
QByteArray encode_jpeg(const QImage& image, int quality);

} // namespace tavindo
