#pragma once
// The in-memory picture every image tool passes around: a shared, immutable libvips image behind a small
// handle, so that callers need not include the (slow to compile) vips headers. Copies are cheap and share
// pixels; every operation returns a new Image.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>

struct _VipsImage;

namespace tavindo {

// (r, g, b), each 0..255.
struct Rgb {
    int r = 255;
    int g = 255;
    int b = 255;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// Pixel modes that matter to the tools. A palette picture is opened as Rgb or Rgba (the library expands
// it; a transparent index becomes alpha).
enum class PixelMode { Grey, GreyAlpha, Rgb, Rgba, Cmyk, Other };

class Image {
public:
    Image() = default;
    // Takes over one reference of `image` (may be null).
    explicit Image(_VipsImage* image);

    bool is_null() const { return !ptr_; }
    int width() const;
    int height() const;
    int bands() const;
    PixelMode mode() const;
    // True for 8 bits per sample.
    bool is_8bit() const;
    // RGBA, grey with alpha, CMYK with alpha.
    bool has_alpha() const;
    // The vips image, still owned by this handle.
    _VipsImage* vips() const { return ptr_.get(); }

    // 8-bit interleaved samples (width × height × bands bytes, rows without padding); the picture must be
    // 8-bit (is_8bit()).
    QByteArray pixels() const;
    // A new 8-bit picture from interleaved samples: 1 = grey, 2 = grey + alpha, 3 = RGB, 4 = RGBA.
    static Image from_pixels(const QByteArray& pixels, int width, int height, int bands);
    static Image from_pixels(const unsigned char* pixels, int width, int height, int bands);

    // As a QImage in sRGB, 8 bits: Format_RGBA8888 (not premultiplied) when the picture has alpha, else
    // Format_RGB888. Any mode is converted (CMYK, 16-bit, grey).
    QImage to_qimage() const;
    // Any QImage: with an alpha channel → RGBA, else RGB (grey formats → RGB).
    static Image from_qimage(const QImage& image);

private:
    std::shared_ptr<_VipsImage> ptr_;
};

// Starts libvips once per process (thread-safe, idempotent): loaders of untrusted formats blocked, the
// operation cache switched off (every picture is used once; the cache would only hold memory and files).
// Every image function calls it; start-up may call it early.
void init_image_library();

} // namespace tavindo
