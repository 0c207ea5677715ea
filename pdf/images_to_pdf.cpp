// Pictures to PDF with the image library only (no MuPDF): each picture upright, flattened onto white, fitted
// into or cropped to the page's inner box with Lanczos resampling, stored as one full-page JPEG per page.
// glib (inside libvips) uses "signals" as a name, which Qt defines as a macro: include it first.
#include <vips/vips.h>

#include "common/vips_setup.h"

#include "pdf/jpeg_pdf_writer.h"
#include "pdf/pdf_ops.h"

#include "common/digits.h"
#include "common/output_files.h"
#include "common/picture_caps.h"
#include "common/unicode.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace tavindo {

namespace {

class VipsRef {
public:
    VipsRef() = default;
    ~VipsRef() { reset(); }
    VipsRef(const VipsRef&) = delete;
    VipsRef& operator=(const VipsRef&) = delete;
    VipsImage** out() {
        reset();
        return &image_;
    }
    VipsImage* get() const { return image_; }
    void reset() {
        if (image_)
            g_object_unref(image_);
        image_ = nullptr;
    }
    // Takes the result of a step, dropping the previous image.
    void replace(VipsRef& next) {
        reset();
        image_ = next.image_;
        next.image_ = nullptr;
    }

private:
    VipsImage* image_ = nullptr;
};

void ensure_vips() {
    if (!start_vips_quietly())
        throw UserError(QStringLiteral("کتابخانه تصویر (libvips) آماده نشد."));
}

[[noreturn]] void picture_failed(const QString& path) {
    const QString detail = QString::fromUtf8(vips_error_buffer()).trimmed();
    vips_error_clear();
    QString message = QStringLiteral("تصویر «%1» خوانده نشد").arg(ltr_isolate(QFileInfo(path).fileName()));
    if (!detail.isEmpty())
        message += QStringLiteral(" (") + ltr_isolate(detail.section(QLatin1Char('\n'), 0, 0)) + QStringLiteral(")");
    throw UserError(message);
}

int round_even(double value) {
    return int(std::nearbyint(value));
}

// Resamples `image` to exactly width × height with Lanczos.
void resize_exact(VipsRef& image, int width, int height, const QString& path) {
    const int w = vips_image_get_width(image.get()), h = vips_image_get_height(image.get());
    if (w == width && h == height)
        return;
    VipsRef next;
    if (vips_resize(image.get(), next.out(), double(width) / w, "vscale", double(height) / h, "kernel",
                    VIPS_KERNEL_LANCZOS3, nullptr))
        picture_failed(path);
    image.replace(next);
    // Rounding inside the resampler can leave one pixel more or less: settle the exact size.
    const int rw = vips_image_get_width(image.get()), rh = vips_image_get_height(image.get());
    if (rw != width || rh != height) {
        if (vips_embed(image.get(), next.out(), 0, 0, width, height, "extend", VIPS_EXTEND_COPY, nullptr))
            picture_failed(path);
        image.replace(next);
    }
}

// Upright 8-bit sRGB picture flattened onto white. The file is read into memory (and closed) first, and the
// loader works on a copy it owns: the library's operation cache keys file loads by name, so a picture replaced
// under the same name could otherwise come back as its earlier content.
void open_flat(VipsRef& image, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("تصویر «%1» باز نشد").arg(ltr_isolate(QFileInfo(path).fileName())));
    const QByteArray bytes = file.readAll();
    file.close();
    const char* loader = vips_foreign_find_load_buffer(bytes.constData(), size_t(bytes.size()));
    if (!loader)
        picture_failed(path);
    VipsBlob* blob = vips_blob_copy(bytes.constData(), size_t(bytes.size()));
    // Read in one pass from top to bottom (a large picture is never first decoded whole into memory or a
    // temporary file); only a picture that must be turned upright needs to be read in any order.
    int failed = vips_call(loader, blob, image.out(), "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                           VIPS_FAIL_ON_TRUNCATED, nullptr);
    if (!failed && vips_image_get_typeof(image.get(), VIPS_META_ORIENTATION)) {
        int orientation = 1;
        if (vips_image_get_int(image.get(), VIPS_META_ORIENTATION, &orientation) == 0 && orientation != 1)
            failed = vips_call(loader, blob, image.out(), "access", VIPS_ACCESS_RANDOM, "fail_on",
                               VIPS_FAIL_ON_TRUNCATED, nullptr);
    }
    vips_area_unref(VIPS_AREA(blob));
    if (failed)
        picture_failed(path);
    // The header alone says how large the picture is: refuse a tiny file that would decode to gigabytes.
    // The page is made at 8 bits: the picture limits at that depth (common/picture_caps.h).
    const QString too_large = picture_size_problem(vips_image_get_width(image.get()),
                                                   vips_image_get_height(image.get()), vips_image_get_bands(image.get()), 1);
    if (!too_large.isEmpty())
        throw UserError(QStringLiteral("«%1»: %2").arg(ltr_isolate(QFileInfo(path).fileName()), too_large));
    VipsRef next;
    if (vips_autorot(image.get(), next.out(), nullptr))
        picture_failed(path);
    image.replace(next);
    if (vips_colourspace(image.get(), next.out(), VIPS_INTERPRETATION_sRGB, nullptr))
        picture_failed(path);
    image.replace(next);
    if (vips_image_hasalpha(image.get())) {
        const double max_alpha = vips_image_get_format(image.get()) == VIPS_FORMAT_USHORT ? 65535.0 : 255.0;
        double white[3] = {max_alpha, max_alpha, max_alpha};
        VipsArrayDouble* background = vips_array_double_new(white, 3);
        const int failed =
            vips_flatten(image.get(), next.out(), "background", background, "max_alpha", max_alpha, nullptr);
        vips_area_unref(VIPS_AREA(background));
        if (failed)
            picture_failed(path);
        image.replace(next);
    }
    if (vips_image_get_bands(image.get()) > 3) {
        if (vips_extract_band(image.get(), next.out(), 0, "n", 3, nullptr))
            picture_failed(path);
        image.replace(next);
    }
    if (vips_image_get_format(image.get()) != VIPS_FORMAT_UCHAR) {
        if (vips_cast_uchar(image.get(), next.out(), nullptr))
            picture_failed(path);
        image.replace(next);
    }
}

const PageSizeMm& page_size(const QString& label) {
    for (const PageSizeMm& size : PAGE_SIZES_MM()) {
        if (size.label == label)
            return size;
    }
    return PAGE_SIZES_MM().first();
}

bool fill_mode(const QString& fit) {
    return fit.startsWith(QStringLiteral("پرکردن")) || fit.startsWith(QStringLiteral("پر\u200cکردن")) ||
           fit.startsWith(QStringLiteral("پر کردن"));
}

JpegPage make_page(const QString& path, const ImagesToPdfOptions& options, int dpi) {
    VipsRef image;
    open_flat(image, path);
    const int w = vips_image_get_width(image.get()), h = vips_image_get_height(image.get());
    const PageSizeMm& size = page_size(options.page_size);
    VipsRef next;
    int page_w = w, page_h = h;
    if (size.width_mm > 0 && size.height_mm > 0) {
        page_w = round_even(size.width_mm / 25.4 * dpi);
        page_h = round_even(size.height_mm / 25.4 * dpi);
        const bool landscape =
            options.orientation == QStringLiteral("افقی") || (options.orientation == QStringLiteral("خودکار") && w > h);
        if (landscape)
            std::swap(page_w, page_h);
        const int margin = round_even(std::max(0.0, options.margin_mm) / 25.4 * dpi);
        const int inner_w = std::max(1, page_w - 2 * margin), inner_h = std::max(1, page_h - 2 * margin);
        if (fill_mode(options.fit)) {
            int crop_w = w, crop_h = h;
            if (double(w) * inner_h > double(h) * inner_w)
                crop_w = std::clamp(round_even(double(h) * inner_w / inner_h), 1, w);
            else
                crop_h = std::clamp(round_even(double(w) * inner_h / inner_w), 1, h);
            if (crop_w != w || crop_h != h) {
                if (vips_extract_area(image.get(), next.out(), (w - crop_w) / 2, (h - crop_h) / 2, crop_w, crop_h,
                                      nullptr))
                    picture_failed(path);
                image.replace(next);
            }
            resize_exact(image, inner_w, inner_h, path);
        } else {
            const double scale = std::min({1.0, double(inner_w) / w, double(inner_h) / h});
            if (scale < 1.0)
                resize_exact(image, std::clamp(round_even(w * scale), 1, inner_w),
                             std::clamp(round_even(h * scale), 1, inner_h), path);
        }
        const int fw = vips_image_get_width(image.get()), fh = vips_image_get_height(image.get());
        double colour[3] = {double(std::clamp(options.background.r, 0, 255)),
                            double(std::clamp(options.background.g, 0, 255)),
                            double(std::clamp(options.background.b, 0, 255))};
        VipsArrayDouble* background = vips_array_double_new(colour, 3);
        const int failed = vips_embed(image.get(), next.out(), (page_w - fw) / 2, (page_h - fh) / 2, page_w, page_h,
                                      "extend", VIPS_EXTEND_BACKGROUND, "background", background, nullptr);
        vips_area_unref(VIPS_AREA(background));
        if (failed)
            picture_failed(path);
        image.replace(next);
    }
    void* data = nullptr;
    size_t length = 0;
    if (vips_jpegsave_buffer(image.get(), &data, &length, "Q", std::clamp(options.quality, 1, 100), "optimize_coding",
                             TRUE, "strip", TRUE, nullptr))
        picture_failed(path);
    JpegPage page;
    page.jpeg = QByteArray(static_cast<const char*>(data), int(length));
    g_free(data);
    page.width_px = page_w;
    page.height_px = page_h;
    page.width_pt = page_w * 72.0 / dpi;
    page.height_pt = page_h * 72.0 / dpi;
    return page;
}

} // namespace

ImagesToPdfResult images_to_pdf(const QStringList& paths, const QString& out_path, const ImagesToPdfOptions& options,
                                const PdfCallbacks& callbacks) {
    if (paths.isEmpty())
        throw UserError(QStringLiteral("هیچ تصویری انتخاب نشده است"));
    ensure_not_input(out_path, paths);
    ensure_vips();
    const int dpi = std::max(36, options.dpi);
    QList<JpegPage> pages;
    QStringList errors; // one line per picture that could not be read
    for (int i = 0; i < paths.size(); ++i) {
        if (callbacks.stop_requested())
            break;
        try {
            JpegPage page = make_page(paths[i], options, dpi);
            if (errors.isEmpty())
                pages.append(page);
        } catch (const UserError& e) {
            errors << e.message();
            pages.clear(); // no file will be written: the later pictures are only checked
        }
        callbacks.report(i + 1, paths.size(), QFileInfo(paths[i]).fileName());
    }
    if (!errors.isEmpty()) {
        constexpr int SHOWN = 10;
        QString message =
            errors.size() == 1
                ? errors.first()
                : QStringLiteral("%1 تصویر خوانده نشد و پی‌دی‌اف ساخته نشد:")
                      .arg(persianize_digits(QString::number(errors.size())));
        if (errors.size() > 1) {
            for (int i = 0; i < std::min(SHOWN, int(errors.size())); ++i)
                message += QLatin1Char('\n') + errors[i];
            if (errors.size() > SHOWN)
                message += QStringLiteral("\n…");
        }
        throw UserError(message);
    }
    if (pages.isEmpty())
        throw UserError(QStringLiteral("هیچ صفحه\u200cای ساخته نشد"));
    write_file_atomic(out_path, write_jpeg_pdf(pages));
    return {out_path, int(pages.size())};
}

} // namespace tavindo
