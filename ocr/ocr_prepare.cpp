// Page clean-up before recognition, all pixel work in libvips. (The vips8 headers are slow to compile: the
// reader's vips code stays in this file.)
#include <vips/vips8>

#include "images/image.h"
#include "ocr/ocr_internal.h"

#include "common/user_error.h"

#include <QtMath>
#include <cmath>
#include <vector>

namespace tavindo {

using vips::VError;
using vips::VImage;

namespace {

// Pictures below this resolution are enlarged towards OCR_TARGET_DPI.
constexpr double OCR_TARGET_DPI = 300;
constexpr double OCR_MAX_UPSCALE = 3;
// Largest skew searched, in degrees.
constexpr double MAX_SKEW = 6;

VImage grey_of(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // Rows of a QImage are padded to 4 bytes: copy them tightly into memory the image owns.
    const size_t size = size_t(grey.width()) * grey.height();
    auto* data = static_cast<unsigned char*>(g_malloc(size));
    for (int y = 0; y < grey.height(); ++y)
        std::memcpy(data + size_t(y) * grey.width(), grey.constScanLine(y), size_t(grey.width()));
    return VImage::new_from_memory_steal(data, size, grey.width(), grey.height(), 1, VIPS_FORMAT_UCHAR);
}

QImage qimage_of(const VImage& image) {
    VImage grey = image.cast(VIPS_FORMAT_UCHAR);
    size_t size = 0;
    void* data = grey.write_to_memory(&size);
    QImage out(grey.width(), grey.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y)
        std::memcpy(out.scanLine(y), static_cast<unsigned char*>(data) + size_t(y) * grey.width(),
                    size_t(grey.width()));
    g_free(data);
    return out;
}

// Turns the picture `angle` degrees about its centre, keeping its size; uncovered corners white.
VImage turned(const VImage& image, double angle) {
    const double r = qDegreesToRadians(angle);
    const double c = std::cos(r), s = std::sin(r);
    const double cx = image.width() / 2.0, cy = image.height() / 2.0;
    return image.affine({c, -s, s, c}, VImage::option()
                                           ->set("idx", -cx)
                                           ->set("idy", -cy)
                                           ->set("odx", cx)
                                           ->set("ody", cy)
                                           ->set("oarea", std::vector<int>{0, 0, image.width(), image.height()})
                                           ->set("extend", VIPS_EXTEND_BACKGROUND)
                                           ->set("background", std::vector<double>{255}));
}

// How sharply the ink gathers into rows: the sum of squared row sums. Level text lines score highest.
double row_score(const VImage& ink) {
    VImage rows;
    ink.project(&rows); // columns (ignored) and rows
    VImage r = rows.cast(VIPS_FORMAT_DOUBLE);
    size_t size = 0;
    auto* data = static_cast<double*>(r.write_to_memory(&size));
    const size_t n = size / sizeof(double);
    double score = 0;
    for (size_t i = 1; i < n; ++i) {
        const double d = data[i] - data[i - 1];
        score += d * d;
    }
    g_free(data);
    return score;
}

// Background (paper) brightness estimated from a shrunken copy: the brightest value around each place.
VImage evened(const VImage& grey) {
    const int factor = std::max(1, std::min(grey.width(), grey.height()) / 150);
    if (factor < 4)
        return grey;
    VImage small = grey.shrink(factor, factor);
    VImage background = small.rank(7, 7, 48).gaussblur(1.5);
    background = background.resize(double(grey.width()) / small.width(),
                                   VImage::option()->set("vscale", double(grey.height()) / small.height()));
    if (background.width() != grey.width() || background.height() != grey.height())
        background =
            background.embed(0, 0, grey.width(), grey.height(), VImage::option()->set("extend", VIPS_EXTEND_COPY));
    VImage out = grey.cast(VIPS_FORMAT_FLOAT) * 255.0 / (background.cast(VIPS_FORMAT_FLOAT) + 1.0);
    return (out > 255.0).ifthenelse(255.0, out);
}

} // namespace

double _ocr_skew_angle(const QImage& grey_picture) {
    init_image_library();
    try {
        VImage grey = grey_of(grey_picture);
        const double shrink = std::max(1.0, grey.width() / 900.0);
        VImage small = shrink > 1 ? grey.resize(1.0 / shrink) : grey;
        // Ink as 1, paper as 0: darker than 60 % of the paper's brightness (the median; pages are mostly
        // paper).
        const double paper = small.percent(50);
        VImage ink = (small < paper * 0.6).ifthenelse(1, 0).cast(VIPS_FORMAT_UCHAR).copy_memory();
        if (ink.avg() < 0.002)
            return 0;
        auto best_in = [&](double from, double to, double step) {
            double best = 0, best_score = -1;
            for (double a = from; a <= to + 1e-9; a += step) {
                // Ink turned with a black background: the uncovered corners stay paper (0).
                const double r = qDegreesToRadians(a);
                const double c = std::cos(r), s = std::sin(r);
                const double cx = ink.width() / 2.0, cy = ink.height() / 2.0;
                VImage t =
                    ink.affine({c, -s, s, c}, VImage::option()
                                                  ->set("idx", -cx)
                                                  ->set("idy", -cy)
                                                  ->set("odx", cx)
                                                  ->set("ody", cy)
                                                  ->set("oarea", std::vector<int>{0, 0, ink.width(), ink.height()})
                                                  ->set("interpolate", vips::VInterpolate::new_from_name("nearest")));
                const double score = row_score(t);
                if (score > best_score) {
                    best_score = score;
                    best = a;
                }
            }
            return best;
        };
        const double coarse = best_in(-MAX_SKEW, MAX_SKEW, 0.5);
        const double fine = best_in(coarse - 0.5, coarse + 0.5, 0.1);
        return std::abs(fine) < 0.05 ? 0.0 : fine;
    } catch (const VError&) {
        vips_error_clear();
        return 0;
    }
}

namespace ocr_detail {

QPair<int, int> ink_columns(const QImage& grey, int top, int bottom) {
    init_image_library();
    try {
        const QImage band = grey.copy(0, top, grey.width(), bottom - top + 1);
        VImage v = grey_of(band);
        VImage ink = (v < 128).ifthenelse(1, 0).cast(VIPS_FORMAT_UCHAR);
        VImage rows;
        VImage columns = ink.project(&rows).cast(VIPS_FORMAT_INT);
        size_t size = 0;
        auto* data = static_cast<int*>(columns.write_to_memory(&size));
        const int n = int(size / sizeof(int));
        // A column counts when it and its neighbours hold ink: lone specks do not stretch the range.
        int left = -1, right = -1;
        for (int x = 2; x + 2 < n; ++x) {
            const int around = data[x - 2] + data[x - 1] + data[x] + data[x + 1] + data[x + 2];
            if (data[x] > 0 && around >= 6) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        g_free(data);
        return {left, right};
    } catch (const VError&) {
        vips_error_clear();
        return {-1, -1};
    }
}

PreparedPage prepare_page(const QImage& page, double dpi, bool raw) {
    init_image_library();
    PreparedPage out;
    out.dpi = dpi;
    try {
        VImage grey = grey_of(page);
        if (raw) {
            out.grey = qimage_of(grey);
            return out;
        }
        double scale = 1;
        if (dpi < OCR_TARGET_DPI * 0.85) {
            scale = std::min(OCR_MAX_UPSCALE, OCR_TARGET_DPI / dpi);
            // Never past the largest picture the reader takes.
            const double room = std::sqrt(double(OCR_MAX_PIXELS) / (double(grey.width()) * grey.height()));
            scale = std::max(1.0, std::min(scale, room));
        }
        if (scale > 1.01)
            grey = grey.resize(scale, VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3));
        else
            scale = 1;
        out.dpi = dpi * scale;
        grey = evened(grey);
        grey = grey.cast(VIPS_FORMAT_UCHAR);
        // Speckles: a 3 × 3 median keeps strokes of 300-dpi text and drops isolated dots.
        grey = grey.median(3).copy_memory();
        // Contrast: the paper's grain becomes white, the ink black (the engine's own threshold otherwise
        // splits the grain of a page with little text into specks and drops the line).
        {
            const double paper = grey.percent(50);
            const double white = paper * 0.85;
            const double black = std::min(double(grey.percent(0.5)), white * 0.5);
            if (white - black > 20)
                grey = ((grey.cast(VIPS_FORMAT_FLOAT) - black) * (255.0 / (white - black))).cast(VIPS_FORMAT_UCHAR);
        }
        QImage prepared = qimage_of(grey);
        const double angle = _ocr_skew_angle(prepared);
        if (angle != 0) {
            grey = turned(grey, angle);
            prepared = qimage_of(grey);
        }
        out.grey = prepared;
        out.angle = angle;
        {
            // Rows with ink, for finding lines the engine's page layout missed. The outer 3 % on each side are
            // left out (dark scanner edges).
            const int margin = grey.width() * 3 / 100;
            VImage inner = grey.extract_area(margin, 0, std::max(1, grey.width() - 2 * margin), grey.height());
            const double paper = inner.percent(50);
            VImage ink = (inner < paper * 0.6).ifthenelse(1, 0).cast(VIPS_FORMAT_UCHAR);
            VImage rows;
            ink.project(&rows);
            VImage r = rows.cast(VIPS_FORMAT_INT);
            size_t size = 0;
            auto* data = static_cast<int*>(r.write_to_memory(&size));
            out.ink_rows = QVector<int>(data, data + size / sizeof(int));
            g_free(data);
        }
        // Prepared pixel -> page pixel: undo the turn about the centre, then the scale.
        const double cx = prepared.width() / 2.0, cy = prepared.height() / 2.0;
        QTransform undo_turn;
        undo_turn.translate(cx, cy);
        undo_turn.rotate(-angle);
        undo_turn.translate(-cx, -cy);
        out.to_page = undo_turn * QTransform::fromScale(1 / scale, 1 / scale);
        return out;
    } catch (const VError&) {
        vips_error_clear();
        throw UserError(QStringLiteral("تصویر صفحه برای خواندن متن آماده نشد."));
    }
}

} // namespace ocr_detail
} // namespace tavindo
