/*
 * Fixed, ordered option lists for the PDF tools, each built once as a function-local static and
 * returned by reference, together with the JSON form of ImagesToPdfOptions. Several choices are
 * stored and compared as their displayed labels, so the defaults in pdf_tables.h and
 * is_rasterise_mode depend on the exact label texts here. from_dict starts from the default
 * options and takes each key through its own reader, with the current default as fallback.
 */
#include "pdf/pdf_tables.h"

#include <algorithm>

namespace tavindo {

const QList<PdfDpiPreset>& PDF_DPI_PRESETS() {
    // The last entry's -1 is the custom choice, whose resolution the user types.
    static const QList<PdfDpiPreset> presets = {
        {QStringLiteral("پیش\u200cنمایش وب — ۷۲ نقطه بر اینچ"), 72},
        {QStringLiteral("نمایش معمولی — ۱۰۰"), 100},
        {QStringLiteral("کیفیت متعادل — ۱۵۰ (پیشنهادی)"), 150},
        {QStringLiteral("چاپ استاندارد — ۲۰۰"), 200},
        {QStringLiteral("چاپ با کیفیت — ۳۰۰"), 300},
        {QStringLiteral("کیفیت بالا — ۴۰۰"), 400},
        {QStringLiteral("حداکثر کیفیت — ۶۰۰"), 600},
        {QStringLiteral("دلخواه..."), -1},
    };
    return presets;
}

const QList<PageSizeMm>& PAGE_SIZES_MM() {
    // Letter is given in exact millimetres (215.9 × 279.4) while its label rounds them. The
    // default page_size in ImagesToPdfOptions is the A4 label text and must match it character for
    // character.
    static const QList<PageSizeMm> sizes = {
        {QStringLiteral("A4 (۲۱۰×۲۹۷)"), 210, 297}, {QStringLiteral("A5 (۱۴۸×۲۱۰)"), 148, 210},
        {QStringLiteral("A3 (۲۹۷×۴۲۰)"), 297, 420}, {QStringLiteral("Letter (۲۱۶×۲۷۹)"), 215.9, 279.4},
        {QStringLiteral("اندازه خود عکس"), 0, 0},
    };
    return sizes;
}

const QList<PdfCompressLevel>& PDF_COMPRESS_LEVELS() {
    // Each row is threshold dpi, target dpi, JPEG quality: at the medium level an image shown
    // above 200 dpi is resampled to 150 dpi and saved at quality 74.
    static const QList<PdfCompressLevel> levels = {
        {QStringLiteral("کم — کیفیت تصویر تقریباً دست\u200cنخورده"), 300, 220, 88},
        {QStringLiteral("متوسط — تعادل حجم و کیفیت (پیشنهادی)"), 200, 150, 74},
        {QStringLiteral("زیاد — حجم کم، افت کیفیت محسوس"), 150, 110, 58},
        {QStringLiteral("حداکثر — کوچک\u200cترین حجم ممکن"), 120, 88, 42},
    };
    return levels;
}

const QStringList& PDF_COMPRESS_MODES() {
    static const QStringList modes = {
        QStringLiteral("هوشمند — متن و انتخاب\u200cپذیری حفظ می\u200cشود"),
        QStringLiteral("بازتولید تصویری — کل صفحه عکس می\u200cشود (فشرده\u200cتر، متن قابل انتخاب نیست)"),
    };
    return modes;
}

// Matches the first word of the second mode label; rewording that label without changing this
// prefix would make every mode smart.
bool is_rasterise_mode(const QString& mode) {
    return mode.startsWith(QStringLiteral("بازتولید"));
}

const QStringList& PDF_PAGE_ACTIONS() {
    static const QStringList actions = {
        QStringLiteral("استخراج صفحه\u200cهای انتخابی"),
        QStringLiteral("حذف صفحه\u200cهای انتخابی"),
        QStringLiteral("چرخاندن صفحه\u200cها"),
        QStringLiteral("تقسیم به چند فایل"),
    };
    return actions;
}

const QList<PdfRotateChoice>& PDF_ROTATE_CHOICES() {
    static const QList<PdfRotateChoice> choices = {
        {QStringLiteral("۹۰ درجه ساعتگرد"), 90},
        {QStringLiteral("۱۸۰ درجه"), 180},
        {QStringLiteral("۹۰ درجه پادساعتگرد"), 270},
    };
    return choices;
}

const QStringList& PDF_WATERMARK_POSITIONS() {
    static const QStringList positions = {
        QStringLiteral("مرکز صفحه"),
        QStringLiteral("بالای صفحه"),
        QStringLiteral("پایین صفحه"),
        QStringLiteral("کاشی\u200cکاری کل صفحه"),
    };
    return positions;
}

// The background is written as an [r, g, b] array, the form from_dict reads back.
ordered_json ImagesToPdfOptions::to_dict() const {
    return ordered_json{{"page_size", page_size.toStdString()},
                        {"orientation", orientation.toStdString()},
                        {"dpi", dpi},
                        {"margin_mm", margin_mm},
                        {"fit", fit.toStdString()},
                        {"background", ordered_json::array({background.r, background.g, background.b})},
                        {"quality", quality}};
}

ImagesToPdfOptions ImagesToPdfOptions::from_dict(const ordered_json& d) {
    ImagesToPdfOptions o;
    o.page_size = json_qstring(d, "page_size", o.page_size);
    o.orientation = json_qstring(d, "orientation", o.orientation);
    o.dpi = json_get<int>(d, "dpi", o.dpi);
    o.margin_mm = json_get<double>(d, "margin_mm", o.margin_mm);
    o.fit = json_qstring(d, "fit", o.fit);
    // The background is accepted only as an array of exactly three integers, each clamped to
    // 0..255: [300, -5, 128] becomes {255, 0, 128}. Any other value keeps the default white.
    if (d.is_object() && d.contains("background")) {
        const ordered_json& bg = d["background"];
        if (bg.is_array() && bg.size() == 3 && bg[0].is_number_integer() && bg[1].is_number_integer() &&
            bg[2].is_number_integer()) {
            auto channel = [](const ordered_json& v) { return std::clamp(v.get<int>(), 0, 255); };
            o.background = {channel(bg[0]), channel(bg[1]), channel(bg[2])};
        }
    }
    o.quality = json_get<int>(d, "quality", o.quality);
    return o;
}

} // namespace tavindo
