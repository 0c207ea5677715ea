#pragma once
// Text and logos on pictures: nine named positions plus a free one, a text watermark (single or tiled,
// with shadow and rotation) and a logo with an optional caption. Text is drawn with QPainter from its
// logical order: Qt shapes Persian and lays it out right to left itself. Pure functions, safe on any
// thread (a QGuiApplication must exist: fonts need the platform font database).

#include "common/json.h"
#include "images/image.h"

#include <QList>
#include <QPainterPath>
#include <QPair>
#include <QString>
#include <optional>

namespace tavindo {

struct NamedPosition {
    QString name;
    double fx; // 0 = left, 1 = right
    double fy; // 0 = top, 1 = bottom
};
// The nine anchors, in order.
const QList<NamedPosition>& POSITIONS();
inline const QString FREE_POSITION = QStringLiteral("موقعیت آزاد (دلخواه)");

struct WatermarkOptions {
    QString text;
    QString position = QStringLiteral("پایین راست");
    int size_percent = 6; // font size, % of the picture's height
    int opacity = 55;
    Rgb color{255, 255, 255};
    int margin_percent = 3; // % of the shorter side
    bool shadow = true;
    bool tiled = false;
    int rotation = 0; // degrees, counter-clockwise

    ordered_json to_dict() const;
    static WatermarkOptions from_dict(const ordered_json& data);
};

struct LogoOptions {
    QString logo_path;
    QString position = QStringLiteral("پایین راست");
    int size_percent = 18; // logo width, % of the picture's width
    int opacity = 85;
    int margin_percent = 3;
    double custom_x_percent = 50.0;
    double custom_y_percent = 50.0;
    QString text;
    QString text_position = QStringLiteral("پایین چپ");
    double text_custom_x_percent = 50.0;
    double text_custom_y_percent = 50.0;
    int text_size_percent = 5;
    Rgb text_color{255, 255, 255};
    int text_opacity = 90;
    int text_margin_percent = 3;
    bool text_shadow = true;
    QString text_font = QStringLiteral("وزیرمتن ضخیم");
    QString text_custom_font_path;

    ordered_json to_dict() const;
    static LogoOptions from_dict(const ordered_json& data);
};

// Qt shapes and orders Arabic-script text itself, so text stays in logical order; kept for callers that
// draw through other engines' conventions. Always available.
QString shape_persian_for_image(const QString& text);
inline bool persian_shaping_available() {
    return true;
}

// Top-left corner of a w×h item on a W×H picture: a named anchor inside the margin, or the free position
// from two percentages (margin unused).
QPair<int, int> _position_offset(QPair<int, int> picture, QPair<int, int> item, const QString& position, int margin,
                                 std::optional<double> custom_x_pct = std::nullopt,
                                 std::optional<double> custom_y_pct = std::nullopt);

// The outline of `text` laid out on one line (paragraph direction from its first strong character), with
// its baseline origin at (0, 0); its boundingRect() is the ink box.
QPainterPath text_outline(const QString& text, const QFont& font);

// Sizes used by the watermark for a W×H picture: font size, margin, shadow offset.
struct WatermarkMetrics {
    int font_size;
    int margin;
    int shadow_offset;
    int alpha;
};
WatermarkMetrics watermark_metrics(int W, int H, const WatermarkOptions& options);

// RGBA result; the input itself when the text is blank.
Image add_text_watermark(const Image& image, const WatermarkOptions& options);
// Logo target size on a picture W pixels wide.
QPair<int, int> logo_size(int W, int logo_w, int logo_h, int size_percent);
// RGBA result. The logo keeps its colours: its alpha (times the opacity) decides how much it covers.
Image add_logo(const Image& image, const std::optional<Image>& logo, const LogoOptions& options);

} // namespace tavindo
