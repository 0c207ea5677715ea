// glib (inside libvips) uses "signals" as a name, which Qt defines as a macro: include it first.
#include <vips/vips.h>

#include "common/vips_setup.h"

#include "pdf/page_image_writer.h"

#include "common/output_files.h"
#include "common/unicode.h"
#include "common/user_error.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

namespace tavindo {

namespace {

// One row of the format table: the case-insensitive key callers pass, the Qt writer name used by
// encode_with_qt, and the file extension with its dot.
struct FormatEntry {
    const char* key;
    const char* writer; // Qt image-writer format
    const char* extension;
};

// Order matters: format_entry falls back to the first entry, JPG, for any key it does not
// recognise.
const FormatEntry FORMATS[] = {
    {"JPG", "jpeg", ".jpg"}, {"PNG", "png", ".png"},    {"WEBP", "webp", ".webp"},
    {"BMP", "bmp", ".bmp"},  {"TIFF", "tiff", ".tiff"}, {"GIF", "gif", ".gif"},
};

// Trims and upper-cases before comparing, so " png" and "Png" both match PNG; a key that matches
// no row yields JPG.
const FormatEntry& format_entry(const QString& fmt) {
    const QString key = fmt.trimmed().toUpper();
    for (const FormatEntry& entry : FORMATS) {
        if (key == QLatin1String(entry.key))
            return entry;
    }
    return FORMATS[0];
}

// Deflate level of a PNG for a quality: round((100 − quality) / 11), 0..9.
int png_level(int quality) {
    // Quality is clamped to 1..100 first. Worked: 88 gives (100 − 88) / 11 ≈ 1.09, rounded to
    // level 1; 1 gives 99 / 11 = 9; 100 gives 0.
    return std::clamp(int(std::nearbyint((100 - std::clamp(quality, 1, 100)) / 11.0)), 0, 9);
}

// libvips is started once per process through call_once; a failed start is remembered, and every
// later call throws again without retrying.
void start_vips() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = start_vips_quietly(); });
    if (!ok)
        throw UserError(QStringLiteral("کتابخانه تصویر (libvips) آماده نشد."));
}

// Clears the libvips error buffer after reading it, so a later failure does not repeat old text;
// only the first line of the detail, direction-isolated, goes into the message, with `what` naming
// the format.
[[noreturn]] void vips_failed(const char* what) {
    const QString detail = QString::fromUtf8(vips_error_buffer()).trimmed();
    vips_error_clear();
    throw UserError(QStringLiteral("تصویر %1 ساخته نشد: %2")
                        .arg(QLatin1String(what), ltr_isolate(detail.section(QLatin1Char('\n'), 0, 0))));
}

// Resamples `image` (owned) with Lanczos to exactly width × height; returns the new image (owned).
VipsImage* resized(VipsImage* image, int width, int height) {
    // Takes ownership of `image`. It returns the input untouched when a target side is zero or
    // negative, or when the size already matches; otherwise it releases the input whether or not
    // resampling succeeds.
    const int w = vips_image_get_width(image), h = vips_image_get_height(image);
    if (width <= 0 || height <= 0 || (w == width && h == height))
        return image;
    VipsImage* out = nullptr;
    // The main scale is horizontal and vscale is vertical, so the aspect ratio may change.
    // Example: 1000×1400 to 500×700 gives 0.5 on both axes.
    const int failed = vips_resize(image, &out, double(width) / w, "vscale", double(height) / h, "kernel",
                                   VIPS_KERNEL_LANCZOS3, nullptr);
    g_object_unref(image);
    if (failed)
        vips_failed("JPEG");
    // Rounding inside the resampler can leave one pixel more or less: settle the exact size.
    if (vips_image_get_width(out) != width || vips_image_get_height(out) != height) {
        VipsImage* exact = nullptr;
        // Embedding at the origin with edge copying crops a surplus pixel or repeats the edge row
        // or column to fill a missing one.
        const int bad = vips_embed(out, &exact, 0, 0, width, height, "extend", VIPS_EXTEND_COPY, nullptr);
        g_object_unref(out);
        if (bad)
            vips_failed("JPEG");
        out = exact;
    }
    return out;
}

// PNG or JPEG through libvips, reading the samples in place; JPEG optionally resampled to width × height.
QByteArray encode_with_vips(const PagePixels& pixels, bool png, int quality, int dpi, int width = 0, int height = 0) {
    start_vips();
    // `row` is the packed byte count of one line, e.g. 800 RGB pixels give 2400. When the renderer
    // pads its rows, they are copied into `packed` so libvips sees one contiguous buffer.
    const size_t row = size_t(pixels.width) * size_t(pixels.components);
    QByteArray packed; // only when the rows are padded
    const void* data = pixels.samples;
    if (size_t(pixels.stride) != row) {
        packed.resize(int(row * size_t(pixels.height)));
        for (int y = 0; y < pixels.height; ++y)
            std::memcpy(packed.data() + row * size_t(y), pixels.samples + size_t(pixels.stride) * size_t(y), row);
        data = packed.constData();
    }
    // Wraps the samples as an image of `components` unsigned-byte bands; the length passed is the
    // packed size, not stride × height.
    VipsImage* image = vips_image_new_from_memory(data, row * size_t(pixels.height), pixels.width, pixels.height,
                                                  pixels.components, VIPS_FORMAT_UCHAR);
    if (!image) {
        vips_error_clear();
        throw UserError(QStringLiteral("برای تصویر صفحه حافظه کافی نیست."));
    }
    // One band is tagged black-and-white and three bands sRGB, so the savers keep grey pages
    // single-channel.
    image->Type = pixels.components == 1 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB;
    // Only JPEG is resampled; the PNG path ignores width and height.
    if (!png)
        image = resized(image, width, height);
    // libvips stores resolution in pixels per millimetre: 300 dpi gives 300 / 25.4 ≈ 11.81. A dpi
    // below 1 counts as 1.
    const double per_mm = std::max(1, dpi) / 25.4;
    VipsImage* tagged = nullptr;
    // The copy carries the resolution fields; the untagged image is released on both the failure
    // path and the success path.
    if (vips_copy(image, &tagged, "xres", per_mm, "yres", per_mm, nullptr)) {
        g_object_unref(image);
        vips_failed(png ? "PNG" : "JPEG");
    }
    g_object_unref(image);
    image = tagged;
    void* buffer = nullptr;
    size_t length = 0;
    int failed = 0;
    // PNG takes its deflate level from png_level with the fixed "up" filter. JPEG takes the
    // clamped quality with optimised coding and forced chroma subsampling. Both strip metadata.
    if (png)
        failed = vips_pngsave_buffer(image, &buffer, &length, "compression", png_level(quality), "filter",
                                     VIPS_FOREIGN_PNG_FILTER_UP, "strip", TRUE, nullptr);
    else
        failed = vips_jpegsave_buffer(image, &buffer, &length, "Q", std::clamp(quality, 1, 100), "optimize_coding",
                                      TRUE, "subsample_mode", VIPS_FOREIGN_SUBSAMPLE_ON, "strip", TRUE, nullptr);
    g_object_unref(image);
    if (failed)
        vips_failed(png ? "PNG" : "JPEG");
    // A QByteArray is sized by int, so a buffer beyond INT_MAX is refused; the glib buffer is
    // freed on both outcomes.
    if (length > size_t(std::numeric_limits<int>::max())) {
        g_free(buffer);
        throw UserError(QStringLiteral("تصویر صفحه بیش از حد بزرگ است."));
    }
    QByteArray bytes(static_cast<const char*>(buffer), int(length));
    g_free(buffer);
    return bytes;
}

QString writer_reason(const QImageWriter& writer);

// The Qt path serves WEBP, TIFF, BMP and GIF. Each row is copied by stride into a grey or RGB
// QImage, so the padding is dropped.
QByteArray encode_with_qt(const PagePixels& pixels, const FormatEntry& entry, int quality, int dpi) {
    QImage image(pixels.width, pixels.height,
                 pixels.components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (image.isNull())
        throw UserError(QStringLiteral("برای تصویر صفحه حافظه کافی نیست."));
    const size_t row = size_t(pixels.width) * size_t(pixels.components);
    for (int y = 0; y < pixels.height; ++y)
        std::memcpy(image.scanLine(y), pixels.samples + size_t(pixels.stride) * size_t(y), row);
    // Worked: 150 dpi / 0.0254 ≈ 5905.5, rounded to 5906 dots per metre. Unlike the libvips path,
    // dpi is not raised to at least 1 here.
    const int dots_per_metre = int(std::nearbyint(dpi / 0.0254));
    image.setDotsPerMeterX(dots_per_metre);
    image.setDotsPerMeterY(dots_per_metre);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, entry.writer);
    writer.setQuality(std::clamp(quality, 1, 100));
    if (!writer.write(image))
        throw UserError(QStringLiteral("تصویر %1 ساخته نشد: %2").arg(QLatin1String(entry.key), writer_reason(writer)));
    return bytes;
}

} // namespace

// An unknown key gives ".jpg", matching what encode_page_image writes for it.
QString page_image_extension(const QString& fmt) {
    return QString::fromLatin1(format_entry(fmt).extension);
}

namespace {

// Why an image writer into memory failed, in Persian.
QString writer_reason(const QImageWriter& writer) {
    // Only two writer errors get their own message; every other error maps to a generic write
    // failure.
    switch (writer.error()) {
    case QImageWriter::UnsupportedFormatError:
        return QStringLiteral("این قالب تصویر پشتیبانی نمی\u200cشود");
    case QImageWriter::InvalidImageError:
        return QStringLiteral("تصویر خالی یا نادرست است");
    default:
        return QStringLiteral("نوشتن تصویر ممکن نشد");
    }
}

} // namespace

QByteArray encode_jpeg_resized(const PagePixels& pixels, int width, int height, int quality) {
    // The resolution is fixed at 72 dpi, and the resample target comes from the caller.
    return encode_with_vips(pixels, false, quality, 72, width, height);
}

QByteArray encode_page_image(const PagePixels& pixels, const QString& fmt, int quality, int dpi) {
    const FormatEntry& entry = format_entry(fmt);
    // The test is on the matched entry, so an unknown fmt, already turned into JPG by
    // format_entry, also takes the libvips path.
    if (qstrcmp(entry.key, "PNG") == 0 || qstrcmp(entry.key, "JPG") == 0)
        return encode_with_vips(pixels, qstrcmp(entry.key, "PNG") == 0, quality, dpi);
    return encode_with_qt(pixels, entry, quality, dpi);
}

void write_page_image(const PagePixels& pixels, const QString& path, const QString& fmt, int quality, int dpi) {
    // Encoding finishes before write_file_atomic is called, so an encoding error throws before
    // anything is written to `path`.
    write_file_atomic(path, encode_page_image(pixels, fmt, quality, dpi));
}

} // namespace tavindo
