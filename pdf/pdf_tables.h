#pragma once
// The fixed choices of the PDF tools (labels shown to the user, in order) and the images-to-PDF options.

#include "common/json.h"

#include <QList>
#include <QString>

namespace tavindo {

struct PdfDpiPreset {
    QString label;
    int dpi; // -1: a custom value typed by the user
};
const QList<PdfDpiPreset>& PDF_DPI_PRESETS();

struct PageSizeMm {
    QString label;
    double width_mm; // 0 × 0: each page takes the picture's own size
    double height_mm;
};
const QList<PageSizeMm>& PAGE_SIZES_MM();

struct PdfCompressLevel {
    QString label;
    int threshold_dpi; // images shown above this resolution are resampled…
    int target_dpi;    // …down to this one
    int quality;       // JPEG quality
};
const QList<PdfCompressLevel>& PDF_COMPRESS_LEVELS();

// [0] smart (only embedded images are rewritten), [1] rasterise (every page becomes one picture).
const QStringList& PDF_COMPRESS_MODES();
// A mode text beginning with "بازتولید" selects rasterising; anything else is smart.
bool is_rasterise_mode(const QString& mode);

// extract, remove, rotate, split
const QStringList& PDF_PAGE_ACTIONS();

struct PdfRotateChoice {
    QString label;
    int degrees; // clockwise
};
const QList<PdfRotateChoice>& PDF_ROTATE_CHOICES();

// centre, top, bottom, tiled
const QStringList& PDF_WATERMARK_POSITIONS();

struct PdfRgb {
    int r = 255, g = 255, b = 255;
};

struct ImagesToPdfOptions {
    QString page_size = QStringLiteral("A4 (۲۱۰×۲۹۷)"); // a label of PAGE_SIZES_MM
    QString orientation = QStringLiteral("خودکار");     // "خودکار", "عمودی" or "افقی"
    int dpi = 150;
    double margin_mm = 8.0;
    QString fit = QStringLiteral("کل عکس داخل صفحه"); // beginning with "پرکردن": fill the page and crop
    PdfRgb background;
    int quality = 88;

    ordered_json to_dict() const;
    static ImagesToPdfOptions from_dict(const ordered_json& d);
};

} // namespace tavindo
