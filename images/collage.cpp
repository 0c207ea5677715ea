// Collage: a plan of where each piece goes, pieces prepared one picture at a time (so only reduced copies
// are held), then painted onto one canvas.
#include "images/collage.h"
#include "common/digits.h"

#include "common/user_error.h"
#include "images/image_ops.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tavindo {

// is_row, is_column and grid_columns compare the layout by value against fixed indexes of this
// list: 0 is the automatic grid, 2 one row and 3 one column. Any other string falls through to the
// chosen-columns grid, including index 1 and an unknown name read from settings.
const QStringList COLLAGE_LAYOUTS = {QStringLiteral("شبکه خودکار"), QStringLiteral("شبکه با ستون دلخواه"),
                                     QStringLiteral("یک ردیف افقی"), QStringLiteral("یک ستون عمودی")};
// _fit_cell tests only for index 1. Every other fit string crops to fill the cell, including one
// that matches neither entry.
const QStringList COLLAGE_FITS = {QStringLiteral("پرکردن کامل کادر (کراپ لبه\u200cها)"),
                                  QStringLiteral("کل عکس داخل کادر (با حاشیه)")};

namespace {

// std::nearbyint follows the current rounding mode. Under the default mode a half goes to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4.
int round_even(double x) {
    return int(std::nearbyint(x));
}

bool is_row(const CollageOptions& o) {
    return o.layout == COLLAGE_LAYOUTS[2];
}
bool is_column(const CollageOptions& o) {
    return o.layout == COLLAGE_LAYOUTS[3];
}

int grid_columns(int n, const CollageOptions& o) {
    // The automatic grid uses the rounded square root of the picture count. 5 pictures give √5 ≈
    // 2.24, so 2 columns and 3 rows. 7 pictures give ≈ 2.65, so 3 columns and 3 rows.
    if (o.layout == COLLAGE_LAYOUTS[0])
        return std::max(1, round_even(std::sqrt(double(n))));
    // At least one column, so the ceiling division for rows in collage_plan never divides by zero,
    // even when the saved column count is 0 or negative.
    return std::max(1, o.columns);
}

QPair<int, int> cell_size(const CollageOptions& o) {
    // Each side of a grid cell is at least 40 pixels, whatever the options hold.
    return {std::max(40, o.cell_width), std::max(40, o.cell_height)};
}

// The rounded-rectangle mask of a w×h piece.
QImage rounded_mask(int w, int h, int radius) {
    QImage mask(w, h, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The radius is capped at half the shorter side. A 100×60 piece asked for radius 50 gets 30,
    // which makes a pill shape instead of crossing arcs.
    const double r = std::min<double>(radius, std::min(w, h) / 2.0);
    p.drawRoundedRect(QRectF(0, 0, w, h), r, r);
    return mask;
}

QImage rounded_piece(const QImage& piece, int radius) {
    QImage out = piece.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (radius <= 0)
        return out;
    QPainter p(&out);
    // DestinationIn keeps the piece only where the mask is opaque, scaling its alpha by the
    // mask's. The corners outside the rounded rectangle become fully transparent and the
    // antialiased edge partly so.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, rounded_mask(out.width(), out.height(), radius));
    return out;
}

} // namespace

ordered_json CollageOptions::to_dict() const {
    ordered_json d;
    d["layout"] = layout.toStdString();
    d["columns"] = columns;
    d["cell_width"] = cell_width;
    d["cell_height"] = cell_height;
    d["spacing"] = spacing;
    d["outer_margin"] = outer_margin;
    // The colour is stored as a three-integer array, the only shape from_dict accepts back.
    d["background"] = ordered_json::array({background.r, background.g, background.b});
    d["fit"] = fit.toStdString();
    d["corner_radius"] = corner_radius;
    d["right_to_left"] = right_to_left;
    return d;
}

CollageOptions CollageOptions::from_dict(const ordered_json& d) {
    CollageOptions o;
    // Anything but a JSON object gives all defaults. Otherwise each key falls back to the current
    // default passed into json_get or json_qstring.
    if (!d.is_object())
        return o;
    o.layout = json_qstring(d, "layout", o.layout);
    o.columns = json_get<int>(d, "columns", o.columns);
    o.cell_width = json_get<int>(d, "cell_width", o.cell_width);
    o.cell_height = json_get<int>(d, "cell_height", o.cell_height);
    o.spacing = json_get<int>(d, "spacing", o.spacing);
    o.outer_margin = json_get<int>(d, "outer_margin", o.outer_margin);
    auto it = d.find("background");
    // The colour is replaced only when all three entries are integers. Each is clamped to 0–255,
    // so [300, -5, 10] becomes 255, 0, 10.
    if (it != d.end() && it->is_array() && it->size() == 3 && (*it)[0].is_number_integer() &&
        (*it)[1].is_number_integer() && (*it)[2].is_number_integer())
        o.background = Rgb{std::clamp((*it)[0].get<int>(), 0, 255), std::clamp((*it)[1].get<int>(), 0, 255),
                           std::clamp((*it)[2].get<int>(), 0, 255)};
    o.fit = json_qstring(d, "fit", o.fit);
    o.corner_radius = json_get<int>(d, "corner_radius", o.corner_radius);
    o.right_to_left = json_get<bool>(d, "right_to_left", o.right_to_left);
    return o;
}

CollagePlan collage_plan(const QList<QPair<int, int>>& sizes, const CollageOptions& o) {
    const int n = sizes.size();
    // A negative spacing or margin counts as zero in every layout.
    const int gap = std::max(0, o.spacing), margin = std::max(0, o.outer_margin);
    CollagePlan plan;
    if (n == 0)
        return plan;
    if (is_row(o)) {
        // In one row every piece shares one height, at least 40, and keeps its own aspect. A
        // 1600×900 picture at height 700 gets 1600×700/900 = 1244.4, rounded to 1244.
        const int height = std::max(40, o.cell_height);
        QList<int> widths;
        for (const auto& s : sizes)
            widths << std::max(1, round_even(double(s.first) * height / std::max(1, s.second)));
        QList<int> order;
        // order lists input indexes in left-to-right placement order. With right_to_left the last
        // picture goes leftmost, so the first ends at the right, while plan.pieces stays indexed
        // by input order.
        for (int i = 0; i < n; ++i)
            order << (o.right_to_left ? n - 1 - i : i);
        qint64 total = 0;
        for (int w : widths)
            total += w;
        // Widths are summed in 64 bits and the canvas side is capped at INT_MAX, so a very long
        // row cannot overflow int. make_collage then rejects it against MAX_COLLAGE_PIXELS.
        plan.canvas = {int(std::min<qint64>(total + qint64(gap) * (n - 1) + 2 * margin, INT_MAX)), height + 2 * margin};
        // Empty rectangles are added first so the placement loop can write by input index while
        // walking in either direction.
        for (int i = 0; i < n; ++i)
            plan.pieces << QRect();
        int x = margin;
        for (int k : order) {
            plan.pieces[k] = QRect(x, margin, widths[k], height);
            x += widths[k] + gap;
        }
        return plan;
    }
    if (is_column(o)) {
        const int width = std::max(40, o.cell_width);
        int y = margin;
        qint64 total = 0;
        for (const auto& s : sizes) {
            // In one column the width is fixed and each height follows the picture's aspect. A
            // 900×1600 picture at width 700 gets 1244. This layout ignores right_to_left.
            const int h = std::max(1, round_even(double(s.second) * width / std::max(1, s.first)));
            plan.pieces << QRect(margin, y, width, h);
            y += h + gap;
            total += h;
        }
        plan.canvas = {width + 2 * margin, int(std::min<qint64>(total + qint64(gap) * (n - 1) + 2 * margin, INT_MAX))};
        return plan;
    }
    const int columns = grid_columns(n, o);
    // Ceiling division: 7 pictures in 3 columns need 3 rows, and the last row holds one picture.
    const int rows = (n + columns - 1) / columns;
    const auto [cw, ch] = cell_size(o);
    plan.canvas = {int(std::min<qint64>(qint64(columns) * cw + qint64(gap) * (columns - 1) + 2 * margin, INT_MAX)),
                   int(std::min<qint64>(qint64(rows) * ch + qint64(gap) * (rows - 1) + 2 * margin, INT_MAX))};
    for (int i = 0; i < n; ++i) {
        const int row = i / columns;
        int column = i % columns;
        // Right-to-left mirrors the column inside each row. In a short last row the pieces start
        // from the right edge and the left cells stay empty.
        if (o.right_to_left)
            column = columns - 1 - column;
        plan.pieces << QRect(margin + column * (cw + gap), margin + row * (ch + gap), cw, ch);
    }
    return plan;
}

Image _fit_cell(const Image& image, QPair<int, int> cell, const QString& fit, Rgb bg) {
    const auto [cw, ch] = cell;
    const Image rgb = drop_alpha(image);
    // Filling crops first. The four values from _crop_box are passed to crop_image as left, top,
    // right and bottom, and the crop is then resampled to exactly cw×ch.
    if (fit != COLLAGE_FITS[1]) {
        const QList<int> box = _crop_box(rgb.width(), rgb.height(), cw, ch);
        return resize_exact(crop_image(rgb, box[0], box[1], box[2], box[3]), cw, ch, true);
    }
    const auto size = resize_target(rgb.width(), rgb.height(), RESIZE_MODES[2], cw, ch);
    const Image shrunk = resize_exact(rgb, size.first, size.second, true);
    // The shrunk picture is centred with integer division, so an odd leftover goes to the right or
    // bottom. A 465-wide picture in a 700 cell gets offset 117, leaving 117 pixels on the left and
    // 118 on the right.
    const Image framed = _paste_foreground(solid_image(cw, ch, bg, 255), shrunk,
                                           {(cw - shrunk.width()) / 2, (ch - shrunk.height()) / 2});
    // _paste_foreground always returns four bands, and dropping the alpha makes the cell
    // three-band RGB like the cropped path.
    return drop_alpha(framed);
}

Image _rounded(const Image& image, int radius) {
    if (radius <= 0)
        return image;
    // A positive radius goes through QImage and back as RGBA. A radius of zero or less returns the
    // same handle without any conversion.
    return Image::from_qimage(rounded_piece(image.to_qimage(), radius).convertToFormat(QImage::Format_RGBA8888));
}

Image make_collage(const QStringList& paths, const CollageOptions& options, const CollageProgress& progress) {
    if (paths.isEmpty())
        throw UserError(QStringLiteral("هیچ تصویری انتخاب نشده است"));
    const int n = paths.size();
    const bool grid = !is_row(options) && !is_column(options);
    // Grid canvases are known before any picture is opened: refuse an oversized one at once.
    if (grid) {
        QList<QPair<int, int>> unit;
        for (int i = 0; i < n; ++i)
            unit << qMakePair(1, 1);
        const CollagePlan plan = collage_plan(unit, options);
        // The area is computed in 64 bits. For example, 100 pictures with default options make a
        // 10×10 grid: 10×700 + 9×12 + 2×20 = 7148, so 7148×7148 ≈ 51 million pixels, within the
        // limit.
        if (qint64(plan.canvas.first) * plan.canvas.second > MAX_COLLAGE_PIXELS)
            throw UserError(persianize_digits(
                QStringLiteral("کلاژ %1×%2 پیکسل بزرگ‌تر از حد ۴۰۰ مگاپیکسل است")
                    .arg(plan.canvas.first)
                    .arg(plan.canvas.second)));
    }
    // Each picture is reduced to its piece as soon as it is opened.
    QList<Image> pieces;
    QList<QPair<int, int>> sizes;
    for (int i = 0; i < n; ++i) {
        // drop_alpha yields 8-bit sRGB with three bands. Transparency is discarded rather than
        // composited over the background.
        const Image picture = drop_alpha(open_image(paths[i]));
        sizes << qMakePair(picture.width(), picture.height());
        // For row and column layouts, a one-picture plan already gives this picture's piece size:
        // the fixed side comes from the options and the other from its own aspect. Positions come
        // from the full plan later.
        const QRect rect = collage_plan(QList<QPair<int, int>>{sizes.last()}, options).pieces.value(0);
        // Grid pieces are fitted to the cell size. Row and column pieces are resampled to their
        // own computed size, so only these reduced copies stay in memory.
        if (grid)
            pieces << _fit_cell(picture, cell_size(options), options.fit, options.background);
        else
            pieces << resize_exact(picture, rect.width(), rect.height(), true);
        // Progress counts n+1 steps. Each opened picture reports one, and the final step follows
        // the painting.
        if (progress)
            progress(i + 1, n + 1);
    }
    const CollagePlan plan = collage_plan(sizes, options);
    // Row and column canvases are known only once every size has been read, so the limit is
    // checked here. For a grid this repeats the earlier check.
    if (qint64(plan.canvas.first) * plan.canvas.second > MAX_COLLAGE_PIXELS)
        throw UserError(persianize_digits(
            QStringLiteral("کلاژ %1×%2 پیکسل بزرگ‌تر از حد ۴۰۰ مگاپیکسل است")
                .arg(plan.canvas.first)
                .arg(plan.canvas.second)));
    QImage canvas(plan.canvas.first, plan.canvas.second, QImage::Format_RGB32);
    // An allocation that fails leaves QImage null instead of throwing, so null is reported as lack
    // of memory.
    if (canvas.isNull())
        throw UserError(QStringLiteral("حافظه برای ساخت کلاژ کافی نیست"));
    const Rgb bg = options.background;
    canvas.fill(QColor(bg.r, bg.g, bg.b));
    {
        QPainter painter(&canvas);
        for (int i = 0; i < n; ++i)
            painter.drawImage(plan.pieces[i].topLeft(), rounded_piece(pieces[i].to_qimage(), options.corner_radius));
    }
    // The pieces are released before the RGB888 copy is made, so the canvas, its copy and the
    // pieces are not all held together.
    pieces.clear();
    // Format_RGB32 carries a padding byte per pixel. Converting to RGB888 gives three-band RGB for
    // Image.
    const Image result = Image::from_qimage(canvas.convertToFormat(QImage::Format_RGB888));
    if (progress)
        progress(n + 1, n + 1);
    return result;
}

} // namespace tavindo
