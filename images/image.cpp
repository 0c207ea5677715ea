// Everything that talks to libvips: the Image handle, opening, colour and depth conversion, resampling,
// blur, pasting and the encoders. (The vips8 headers are slow to compile: vips code stays in this file;
// the other image files build on the functions here.)
// vips (glib) first: Qt's `signals` keyword macro breaks glib headers included after it.
#include <vips/vips8>
#include "common/vips_setup.h"

#include "images/image.h"
#include "images/image_ops.h"
#include "images/tiff_exif.h"

#include "common/digits.h"
#include "common/picture_caps.h"
#include "common/output_files.h"
#include "common/system_errors.h"
#include "common/user_error.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cmath>
#include <cstring>
#include <mutex>

#include <libheif/heif.h>

using vips::VError;
using vips::VImage;
using vips::VOption;

namespace tavindo {

// ---------------------------------------------------------------------------------------------------------
// The handle

Image::Image(_VipsImage* image) {
    // A null pointer leaves an empty handle. The deleter drops exactly one GObject reference when
    // the last copy goes, so the constructor takes over one reference, and wrap adds one before
    // calling it.
    if (image)
        ptr_ = std::shared_ptr<_VipsImage>(image, [](_VipsImage* p) { g_object_unref(p); });
}

// An empty handle reports zero width, height and bands instead of failing.
int Image::width() const {
    return ptr_ ? vips_image_get_width(ptr_.get()) : 0;
}
int Image::height() const {
    return ptr_ ? vips_image_get_height(ptr_.get()) : 0;
}
int Image::bands() const {
    return ptr_ ? vips_image_get_bands(ptr_.get()) : 0;
}
bool Image::is_8bit() const {
    return ptr_ && vips_image_get_format(ptr_.get()) == VIPS_FORMAT_UCHAR;
}

// CMYK is tested before the band count, so a 4-band CMYK picture is Cmyk, not Rgba. A 5-band CMYK
// picture is Cmyk as well, and has_alpha treats its fifth band as alpha.
PixelMode Image::mode() const {
    if (!ptr_)
        return PixelMode::Other;
    const int b = bands();
    const VipsInterpretation in = vips_image_guess_interpretation(ptr_.get());
    if (in == VIPS_INTERPRETATION_CMYK && b >= 4)
        return PixelMode::Cmyk;
    if (b == 1)
        return PixelMode::Grey;
    if (b == 2)
        return PixelMode::GreyAlpha;
    if (b == 3)
        return PixelMode::Rgb;
    if (b == 4)
        return PixelMode::Rgba;
    return PixelMode::Other;
}

bool Image::has_alpha() const {
    const PixelMode m = mode();
    return m == PixelMode::GreyAlpha || m == PixelMode::Rgba || (m == PixelMode::Cmyk && bands() == 5);
}

namespace {

// NOSTEAL makes the VImage take its own reference, leaving the handle's reference untouched.
VImage vi(const Image& image) {
    if (image.is_null())
        throw UserError(QStringLiteral("تصویر خالی است"));
    return VImage(image.vips(), vips::NOSTEAL);
}

// The VImage owns its reference to the image. An extra one is taken for the Image, and its deleter
// releases it.
Image wrap(const VImage& v) {
    VipsImage* p = v.get_image();
    g_object_ref(p);
    return Image(p);
}

// The reason shown for a libvips failure, in Persian. libvips keeps one English error buffer for the whole
// process, so with pictures worked on side by side it may also hold another picture's message: only its first
// line is read, to choose among a few reasons, and the buffer is cleared.
QString vips_message(const VError& e) {
    // Only the first line is lower-cased and searched for English phrases. Anything unrecognised
    // gives the general damaged-data reason.
    const QString first = QString::fromUtf8(e.what()).trimmed().section(QLatin1Char('\n'), 0, 0).toLower();
    // The process-wide buffer is cleared so this message does not show up in a later failure.
    vips_error_clear();
    const auto has = [&](const char* part) { return first.contains(QLatin1String(part)); };
    if (has("known format") || has("known file format") || has("not a known"))
        return QStringLiteral("قالب این فایل شناخته نشد");
    if (has("premature end") || has("truncated") || has("out of data") || has("unexpected end") || has("short read"))
        return QStringLiteral("فایل ناقص است (بخشی از آن بریده شده)");
    if (has("too large") || has("too big") || has("too wide") || has("too high"))
        return QStringLiteral("تصویر برای این قالب بیش از حد بزرگ است");
    if (has("out of memory") || has("memory allocation"))
        return QStringLiteral("حافظه کافی نیست");
    return QStringLiteral(
        "داده‌های تصویر خراب است یا این کار روی آن ممکن نیست");
}

// [[noreturn]] lets the functions below end in a catch that calls fail without a return statement
// after it.
[[noreturn]] void fail(const QString& what, const VError& e) {
    throw UserError(QStringLiteral("%1: %2").arg(what, vips_message(e)));
}

bool has_alpha_v(const VImage& v) {
    const int b = v.bands();
    // This mirrors Image::has_alpha on the VImage side: 2 or 4 bands, or 5 bands when tagged CMYK.
    return b == 2 || b == 4 || (b == 5 && v.interpretation() == VIPS_INTERPRETATION_CMYK);
}

bool profile_is_srgb(const VImage& v) {
    // A picture without an embedded profile is treated as already sRGB.
    if (!v.get_typeof(VIPS_META_ICC_NAME))
        return true;
    size_t len = 0;
    const void* data = v.get_blob(VIPS_META_ICC_NAME, &len);
    // fromRawData wraps the blob without copying, and v keeps the blob alive during the search.
    // Both the ASCII and the UTF-16 big-endian spellings are matched.
    const QByteArray profile = QByteArray::fromRawData(static_cast<const char*>(data), int(len));
    // sRGB profiles name themselves in their description ("sRGB IEC61966-2.1", "sRGB built-in", ...).
    return profile.contains("sRGB") || profile.contains(QByteArray("s\0R\0G\0B", 7));
}

// copy() comes first so that removing the profile field does not change the metadata of the input
// picture.
VImage without_profile(const VImage& v) {
    VImage out = v.copy();
    out.remove(VIPS_META_ICC_NAME);
    return out;
}

// sRGB, 8 bits per sample, alpha kept.
VImage srgb8(VImage in) {
    // vips_image_guess_interpretation judges from bands and format as well as the tag, so a
    // wrongly tagged CMYK picture is still caught.
    const VipsInterpretation interp = vips_image_guess_interpretation(in.get_image());
    const bool is_uchar = in.format() == VIPS_FORMAT_UCHAR;
    // CMYK goes through a colour transform to sRGB using the embedded profile, or libvips'
    // built-in "cmyk" profile when there is none. The old profile is then removed because the
    // pixels are now sRGB.
    if (interp == VIPS_INTERPRETATION_CMYK && in.bands() >= 4) {
        VOption* opt = VImage::option()->set("embedded", true)->set("intent", VIPS_INTENT_PERCEPTUAL);
        if (!in.get_typeof(VIPS_META_ICC_NAME))
            opt->set("input_profile", "cmyk");
        in = without_profile(in.icc_transform("srgb", opt));
    } else if (is_uchar && (in.bands() == 3 || in.bands() == 4)) {
        // 8-bit RGB and RGBA are only retagged. Their pixels are returned untouched, with no cast.
        if (in.interpretation() != VIPS_INTERPRETATION_sRGB)
            in = in.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        return in;
    } else if (is_uchar && (in.bands() == 1 || in.bands() == 2)) {
        // 8-bit grey becomes RGB by repeating band 0 three times, and a grey alpha band is kept as
        // the fourth band.
        std::vector<VImage> parts = {in[0], in[0], in[0]};
        if (in.bands() == 2)
            parts.push_back(in[1]);
        return VImage::bandjoin(parts).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    } else {
        // An untagged multiband picture gets a guessed space: two bands or fewer mean grey,
        // otherwise sRGB. This gives colourspace a source space to convert from.
        if (in.interpretation() == VIPS_INTERPRETATION_MULTIBAND) {
            const VipsInterpretation guess = in.bands() <= 2 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB;
            in = in.copy(VImage::option()->set("interpretation", guess));
        }
        in = in.colourspace(VIPS_INTERPRETATION_sRGB);
    }
    // Whichever branch ran, the result ends 8-bit and tagged sRGB.
    if (in.format() != VIPS_FORMAT_UCHAR)
        in = in.cast(VIPS_FORMAT_UCHAR);
    if (in.interpretation() != VIPS_INTERPRETATION_sRGB)
        in = in.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    return in;
}

VImage flatten_v(const VImage& in, Rgb bg) {
    // Picture that is already 8-bit sRGB with three bands comes back as the same VImage.
    // flatten_to_rgb relies on this to return the original handle.
    if (in.format() == VIPS_FORMAT_UCHAR && in.bands() == 3 && in.interpretation() == VIPS_INTERPRETATION_sRGB)
        return in;
    VImage rgb = srgb8(in);
    // Alpha is composited over bg. The flatten output is cast back to 8 bits and retagged sRGB.
    if (rgb.bands() == 4)
        rgb = rgb.flatten(
                     VImage::option()->set("background", std::vector<double>{double(bg.r), double(bg.g), double(bg.b)}))
                  .cast(VIPS_FORMAT_UCHAR)
                  .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    return rgb;
}

// CMYK and 16-bit pictures become sRGB 8-bit; 8-bit grey, RGB and their alpha stay as they are.
VImage display8(const VImage& in) {
    const VipsInterpretation interp = vips_image_guess_interpretation(in.get_image());
    // 8-bit pictures of up to four bands, other than CMYK, pass unchanged, so a grey PNG source is
    // written as a grey PNG.
    if (in.format() == VIPS_FORMAT_UCHAR && interp != VIPS_INTERPRETATION_CMYK && in.bands() <= 4)
        return in;
    return srgb8(in);
}

QString file_label(const QString& path) {
    return QFileInfo(path).fileName();
}

} // namespace

// The whole picture is computed here. The byte count is width × height × bands, with no padding
// between rows.
QByteArray Image::pixels() const {
    VImage v = vi(*this);
    if (v.format() != VIPS_FORMAT_UCHAR)
        throw UserError(QStringLiteral("تصویر ۸ بیتی نیست"));
    try {
        size_t len = 0;
        void* mem = v.write_to_memory(&len);
        // The vips buffer is copied into the QByteArray and then freed with g_free, which matches
        // its glib allocation.
        QByteArray out(static_cast<const char*>(mem), int(len));
        g_free(mem);
        return out;
    } catch (const VError& e) {
        fail(QStringLiteral("خواندن پیکسل‌ها ممکن نشد"), e);
    }
}

Image Image::from_pixels(const unsigned char* pixels, int width, int height, int bands) {
    init_image_library();
    // One or two bands are tagged grey (B_W); three or four are tagged sRGB.
    const VipsInterpretation interp = bands <= 2 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB;
    // The memory_copy variant copies the pixels, so the caller's buffer can be released once this
    // returns.
    VipsImage* raw = vips_image_new_from_memory_copy(pixels, size_t(width) * height * bands, width, height, bands,
                                                     VIPS_FORMAT_UCHAR);
    if (!raw) {
        vips_error_clear();
        throw UserError(QStringLiteral("ساخت تصویر ممکن نشد"));
    }
    // STEAL hands the reference from vips_image_new_from_memory_copy to the VImage, so it is
    // released along with it.
    VImage v(raw, vips::STEAL);
    return wrap(v.copy(VImage::option()->set("interpretation", interp)));
}

Image Image::from_pixels(const QByteArray& pixels, int width, int height, int bands) {
    // The buffer must hold width × height × bands bytes with no row padding, and a shorter one is
    // refused before any read.
    if (qint64(pixels.size()) < qint64(width) * height * bands)
        throw UserError(QStringLiteral("داده تصویر کوتاه است"));
    return from_pixels(reinterpret_cast<const unsigned char*>(pixels.constData()), width, height, bands);
}

// srgb8 runs first, so the result is only ever RGB888 or RGBA8888, and grey pictures come out
// expanded to RGB.
QImage Image::to_qimage() const {
    try {
        VImage v = srgb8(vi(*this));
        const int w = v.width(), h = v.height(), b = v.bands();
        size_t len = 0;
        void* mem = v.write_to_memory(&len);
        QImage out(w, h, b == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        const auto* src = static_cast<const unsigned char*>(mem);
        // Rows are copied one by one because QImage aligns each row to 4 bytes. A 5-pixel RGB888
        // row is 15 bytes in the vips buffer but 16 in the QImage.
        for (int y = 0; y < h; ++y)
            std::memcpy(out.scanLine(y), src + size_t(y) * w * b, size_t(w) * b);
        g_free(mem);
        return out;
    } catch (const VError& e) {
        fail(QStringLiteral("تبدیل تصویر ممکن نشد"), e);
    }
}

// Only a QImage with an alpha channel becomes a 4-band picture; every other format ends up as
// 3-band RGB.
Image Image::from_qimage(const QImage& image) {
    const bool alpha = image.hasAlphaChannel();
    const QImage src = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int w = src.width(), h = src.height(), b = alpha ? 4 : 3;
    QByteArray buf(w * h * b, Qt::Uninitialized);
    for (int y = 0; y < h; ++y)
        std::memcpy(buf.data() + size_t(y) * w * b, src.constScanLine(y), size_t(w) * b);
    return from_pixels(buf, w, h, b);
}


// call_once makes concurrent first callers run the setup exactly once. Untrusted loaders are
// blocked, and the operation cache sizes are set to zero so finished operations and open files are
// not kept.
void init_image_library() {
    static std::once_flag once;
    std::call_once(once, [] {
        start_vips_quietly();
        vips_block_untrusted_set(TRUE);
        vips_cache_set_max(0);
        vips_cache_set_max_mem(0);
        vips_cache_set_max_files(0);
    });
}

// ---------------------------------------------------------------------------------------------------------
// Formats

void register_extra_image_formats() {
    init_image_library();
    bool heif_loader = false;
    try {
        // The HEIF loader is looked up by its operation name and is missing when libvips was built
        // without it.
        heif_loader = vips_type_find("VipsOperation", "heifload_buffer") != 0;
    } catch (...) {
        heif_loader = false;
    }
    // Each format needs both the loader and a libheif decoder for its compression. The flags are
    // set before the file filter is rebuilt, so the filter reflects them, and check_extension
    // reads them later.
    IMAGE_EXTRA_FORMATS.heif = heif_loader && heif_have_decoder_for_format(heif_compression_HEVC);
    IMAGE_EXTRA_FORMATS.avif = heif_loader && heif_have_decoder_for_format(heif_compression_AV1);
    IMAGE_FILE_FILTER = image_file_filter();
}

// ---------------------------------------------------------------------------------------------------------
// Opening

namespace {

// libvips has no BMP loader of its own (only through ImageMagick, which stays blocked): Qt reads BMP.
Image open_bmp(const QByteArray& bytes, const QString& name, const QString& what) {
    // The reader works on an in-memory copy of the bytes, not on the file path.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    // The size comes from the header before any pixels are decoded, so an oversized BMP is refused
    // without allocating it.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > MAX_IMAGE_PIXELS)
        throw UserError(
            QStringLiteral(
                "تصویر «%1» با %2 پیکسل بزرگ‌تر از حد ۲۰۰ مگاپیکسل است و "
                "باز "
                "نمی‌شود")
                .arg(file_label(name),
                     persianize_digits(QStringLiteral("%1×%2").arg(size.width()).arg(size.height()))));
    const QImage image = reader.read();
    if (image.isNull())
        throw UserError(what + QStringLiteral(": ") +
                        (reader.error() == QImageReader::UnsupportedFormatError
                             ? QStringLiteral("قالب تصویر شناخته نشد")
                             : QStringLiteral("داده\u200cهای تصویر خراب یا ناقص است")));
    // from_qimage produces an 8-bit picture with 3 or 4 bands, tagged sRGB.
    return Image::from_qimage(image);
}

} // namespace

namespace {

// clang-format off
const char* const HEIC_MISSING = "باز کردن عکس‌های HEIC (قالب پیش‌فرض عکس‌های آیفون) به افزونه‌ای نیاز دارد.\n"
                                 "برای نصب آن این فرمان را اجرا کنید: sudo apt install libheif1 libde265-0";
const char* const AVIF_MISSING = "باز کردن عکس‌های AVIF به افزونه‌ای نیاز دارد.\n"
                                 "برای نصب آن این فرمان را اجرا کنید: sudo apt install libheif1 libdav1d6";
const char* const TOO_BIG = "تصویر «%1» با %2×%3 پیکسل بزرگ‌تر از حد ۲۰۰ مگاپیکسل است و باز نمی‌شود";
// clang-format on

void check_extension(const QString& name) {
    // Only the extension is checked. A HEIC file under another extension still reaches the
    // content-based loader and its error.
    const QString ext = QFileInfo(name).suffix().toLower();
    if ((ext == QLatin1String("heic") || ext == QLatin1String("heif")) && !IMAGE_EXTRA_FORMATS.heif)
        throw UserError(HEIC_MISSING);
    if (ext == QLatin1String("avif") && !IMAGE_EXTRA_FORMATS.avif)
        throw UserError(AVIF_MISSING);
}

// Only the header is read at this point. Random access lets the picture be read more than once
// later, by autorot and the colour transform. Truncated files become errors instead of partly grey
// pictures.
VImage load_header(const QByteArray& bytes, VOption* options) {
    // The loader is chosen by content, so a mislabelled file opens by what it really is.
    return VImage::new_from_buffer(bytes.constData(), size_t(bytes.size()), "",
                                   options->set("access", VIPS_ACCESS_RANDOM)->set("fail_on", VIPS_FAIL_ON_TRUNCATED));
}

int upright_orientation_swaps(const VImage& v) {
    // Without an orientation field the picture counts as upright (1).
    int orientation = 1;
    if (v.get_typeof(VIPS_META_ORIENTATION))
        orientation = v.get_int(VIPS_META_ORIENTATION);
    // EXIF orientations 5 to 8 include a quarter turn, so width and height swap once the picture
    // is turned upright.
    return orientation >= 5 && orientation <= 8;
}

// Decodes (JPEG at 1/shrink scale when shrink > 1), turns upright, converts wide-gamut RGB to sRGB and
// copies into memory.
Image decode(const QByteArray& bytes, const QString& name, int shrink) {
    const QString what = QStringLiteral("تصویر «%1» خوانده نشد").arg(file_label(name));
    if (bytes.isEmpty())
        throw UserError(what + QStringLiteral(": فایل خالی است"));
    // The "BM" signature sends BMP files to Qt before libvips sees them.
    if (bytes.startsWith("BM"))
        return open_bmp(bytes, name, what);
    try {
        VImage v = load_header(bytes, VImage::option());
        // The pixel limit is checked from the header alone, before any decoding.
        if (qint64(v.width()) * v.height() > MAX_IMAGE_PIXELS)
            throw UserError(QString::fromUtf8(TOO_BIG).arg(file_label(name),
                                                           persianize_digits(QString::number(v.width())),
                                                           persianize_digits(QString::number(v.height()))));
        // Bytes as well as pixels: a deep picture (16 bits in four channels is 8 bytes a pixel) is kept at 8
        // bits when it would take more than the limit at its own depth, converted while it is read.
        const QString problem = picture_size_problem(v.width(), v.height(), v.bands(), 1);
        // The first check assumes 1 byte per sample, so a picture that is too big even at 8 bits
        // is refused. The second uses the real sample size to decide whether to reduce depth.
        if (!problem.isEmpty())
            throw UserError(QStringLiteral("«%1»: %2").arg(file_label(name), problem));
        const bool reduce_depth =
            !picture_size_problem(v.width(), v.height(), v.bands(), int(vips_format_sizeof(v.format()))).isEmpty();
        if (reduce_depth) {
            // The picture is reopened for sequential reading and cast with shift, so deeper
            // samples are scaled down rather than clipped: a 16-bit 0xABCD becomes 0xAB.
            v = VImage::new_from_buffer(
                    bytes.constData(), size_t(bytes.size()), "",
                    VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail_on", VIPS_FAIL_ON_TRUNCATED))
                    .cast(VIPS_FORMAT_UCHAR, VImage::option()->set("shift", true));
            // The cast leaves the old tag, such as RGB16, in place, so the space is set again from
            // the band count.
            v = v.copy(VImage::option()->set("interpretation", v.bands() >= 3 ? VIPS_INTERPRETATION_sRGB
                                                                                : VIPS_INTERPRETATION_B_W));
        } else if (shrink > 1) {
            // The JPEG shrink is used only when depth was not reduced, since both options reopen
            // the bytes.
            v = load_header(bytes, VImage::option()->set("shrink", shrink));
        }
        // autorot turns the pixels and removes the orientation field, so later steps see an
        // upright picture.
        v = v.autorot();
        const VipsInterpretation interp = vips_image_guess_interpretation(v.get_image());
        // Only 3- and 4-band pictures with a non-sRGB profile are converted here. CMYK is left for
        // srgb8.
        if (v.get_typeof(VIPS_META_ICC_NAME) && !profile_is_srgb(v) && interp != VIPS_INTERPRETATION_CMYK &&
            (v.bands() == 3 || v.bands() == 4)) {
            // Wide-gamut phone photos (Display P3) to sRGB, so colours stay right in every writer.
            v = without_profile(v.icc_transform(
                "srgb", VImage::option()->set("embedded", true)->set("intent", VIPS_INTENT_PERCEPTUAL)));
        }
        // copy_memory decodes the whole picture now, so truncation and format errors surface
        // inside this try instead of in a later lazy step.
        return wrap(v.copy_memory());
    } catch (const VError& e) {
        fail(what, e);
    }
}

QByteArray read_picture_file(const QString& path) {
    // Only a regular file: reading a named pipe or a device would wait for ever (and hold up a batch).
    const QFileInfo info(path);
    // A path that does not exist passes this check and fails at open with the system's reason.
    if (info.exists() && !info.isFile())
        throw UserError(QStringLiteral("«%1» یک فایل معمولی نیست و به‌عنوان تصویر خوانده "
                                       "نمی‌شود")
                            .arg(file_label(path)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(
            QStringLiteral("تصویر «%1» باز نشد: %2").arg(file_label(path), system_reason_text(file.errorString())));
    // Files larger than 2000 MiB are refused before any byte is read.
    if (file.size() > qint64(2000) * 1024 * 1024)
        throw UserError(QStringLiteral("فایل «%1» برای یک تصویر بیش از حد بزرگ است").arg(file_label(path)));
    const QByteArray bytes = file.readAll();
    file.close();
    return bytes;
}

} // namespace

Image open_image_from_bytes(const QByteArray& bytes, const QString& name) {
    init_image_library();
    // The extension is checked before the bytes are decoded, so a missing HEIC or AVIF decoder
    // gives the install hint, not a format error.
    check_extension(name);
    return decode(bytes, name, 1);
}

Image open_image(const QString& path) {
    init_image_library();
    check_extension(path);
    return decode(read_picture_file(path), path, 1);
}

QPair<int, int> upright_size(const QString& path) {
    init_image_library();
    check_extension(path);
    const QByteArray bytes = read_picture_file(path);
    // BMP has no header-only path here, so it is decoded fully just for its size. No orientation
    // applies to it.
    if (bytes.startsWith("BM")) {
        const Image image = decode(bytes, path, 1);
        return {image.width(), image.height()};
    }
    // Only the header is parsed, and the swap accounts for orientation without decoding the
    // pixels.
    try {
        const VImage v = load_header(bytes, VImage::option());
        return upright_orientation_swaps(v) ? QPair<int, int>{v.height(), v.width()}
                                            : QPair<int, int>{v.width(), v.height()};
    } catch (const VError& e) {
        fail(QStringLiteral("تصویر «%1» خوانده نشد").arg(file_label(path)), e);
    }
}

Image open_image_for_size(const QString& path, int width, int height) {
    init_image_library();
    check_extension(path);
    const QByteArray bytes = read_picture_file(path);
    int shrink = 1;
    // The JPEG start marker is checked, and a shrink is tried only for JPEG with a positive target
    // on both sides.
    if (bytes.startsWith("\xFF\xD8") && width > 0 && height > 0) {
        try {
            const VImage v = load_header(bytes, VImage::option());
            const bool swap = upright_orientation_swaps(v);
            const double W = swap ? v.height() : v.width(), H = swap ? v.width() : v.height();
            // room is how many times larger the upright picture is than the target on its tighter
            // axis. The biggest of 8, 4 and 2 with room ≥ 2×s is chosen. For 6000×4000 to
            // 1000×1000, room is 4, so the shrink is 2: 3000×2000, still twice the target.
            const double room = std::min(W / width, H / height);
            for (int s : {8, 4, 2})
                if (room >= 2.0 * s) {
                    shrink = s;
                    break;
                }
        } catch (const VError&) {
            // A header failure only leaves the shrink at 1. decode opens the bytes again and
            // reports the error there.
            vips_error_clear(); // decode() reports it
        }
    }
    return decode(bytes, path, shrink);
}

// ---------------------------------------------------------------------------------------------------------
// Building blocks

Image to_srgb8(const Image& image) {
    try {
        return wrap(srgb8(vi(image)));
    } catch (const VError& e) {
        fail(QStringLiteral("تبدیل رنگ تصویر ممکن نشد"), e);
    }
}

Image flatten_to_rgb(const Image& image, Rgb bg) {
    try {
        VImage in = vi(image);
        VImage out = flatten_v(in, bg);
        // When flatten_v returned its input, the same handle comes back instead of a new
        // reference.
        return out.get_image() == in.get_image() ? image : wrap(out);
    } catch (const VError& e) {
        fail(QStringLiteral("تبدیل تصویر به RGB ممکن نشد"), e);
    }
}

Image drop_alpha(const Image& image) {
    try {
        VImage v = srgb8(vi(image));
        // The first three bands are extracted, so alpha is dropped without compositing.
        return v.bands() == 4 ? wrap(v.extract_band(0, VImage::option()->set("n", 3))) : wrap(v);
    } catch (const VError& e) {
        fail(QStringLiteral("تبدیل تصویر ممکن نشد"), e);
    }
}

Image with_alpha(const Image& image) {
    try {
        VImage v = srgb8(vi(image));
        // A fully opaque alpha of 255 is added to 3-band pictures.
        return v.bands() == 3 ? wrap(v.bandjoin_const({255})) : wrap(v);
    } catch (const VError& e) {
        fail(QStringLiteral("تبدیل تصویر ممکن نشد"), e);
    }
}

Image solid_image(int width, int height, Rgb color, int alpha) {
    init_image_library();
    try {
        std::vector<double> px{double(color.r), double(color.g), double(color.b)};
        // A negative alpha means three bands with no alpha band.
        if (alpha >= 0)
            px.push_back(alpha);
        // The picture is at least 1×1, made as a constant image of the given pixel value.
        VImage v = VImage::black(std::max(1, width), std::max(1, height)).new_from_image(px);
        return wrap(v.cast(VIPS_FORMAT_UCHAR).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)));
    } catch (const VError& e) {
        fail(QStringLiteral("ساخت تصویر ممکن نشد"), e);
    }
}

Image crop_image(const Image& image, int left, int top, int right, int bottom) {
    // The four values are edges, with right and bottom exclusive, clamped into the picture. (-10,
    // 0, 50, 40) on a 100×100 picture becomes the region 0–50 by 0–40.
    const int W = image.width(), H = image.height();
    left = std::clamp(left, 0, W);
    right = std::clamp(right, 0, W);
    top = std::clamp(top, 0, H);
    bottom = std::clamp(bottom, 0, H);
    if (right - left < 1 || bottom - top < 1)
        throw UserError(QStringLiteral("کادر برش بیرون از تصویر یا خالی است"));
    // Cropping to the whole picture returns the same handle without copying.
    if (left == 0 && top == 0 && right == W && bottom == H)
        return image;
    try {
        // The region is computed into memory now, so the crop does not depend on the lazy source.
        return wrap(vi(image).extract_area(left, top, right - left, bottom - top).copy_memory());
    } catch (const VError& e) {
        fail(QStringLiteral("برش تصویر ممکن نشد"), e);
    }
}

namespace {

// Resamples to width×height with pixel centres kept in place: output pixel x samples the source at
// (x + 0.5) / scale − 0.5 on both axes. libvips' own resize keeps that rule when reducing but shifts an
// enlargement by up to half a pixel, so an enlarged axis goes through an affine transform with the matching
// output displacement instead.
VImage resample_centred(const VImage& in, int width, int height, VipsKernel kernel, bool premultiplied = false) {
    // The two axes scale independently. For 400×300 to 200×600, hs is 0.5 and vs is 2: resize
    // reduces only horizontally, and the affine then enlarges the vertical axis by 2.
    const double hs = double(width) / in.width(), vs = double(height) / in.height();
    VImage v = in;
    if (hs < 1.0 || vs < 1.0)
        v = v.resize(std::min(hs, 1.0), VImage::option()->set("vscale", std::min(vs, 1.0))->set("kernel", kernel));
    if (hs > 1.0 || vs > 1.0) {
        // The affine maps output X to input (X − odx)/a. With odx = (a − 1)/2 that is (X + 0.5)/a
        // − 0.5; at a = 2, output 0 samples input −0.25.
        const double ah = double(width) / v.width(), av = double(height) / v.height();
        vips::VInterpolate interpolate =
            vips::VInterpolate::new_from_name(kernel == VIPS_KERNEL_LINEAR ? "bilinear" : "bicubic");
        // oarea fixes the output at exactly width×height from the origin. EXTEND_COPY repeats edge
        // pixels for samples that fall outside the picture.
        v = v.affine({ah, 0.0, 0.0, av}, VImage::option()
                                             ->set("interpolate", interpolate)
                                             ->set("odx", (ah - 1.0) / 2)
                                             ->set("ody", (av - 1.0) / 2)
                                             ->set("oarea", std::vector<int>{0, 0, width, height})
                                             ->set("extend", VIPS_EXTEND_COPY)
                                             ->set("premultiplied", premultiplied));
    }
    return v;
}

} // namespace

Image resize_exact(const Image& image, int width, int height, bool lanczos) {
    width = std::max(1, width);
    height = std::max(1, height);
    // Same size returns the same handle with no resampling.
    if (width == image.width() && height == image.height())
        return image;
    try {
        VImage in = vi(image);
        const VipsBandFormat format = in.format();
        const bool alpha = has_alpha_v(in);
        // Resampling runs on premultiplied values so the colour of fully transparent pixels does
        // not bleed into visible edges. The result is unpremultiplied afterwards.
        if (alpha)
            in = in.premultiply();
        VImage out = resample_centred(in, width, height, lanczos ? VIPS_KERNEL_LANCZOS3 : VIPS_KERNEL_CUBIC, alpha);
        if (alpha)
            out = out.unpremultiply();
        // Resampling can change the band format, so values are rounded and cast back to the
        // input's format.
        if (out.format() != format)
            out = out.rint().cast(format);
        // Rounding inside resize can leave a side one pixel off. embed forces the exact size,
        // filling by copying edge pixels.
        if (out.width() != width || out.height() != height)
            out = out.embed(0, 0, width, height, VImage::option()->set("extend", VIPS_EXTEND_COPY));
        // An enlargement stays lazy: a zoomed foreground is only computed where the frame shows it.
        const bool enlarging = qint64(width) * height > qint64(image.width()) * image.height();
        return wrap(enlarging ? out : out.copy_memory());
    } catch (const VError& e) {
        fail(QStringLiteral("تغییر اندازه تصویر ممکن نشد"), e);
    }
}

// Bilinear, without premultiplying, and left lazy like an enlargement in resize_exact.
Image enlarge_smooth(const Image& image, int width, int height) {
    try {
        VImage in = vi(image);
        VImage out = resample_centred(in, width, height, VIPS_KERNEL_LINEAR);
        if (out.format() != in.format())
            out = out.rint().cast(in.format());
        if (out.width() != width || out.height() != height)
            out = out.embed(0, 0, width, height, VImage::option()->set("extend", VIPS_EXTEND_COPY));
        return wrap(out); // evaluated together with whatever consumes it
    } catch (const VError& e) {
        fail(QStringLiteral("تغییر اندازه تصویر ممکن نشد"), e);
    }
}

Image gaussian_blur(const Image& image, double sigma) {
    // !(sigma > 0) also returns the picture unchanged for a NaN sigma.
    if (!(sigma > 0))
        return image;
    try {
        VImage in = vi(image);
        // The blur may produce another format, so it is cast back to the input's format and
        // computed into memory.
        return wrap(in.gaussblur(sigma).cast(in.format()).copy_memory());
    } catch (const VError& e) {
        fail(QStringLiteral("محو کردن تصویر ممکن نشد"), e);
    }
}

Image _paste_foreground(const Image& frame_image, const Image& fg_image, QPair<int, int> point) {
    try {
        // Both pictures become 8-bit sRGB with four bands, so the frame and the inserted part have
        // matching bands.
        VImage frame = srgb8(vi(frame_image));
        if (frame.bands() == 3)
            frame = frame.bandjoin_const({255});
        VImage fg = srgb8(vi(fg_image));
        const bool fg_alpha = fg.bands() == 4;
        if (!fg_alpha)
            fg = fg.bandjoin_const({255});
        // The visible part of the foreground.
        const int x0 = std::max(0, point.first), y0 = std::max(0, point.second);
        const int x1 = std::min(frame.width(), point.first + fg.width());
        const int y1 = std::min(frame.height(), point.second + fg.height());
        // A foreground wholly outside leaves the frame unchanged, though now with an alpha band.
        if (x1 <= x0 || y1 <= y0)
            return wrap(frame);
        VImage part = fg.extract_area(x0 - point.first, y0 - point.second, x1 - x0, y1 - y0);
        if (fg_alpha) {
            // Every channel, alpha included: frame + (fg − frame) × a / 255.
            VImage under = frame.extract_area(x0, y0, x1 - x0, y1 - y0).cast(VIPS_FORMAT_FLOAT);
            VImage a = part[3].cast(VIPS_FORMAT_FLOAT) / 255.0;
            // The alpha band blends too. Frame alpha 255 under foreground alpha 128 gives 255 +
            // (128 − 255)×128/255 ≈ 191. An opaque foreground is inserted as it is.
            VImage blended = under + (part.cast(VIPS_FORMAT_FLOAT) - under) * a;
            part = blended.rint().cast(VIPS_FORMAT_UCHAR);
        }
        // Left lazy: the frame is usually read once (flattened and encoded), so vips runs the enlargement,
        // the paste and the encoder in one threaded pass.
        return wrap(frame.insert(part, x0, y0).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)));
    } catch (const VError& e) {
        fail(QStringLiteral("جای‌گذاری تصویر ممکن نشد"), e);
    }
}

Image composite_over(const Image& base_image, const Image& layer_image) {
    try {
        VImage base = srgb8(vi(base_image));
        if (base.bands() == 3)
            base = base.bandjoin_const({255});
        VImage layer = srgb8(vi(layer_image));
        if (layer.bands() == 3)
            layer = layer.bandjoin_const({255});
        // Both sides have alpha, so the result always has four bands. The OVER blend produces
        // floats, which are rounded back to 8 bits.
        VImage out = base.composite2(layer, VIPS_BLEND_MODE_OVER).rint().cast(VIPS_FORMAT_UCHAR);
        return wrap(out.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)).copy_memory());
    } catch (const VError& e) {
        fail(QStringLiteral("ترکیب لایه‌ها ممکن نشد"), e);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Writing

namespace {

// libvips allocates the encoded buffer with glib. It is copied into the QByteArray and then freed.
QByteArray save_to_buffer(const VImage& v, const char* suffix, VOption* options) {
    void* buf = nullptr;
    size_t len = 0;
    v.write_to_buffer(suffix, &buf, &len, options);
    QByteArray out(static_cast<const char*>(buf), int(len));
    g_free(buf);
    return out;
}

// The source's EXIF fields (raw block and parsed tags), without its orientation. True when an EXIF block was
// copied; false when the source has none (nothing is made up for it) or cannot be read.
bool copy_exif_from(const QString& source_path, VImage& out) {
    try {
        // Any failure, including an unreadable file, returns false, and the caller then strips
        // metadata.
        QFile file(source_path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        file.close();
        // The source is opened lazily, so only its header is read to list its fields.
        VImage src = VImage::new_from_buffer(bytes.constData(), size_t(bytes.size()), "");
        if (!src.get_typeof(VIPS_META_EXIF_NAME))
            return false;
        gchar** fields = vips_image_get_fields(src.get_image());
        for (int i = 0; fields[i]; ++i) {
            const QByteArray name(fields[i]);
            // Orientation fields are skipped because the pixels are already upright.
            if (!name.startsWith("exif-") || name.contains("Orientation"))
                continue;
            GValue value = G_VALUE_INIT;
            if (vips_image_get(src.get_image(), fields[i], &value) == 0) {
                // vips_image_set keeps its own copy of the value, so the local GValue is unset
                // afterwards.
                vips_image_set(out.get_image(), fields[i], &value);
                g_value_unset(&value);
            }
        }
        g_strfreev(fields);
        return true;
    } catch (const VError&) {
        vips_error_clear();
        return false;
    }
}

// A copy without any EXIF, XMP or IPTC fields and without an orientation.
VImage without_metadata(const VImage& in) {
    // The copy keeps the input's metadata intact. The ICC profile is left here and removed
    // separately by without_profile.
    VImage out = in.copy();
    gchar** fields = vips_image_get_fields(out.get_image());
    for (int i = 0; fields[i]; ++i) {
        const QByteArray name(fields[i]);
        if (name.startsWith("exif-") || name == VIPS_META_XMP_NAME || name == VIPS_META_IPTC_NAME ||
            name == VIPS_META_ORIENTATION || name == VIPS_META_PHOTOSHOP_NAME)
            out.remove(fields[i]);
    }
    g_strfreev(fields);
    return out;
}

// Drops the EXIF and XMP chunks of a WebP file (this libvips writes a fresh EXIF block even when told to
// strip) and clears their flags in the VP8X header.
QByteArray strip_webp_metadata(const QByteArray& in) {
    // Bytes that do not look like RIFF/WEBP come back as they are. Otherwise the 12-byte header is
    // kept and its size is rewritten at the end.
    if (in.size() < 12 || !in.startsWith("RIFF") || in.mid(8, 4) != "WEBP")
        return in;
    QByteArray out = in.left(12);
    int pos = 12;
    while (pos + 8 <= in.size()) {
        const QByteArray tag = in.mid(pos, 4);
        const auto* p = reinterpret_cast<const unsigned char*>(in.constData() + pos + 4);
        // Chunk lengths are little-endian, and an odd length is followed by one padding byte,
        // which is included in total.
        const qint64 len = qint64(p[0]) | (qint64(p[1]) << 8) | (qint64(p[2]) << 16) | (qint64(p[3]) << 24);
        const qint64 total = 8 + len + (len & 1);
        // A chunk running past the end leaves the whole file unchanged.
        if (pos + total > in.size())
            return in; // not a shape we know: leave it alone
        if (tag != "EXIF" && tag != "XMP ") {
            QByteArray chunk = in.mid(pos, int(total));
            if (tag == "VP8X" && chunk.size() > 8)
                chunk[8] = char(quint8(chunk[8]) & ~0x0C);
            out += chunk;
        }
        pos += int(total);
    }
    // The RIFF size, the file length minus 8, is rewritten little-endian to match the shortened
    // file.
    const quint32 riff = quint32(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = char((riff >> (8 * i)) & 0xFF);
    return out;
}

// True for an 8-bit RGB picture without alpha that has at most two colours (a QR code, a line drawing). Read
// in bands of rows, stopping at the first third colour: a photo is given up on within its first rows, and a
// picture is never held whole in memory for this. (Grey pictures stay grey files.)
bool at_most_two_colours(const VImage& v) {
    // Only 3-band 8-bit pictures qualify; grey and RGBA pictures never go to a 1-bit palette.
    if (v.format() != VIPS_FORMAT_UCHAR || v.bands() != 3)
        return false;
    unsigned char colours[2][3];
    int found = 0;
    // Bands of 64 rows bound the memory: a 4000-wide picture reads 768,000 bytes at a time.
    constexpr int BAND_ROWS = 64;
    for (int top = 0; top < v.height(); top += BAND_ROWS) {
        size_t len = 0;
        void* mem = v.extract_area(0, top, v.width(), std::min(BAND_ROWS, v.height() - top)).write_to_memory(&len);
        const auto* px = static_cast<const unsigned char*>(mem);
        bool ok = true;
        for (size_t i = 0; ok && i + 3 <= len; i += 3) {
            // Each pixel is compared with the colours found so far, and a third distinct colour
            // ends the scan.
            if ((found > 0 && std::memcmp(px + i, colours[0], 3) == 0) ||
                (found > 1 && std::memcmp(px + i, colours[1], 3) == 0))
                continue;
            if (found == 2)
                ok = false;
            else
                std::memcpy(colours[found++], px + i, 3);
        }
        g_free(mem);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

QByteArray encode_image(const Image& image, const QString& fmt, int quality, bool keep_metadata,
                        const QString& source_path) {
    init_image_library();
    const QString encoder = image_format(fmt).encoder;
    // Quality is clamped to 1–100 for JPEG and WebP. WebP switches to lossless only when the
    // quality given was 100 or more.
    const int q = std::clamp(quality, 1, 100);
    try {
        VImage in = vi(image);
        if (encoder == QLatin1String("BMP")) {
            // BMP goes through Qt after alpha is flattened away, and only this branch skips the
            // metadata handling below.
            const QImage rgb = wrap(flatten_v(in, Rgb{})).to_qimage();
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            if (!rgb.save(&buffer, "BMP"))
                throw UserError(QStringLiteral("نوشتن BMP ممکن نشد"));
            return bytes;
        }
        // The conversion depends on the encoder. JPEG gets flattened RGB, WebP and GIF get 8-bit
        // sRGB with alpha kept, and PNG keeps 8-bit grey as it is.
        if (encoder == QLatin1String("JPEG"))
            in = flatten_v(in, Rgb{});
        else if (encoder == QLatin1String("WEBP") || encoder == QLatin1String("GIF"))
            in = srgb8(in);
        else if (encoder == QLatin1String("PNG"))
            in = display8(in);
        // TIFF keeps CMYK and 16 bits.

        VImage out = without_metadata(in);
        // Metadata is stripped unless an EXIF block was copied from the source, which is tried
        // only for JPEG, WebP and TIFF.
        bool strip = true;
        if (keep_metadata && !source_path.isEmpty() &&
            (encoder == QLatin1String("JPEG") || encoder == QLatin1String("WEBP") || encoder == QLatin1String("TIFF")))
            strip = !copy_exif_from(source_path, out);
        // Kept EXIF gets orientation 1, so viewers do not turn the already upright pixels again.
        if (!strip)
            out.set(VIPS_META_ORIENTATION, 1); // the pixels are upright: viewers must not turn them again
        // The ICC profile stays only when metadata is kept.
        if (strip)
            out = without_profile(out);

        if (encoder == QLatin1String("JPEG"))
            return save_to_buffer(out, ".jpg",
                                  VImage::option()
                                      ->set("Q", q)
                                      ->set("optimize_coding", true)
                                      ->set("interlace", true)
                                      ->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_ON)
                                      ->set("strip", strip));
        if (encoder == QLatin1String("WEBP")) {
            // Encoding effort is fixed at 5, and quality 100 selects lossless.
            const QByteArray webp = save_to_buffer(
                out, ".webp",
                VImage::option()->set("Q", q)->set("effort", 5)->set("lossless", quality >= 100)->set("strip", strip));
            // The chunk pass runs only when stripping, since it drops EXIF and XMP.
            return strip ? strip_webp_metadata(webp) : webp;
        }
        if (encoder == QLatin1String("PNG")) {
            // PNG is lossless: the quality only sets the effort, never below deflate level 1, always with
            // libpng's adaptive row filters (level 0 stored the pixels uncompressed). Two-colour pictures go
            // out as 1-bit palette files (exact colours; deflating 1 bit per pixel is cheap at any level).
            if (at_most_two_colours(out))
                return save_to_buffer(out, ".png",
                                      VImage::option()
                                          ->set("compression", 9)
                                          ->set("filter", VIPS_FOREIGN_PNG_FILTER_ALL)
                                          ->set("palette", true)
                                          ->set("bitdepth", 1)
                                          ->set("dither", 0.0)
                                          ->set("strip", true));
            // png_compression_level's result is raised to at least 1, so the pixels are never
            // stored uncompressed.
            return save_to_buffer(out, ".png",
                                  VImage::option()
                                      ->set("compression", std::max(1, png_compression_level(quality)))
                                      ->set("filter", VIPS_FOREIGN_PNG_FILTER_ALL)
                                      ->set("strip", true));
        }
        // GIF is always written without metadata.
        if (encoder == QLatin1String("GIF"))
            return save_to_buffer(out, ".gif", VImage::option()->set("strip", true));
        // TIFF uses deflate compression and keeps CMYK and 16 bits.
        const QByteArray tiff = save_to_buffer(
            out, ".tif",
            VImage::option()->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE)->set("strip", strip));
        // libvips writes no EXIF into TIFF: the kept block is added afterwards.
        if (!strip && out.get_typeof(VIPS_META_EXIF_NAME)) {
            size_t len = 0;
            const void* exif = out.get_blob(VIPS_META_EXIF_NAME, &len);
            // The kept EXIF block is added to the finished TIFF bytes by tiff_with_exif.
            return tiff_with_exif(tiff, QByteArray(static_cast<const char*>(exif), int(len)));
        }
        return tiff;
    } catch (const VError& e) {
        // The error names the requested format's key.
        fail(QStringLiteral("نوشتن تصویر با قالب %1 ممکن نشد").arg(image_format(fmt).key), e);
    }
}

QString save_image(const Image& image, const QString& out_path, const QString& fmt, int quality, bool keep_metadata,
                   const QString& source_path) {
    const QByteArray bytes = encode_image(image, fmt, quality, keep_metadata, source_path);
    // write_file_atomic writes the encoded bytes, and the path given is returned unchanged.
    write_file_atomic(out_path, bytes);
    return out_path;
}

} // namespace tavindo
