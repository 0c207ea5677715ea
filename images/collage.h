#pragma once
// Several pictures in one: an automatic grid, a grid with a chosen number of columns, one row or one
// column, with spacing, an outer margin, a background colour, two ways of fitting a picture into a cell,
// rounded corners and right-to-left order (the first picture at the right).

#include "common/json.h"
#include "images/image.h"

#include <QPair>
#include <QStringList>
#include <functional>

namespace tavindo {

// Largest collage canvas, in pixels.
inline constexpr long long MAX_COLLAGE_PIXELS = 400LL * 1000 * 1000;

extern const QStringList COLLAGE_LAYOUTS; // automatic grid, chosen columns, one row, one column
extern const QStringList COLLAGE_FITS;    // fill the cell (crop the edges), whole picture (with margins)

struct CollageOptions {
    QString layout = QStringLiteral("شبکه خودکار");
    int columns = 3;
    int cell_width = 700;
    int cell_height = 700;
    int spacing = 12;
    int outer_margin = 20;
    Rgb background{255, 255, 255};
    QString fit = QStringLiteral("پرکردن کامل کادر (کراپ لبه\u200cها)");
    int corner_radius = 0;
    bool right_to_left = true;

    ordered_json to_dict() const;
    static CollageOptions from_dict(const ordered_json& data);
};

// Where each picture goes: the canvas size and, per picture in input order, the top-left corner and size
// of its piece. `sizes` are the pictures' own sizes (needed by the row and column layouts).
struct CollagePlan {
    QPair<int, int> canvas;
    QList<QRect> pieces;
};
CollagePlan collage_plan(const QList<QPair<int, int>>& sizes, const CollageOptions& options);

// progress(done, total): total = pictures + 1, after each picture is opened and once at the end.
using CollageProgress = std::function<void(int done, int total)>;
// An RGB picture. Fails with the first unreadable picture's error (no partial collage), with "هیچ تصویری
// انتخاب نشده است" for an empty list, and when the canvas would exceed MAX_COLLAGE_PIXELS.
Image make_collage(const QStringList& paths, const CollageOptions& options, const CollageProgress& progress = {});

// Exactly cw × ch, RGB: fill = the largest centred region of the cell's ratio, resampled; whole picture =
// shrunk to fit (never enlarged) and centred on the background.
Image _fit_cell(const Image& image, QPair<int, int> cell, const QString& fit, Rgb bg);
// The picture with transparent rounded corners (unchanged when radius ≤ 0).
Image _rounded(const Image& image, int radius);

} // namespace tavindo
