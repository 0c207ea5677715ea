// Text watermark and logo stamping with QPainter.
#include "images/stamping.h"

#include "images/fonts.h"
#include "images/image_ops.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <cmath>

namespace tavindo {

namespace {

int round_even(double x) {
    return int(std::nearbyint(x));
}

// Colours are stored as a three-element [r, g, b] array, the shape rgb_from accepts back.
ordered_json rgb_json(Rgb c) {
    return ordered_json::array({c.r, c.g, c.b});
}
// Takes the colour only when the key holds an array of exactly three integers; a missing key, a
// wrong length or any non-integer element such as 12.5 returns the whole fallback rather than a
// partly read colour. Each channel is then clamped, so [300, -5, 12] becomes {255, 0, 12}.
Rgb rgb_from(const ordered_json& d, const char* key, Rgb fallback) {
    auto it = d.find(key);
    if (it == d.end() || !it->is_array() || it->size() != 3)
        return fallback;
    for (const auto& v : *it)
        if (!v.is_number_integer())
            return fallback;
    return Rgb{std::clamp((*it)[0].get<int>(), 0, 255), std::clamp((*it)[1].get<int>(), 0, 255),
               std::clamp((*it)[2].get<int>(), 0, 255)};
}

// A blank text: only white space (Unicode, including the zero-width non-joiner's neighbours).
bool is_blank(const QString& text) {
    // Besides QChar::isSpace, the zero-width space, the zero-width non-joiner and the byte-order
    // mark also count as blank, since they leave no ink; an empty string is blank because the loop
    // never runs.
    for (const QChar c : text)
        if (!c.isSpace() && c != QChar(0x200C) && c != QChar(0x200B) && c != QChar(0xFEFF))
            return false;
    return true;
}

// The picture as a premultiplied ARGB canvas to paint on.
QImage canvas_of(const Image& image) {
    // Painting happens in premultiplied ARGB32, the format QPainter composites in directly;
    // image_of converts the result back to RGBA8888 before wrapping it as an Image.
    return with_alpha(image).to_qimage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

Image image_of(const QImage& canvas) {
    return Image::from_qimage(canvas.convertToFormat(QImage::Format_RGBA8888));
}

// One stamp of the text: optional shadow, then the text, with the ink box's top-left at (x, y).
void stamp_text(QPainter& painter, const QPainterPath& path, int x, int y, Rgb color, int alpha, bool shadow,
                int shadow_offset) {
    const QRectF ink = path.boundingRect();
    // The outline's coordinates are relative to the text origin, so its ink box usually starts
    // right of and above it (negative top). Subtracting the box's left and top moves the ink's
    // corner onto (x, y): for ink.left 2, ink.top −30 and (x, y) = (100, 50), the path is shifted
    // by (98, 80).
    const QPointF at(x - ink.left(), y - ink.top());
    // The shadow is drawn first so the text covers it; it is black, offset down and right by
    // shadow_offset, at 60% of the text's alpha (alpha 140 gives 84).
    if (shadow)
        painter.fillPath(path.translated(at + QPointF(shadow_offset, shadow_offset)),
                         QColor(0, 0, 0, round_even(alpha * 0.6)));
    painter.fillPath(path.translated(at), QColor(color.r, color.g, color.b, alpha));
}

} // namespace

const QList<NamedPosition>& POSITIONS() {
    // Built once on the first call as a function-local static and then shared; _position_offset
    // scans it by name. Each entry gives fractions of the free space: fx 0, 0.5 or 1 for the left,
    // centre or right column, and fy likewise for top, middle or bottom.
    static const QList<NamedPosition> positions = {
        {QStringLiteral("بالا راست"), 1.0, 0.0},  {QStringLiteral("بالا وسط"), 0.5, 0.0},
        {QStringLiteral("بالا چپ"), 0.0, 0.0},    {QStringLiteral("میانه راست"), 1.0, 0.5},
        {QStringLiteral("مرکز"), 0.5, 0.5},       {QStringLiteral("میانه چپ"), 0.0, 0.5},
        {QStringLiteral("پایین راست"), 1.0, 1.0}, {QStringLiteral("پایین وسط"), 0.5, 1.0},
        {QStringLiteral("پایین چپ"), 0.0, 1.0},
    };
    return positions;
}

// Writes every option under the key from_dict reads back, so to_dict followed by from_dict
// round-trips the options.
ordered_json WatermarkOptions::to_dict() const {
    ordered_json d;
    d["text"] = text.toStdString();
    d["position"] = position.toStdString();
    d["size_percent"] = size_percent;
    d["opacity"] = opacity;
    d["color"] = rgb_json(color);
    d["margin_percent"] = margin_percent;
    d["shadow"] = shadow;
    d["tiled"] = tiled;
    d["rotation"] = rotation;
    return d;
}

// Starts from the default-constructed options and replaces each one through the json helpers,
// which are given the current default as fallback; input that is not a JSON object yields the
// defaults unchanged.
WatermarkOptions WatermarkOptions::from_dict(const ordered_json& d) {
    WatermarkOptions o;
    if (!d.is_object())
        return o;
    o.text = json_qstring(d, "text", o.text);
    o.position = json_qstring(d, "position", o.position);
    o.size_percent = json_get<int>(d, "size_percent", o.size_percent);
    o.opacity = json_get<int>(d, "opacity", o.opacity);
    o.color = rgb_from(d, "color", o.color);
    o.margin_percent = json_get<int>(d, "margin_percent", o.margin_percent);
    o.shadow = json_get<bool>(d, "shadow", o.shadow);
    o.tiled = json_get<bool>(d, "tiled", o.tiled);
    o.rotation = json_get<int>(d, "rotation", o.rotation);
    return o;
}

ordered_json LogoOptions::to_dict() const {
    ordered_json d;
    d["logo_path"] = logo_path.toStdString();
    d["position"] = position.toStdString();
    d["size_percent"] = size_percent;
    d["opacity"] = opacity;
    d["margin_percent"] = margin_percent;
    d["custom_x_percent"] = custom_x_percent;
    d["custom_y_percent"] = custom_y_percent;
    d["text"] = text.toStdString();
    d["text_position"] = text_position.toStdString();
    d["text_custom_x_percent"] = text_custom_x_percent;
    d["text_custom_y_percent"] = text_custom_y_percent;
    d["text_size_percent"] = text_size_percent;
    d["text_color"] = rgb_json(text_color);
    d["text_opacity"] = text_opacity;
    d["text_margin_percent"] = text_margin_percent;
    d["text_shadow"] = text_shadow;
    d["text_font"] = text_font.toStdString();
    d["text_custom_font_path"] = text_custom_font_path.toStdString();
    return d;
}

// Same scheme as WatermarkOptions::from_dict: defaults first, each key read with its default as
// fallback, colours through rgb_from, and a non-object input returns the defaults.
LogoOptions LogoOptions::from_dict(const ordered_json& d) {
    LogoOptions o;
    if (!d.is_object())
        return o;
    o.logo_path = json_qstring(d, "logo_path", o.logo_path);
    o.position = json_qstring(d, "position", o.position);
    o.size_percent = json_get<int>(d, "size_percent", o.size_percent);
    o.opacity = json_get<int>(d, "opacity", o.opacity);
    o.margin_percent = json_get<int>(d, "margin_percent", o.margin_percent);
    o.custom_x_percent = json_get<double>(d, "custom_x_percent", o.custom_x_percent);
    o.custom_y_percent = json_get<double>(d, "custom_y_percent", o.custom_y_percent);
    o.text = json_qstring(d, "text", o.text);
    o.text_position = json_qstring(d, "text_position", o.text_position);
    o.text_custom_x_percent = json_get<double>(d, "text_custom_x_percent", o.text_custom_x_percent);
    o.text_custom_y_percent = json_get<double>(d, "text_custom_y_percent", o.text_custom_y_percent);
    o.text_size_percent = json_get<int>(d, "text_size_percent", o.text_size_percent);
    o.text_color = rgb_from(d, "text_color", o.text_color);
    o.text_opacity = json_get<int>(d, "text_opacity", o.text_opacity);
    o.text_margin_percent = json_get<int>(d, "text_margin_percent", o.text_margin_percent);
    o.text_shadow = json_get<bool>(d, "text_shadow", o.text_shadow);
    o.text_font = json_qstring(d, "text_font", o.text_font);
    o.text_custom_font_path = json_qstring(d, "text_custom_font_path", o.text_custom_font_path);
    return o;
}

// Returns the text as it is; both stamping functions still pass their text through it before
// laying it out.
QString shape_persian_for_image(const QString& text) {
    return text;
}

QPair<int, int> _position_offset(QPair<int, int> picture, QPair<int, int> item, const QString& position, int margin,
                                 std::optional<double> custom_x_pct, std::optional<double> custom_y_pct) {
    const int W = picture.first, H = picture.second, w = item.first, h = item.second;
    // The free position needs both percentages; with either one missing it falls through to the
    // named lookup, where FREE_POSITION matches no entry and so lands bottom-right. The free space
    // here ignores the margin: on 1000 px with a 200 px item, 25% gives round(800 × 0.25) = 200.
    // Clamping to 0–100 keeps the item inside the picture.
    if (position == FREE_POSITION && custom_x_pct && custom_y_pct) {
        const int free_w = std::max(0, W - w), free_h = std::max(0, H - h);
        return {round_even(free_w * std::clamp(*custom_x_pct, 0.0, 100.0) / 100.0),
                round_even(free_h * std::clamp(*custom_y_pct, 0.0, 100.0) / 100.0)};
    }
    // Bottom-right (1, 1) is the fallback for any name not found in POSITIONS.
    double fx = 1.0, fy = 1.0;
    for (const NamedPosition& p : POSITIONS())
        if (p.name == position)
            fx = p.fx, fy = p.fy;
    // The item is placed within the picture less the margin on both sides; with W 1000, w 200,
    // margin 30 and fx 0.5 the free width is 740 and x = 30 + 370 = 400. An item wider than that
    // space gets free width 0 and sits at the margin, running past the far side.
    const int free_w = std::max(0, W - w - 2 * margin), free_h = std::max(0, H - h - 2 * margin);
    return {margin + round_even(free_w * fx), margin + round_even(free_h * fy)};
}

QPainterPath text_outline(const QString& text, const QFont& font) {
    QString line = text;
    // Line breaks become spaces so the whole text lays out as the one line created below.
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    QTextLayout layout(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(line.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    // AlignAbsolute stops AlignLeft from being mirrored to the right edge for right-to-left text;
    // placement later relies only on the outline's boundingRect, not on where the layout puts its
    // origin.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine text_line = layout.createLine();
    // No wrapping plus a line width of 10^6 lets the single line hold the whole text.
    if (text_line.isValid())
        text_line.setLineWidth(1e6);
    layout.endLayout();
    QPainterPath path;
    // Winding fill keeps overlapping glyph contours, such as joined letters that touch, filled
    // where even-odd filling would cut holes at the overlaps.
    path.setFillRule(Qt::WindingFill);
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QVector<quint32> glyphs = run.glyphIndexes();
        const QVector<QPointF> positions = run.positions();
        // Each glyph's outline is moved to its position in the layout and added; the index stops
        // at the shorter of the two vectors.
        for (int i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            QPainterPath glyph = raw.pathForGlyph(glyphs[i]);
            glyph.translate(positions[i]);
            path.addPath(glyph);
        }
    }
    return path;
}

WatermarkMetrics watermark_metrics(int W, int H, const WatermarkOptions& o) {
    // Font size is a percentage of the picture's height, at least 10 px; the margin a percentage
    // of the shorter side; the shadow offset one eighteenth of the font size, at least 1; alpha
    // the opacity mapped from 0–100 onto 0–255. For 1920×1080 with 6, 3 and 55: font 65 (64.8
    // rounded), margin 32, shadow 3, alpha 140.
    const int f = std::max(10, round_even(H * std::max(1, o.size_percent) / 100.0));
    return {f, round_even(std::min(W, H) * std::max(0, o.margin_percent) / 100.0), std::max(1, f / 18),
            round_even(255 * std::clamp(o.opacity, 0, 100) / 100.0)};
}

// Renders every stamp into a transparent layer the size of the picture, then composites that layer
// over the picture once at the end.
Image add_text_watermark(const Image& image, const WatermarkOptions& options) {
    if (is_blank(options.text))
        return image;
    const int W = image.width(), H = image.height();
    const WatermarkMetrics m = watermark_metrics(W, H, options);
    const QFont font = _load_image_font(m.font_size);
    const QPainterPath path = text_outline(shape_persian_for_image(options.text.trimmed()), font);
    const QRectF ink = path.boundingRect();
    // The ink box rounded up to whole pixels is the size that placement and tiling work with.
    const int tw = int(std::ceil(ink.width())), th = int(std::ceil(ink.height()));

    QImage layer(W, H, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        if (options.rotation % 360 != 0) {
            // Drawing through the rotation equals rotating the finished layer about its centre with the
            // corners cut off, without resampling the letters.
            painter.translate(W / 2.0, H / 2.0);
            // The option counts degrees counter-clockwise, while QPainter::rotate turns clockwise
            // in the y-down image space, hence the negated angle.
            painter.rotate(-options.rotation);
            painter.translate(-W / 2.0, -H / 2.0);
            // Only what lies inside the unrotated layer is drawn: the tiles beyond its edges (and the
            // layer's corners) are lost, as when the finished layer is turned.
            painter.setClipRect(QRectF(0, 0, W, H));
        }
        if (options.tiled) {
            // Tiles are spaced by the ink size plus two font sizes across and three down, at least
            // 40 px; rows and columns run one step past the edges so a partly visible stamp still
            // covers the border. For W 1000 and a step of 430, x takes 0, 430, 860 and 1290.
            const int step_x = std::max(tw + 2 * m.font_size, 40), step_y = std::max(th + 3 * m.font_size, 40);
            for (int y = 0; y < H + step_y; y += step_y)
                for (int x = 0; x < W + step_x; x += step_x)
                    stamp_text(painter, path, x, y, options.color, m.alpha, options.shadow, m.shadow_offset);
        } else {
            // No custom percentages are passed, so a watermark set to FREE_POSITION falls back to
            // bottom-right.
            const auto at = _position_offset({W, H}, {tw, th}, options.position, m.margin);
            stamp_text(painter, path, at.first, at.second, options.color, m.alpha, options.shadow, m.shadow_offset);
        }
    }
    // The layer's painter ended with its block above, so the layer is complete before it is drawn
    // over the picture.
    QImage canvas = canvas_of(image);
    {
        QPainter painter(&canvas);
        painter.drawImage(0, 0, layer);
    }
    return image_of(canvas);
}

// The logo's width is a percentage of the picture's width and its height follows the logo's aspect
// ratio, each at least 8 px; a zero logo width is treated as 1. For W 2000 at 18% and a 500×250
// logo: 360×180.
QPair<int, int> logo_size(int W, int logo_w, int logo_h, int size_percent) {
    const int tw = std::max(8, round_even(W * std::max(1, size_percent) / 100.0));
    const int th = std::max(8, round_even(double(logo_h) * tw / std::max(1, logo_w)));
    return {tw, th};
}

// Logo and caption are painted into one transparent layer, the caption last so it lies over the
// logo, and that layer is composited over the picture once.
Image add_logo(const Image& image, const std::optional<Image>& logo, const LogoOptions& options) {
    const int W = image.width(), H = image.height();
    QImage layer(W, H, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    // The logo is drawn only when one was given, is not null and a logo path is set; otherwise
    // only the caption, if any, is drawn.
    if (logo && !logo->is_null() && !options.logo_path.isEmpty()) {
        const auto [tw, th] = logo_size(W, logo->width(), logo->height(), options.size_percent);
        QImage mark = resize_exact(with_alpha(*logo), tw, th, true).to_qimage();
        const double o = std::clamp(options.opacity, 0, 100) / 100.0;
        // Below full opacity each pixel's fourth byte is scaled by o, so 200 at 85% becomes 170;
        // this relies on the image from to_qimage having four bytes per pixel with alpha last. At
        // 100% the pass is skipped.
        if (o < 1) {
            for (int y = 0; y < mark.height(); ++y) {
                uchar* row = mark.scanLine(y);
                for (int x = 0; x < mark.width(); ++x)
                    row[4 * x + 3] = uchar(round_even(row[4 * x + 3] * o));
            }
        }
        const int margin = round_even(std::min(W, H) * std::max(0, options.margin_percent) / 100.0);
        const auto at = _position_offset({W, H}, {tw, th}, options.position, margin, options.custom_x_percent,
                                         options.custom_y_percent);
        // Standard "over" through the logo's alpha. Blending every channel of the transparent layer, alpha
        // included (layer + (logo − layer) × a / 255), would pull a half-transparent logo's colours toward the
        // layer's black and darken it; the logo keeps its own colours instead.
        painter.drawImage(at.first, at.second, mark);
    }
    if (!is_blank(options.text)) {
        // The caption's size, alpha, margin and shadow offset follow the same rules as
        // watermark_metrics, from the caption's own percentages; unlike the watermark, it can use
        // the free position through its custom percentages.
        const int f = std::max(10, round_even(H * std::max(1, options.text_size_percent) / 100.0));
        const QFont font = _load_image_font(f, options.text_font, options.text_custom_font_path);
        const QPainterPath path = text_outline(shape_persian_for_image(options.text.trimmed()), font);
        const QRectF ink = path.boundingRect();
        const int alpha = round_even(255 * std::clamp(options.text_opacity, 0, 100) / 100.0);
        const int margin = round_even(std::min(W, H) * std::max(0, options.text_margin_percent) / 100.0);
        const auto at =
            _position_offset({W, H}, {int(std::ceil(ink.width())), int(std::ceil(ink.height()))}, options.text_position,
                             margin, options.text_custom_x_percent, options.text_custom_y_percent);
        stamp_text(painter, path, at.first, at.second, options.text_color, alpha, options.text_shadow,
                   std::max(1, f / 18));
    }
    // Painting on the layer must end before the layer is drawn onto the canvas.
    painter.end();
    QImage canvas = canvas_of(image);
    {
        QPainter p(&canvas);
        p.drawImage(0, 0, layer);
    }
    return image_of(canvas);
}

} // namespace tavindo
