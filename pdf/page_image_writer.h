#pragma once
// Writing rendered pages as picture files: the one place the PDF core encodes pictures.
//
// PNG and JPEG pages are encoded straight from the renderer's samples with libvips (no copy through QImage):
// PNG with the "up" row filter (rendered pages repeat from row to row, so it compresses as well as adaptive
// filtering at a fraction of its time), JPEG with optimised Huffman tables, baseline, 4:2:0 chroma. WEBP,
// TIFF, BMP and GIF go through Qt's writers. Every picture records its resolution (PNG pHYs, JPEG JFIF
// density, …).

#include <QByteArray>
#include <QImage>
#include <QString>

namespace tavindo {

// Extension (with the dot) of a format key: JPG .jpg, PNG .png, WEBP .webp, BMP .bmp, TIFF .tiff, GIF .gif;
// any other key gives ".jpg".
QString page_image_extension(const QString& fmt);

// 8-bit samples of a rendered page: `components` 1 (grey) or 3 (RGB), rows `stride` bytes apart.
struct PagePixels {
    const unsigned char* samples = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    int components = 3;
};

// The file bytes of a page as `fmt` (a key as above, case-insensitive; an unknown key writes JPEG) at
// `quality` (PNG: deflate level round((100 − quality) / 11)) and `dpi`. Throws UserError.
QByteArray encode_page_image(const PagePixels& pixels, const QString& fmt, int quality, int dpi);

// Encodes and writes atomically to `path`. Throws UserError.
void write_page_image(const PagePixels& pixels, const QString& path, const QString& fmt, int quality, int dpi);

// JPEG bytes of `pixels` resampled with Lanczos to exactly `width` × `height` (no resampling when that is its
// own size): optimised Huffman tables, coded in the pixels' own components (grey stays one channel).
QByteArray encode_jpeg_resized(const PagePixels& pixels, int width, int height, int quality);

} // namespace tavindo
