// Collage layouts: canvas sizes, piece positions, right-to-left order, fitting and failures.
#include "common/user_error.h"
#include "images/collage.h"
#include "images/image_ops.h"
#include "tests/images/image_test_util.h"

#include <gtest/gtest.h>

using namespace tavindo;
using namespace tavindo::test;

namespace {

// Pictures of distinct colours written as PNG files.
QStringList write_pictures(const QTemporaryDir& dir, const QList<QPair<int, int>>& sizes) {
    // Five colours, and picture i takes colours[i % 5], so up to five pictures are told apart by
    // colour and a sixth repeats red. Each call writes p0.png, p1.png… into the given folder, so a
    // second call on the same folder overwrites the first call's files.
    static const std::array<int, 4> colours[] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}, {0, 255, 255, 255}};
    QStringList paths;
    for (int i = 0; i < sizes.size(); ++i) {
        const QString path = dir.filePath(QStringLiteral("p%1.png").arg(i));
        save_image(solid(sizes[i].first, sizes[i].second, colours[i % 5]), path, QStringLiteral("PNG"));
        paths << path;
    }
    return paths;
}

} // namespace

// Every case uses 10 × 10 pictures, so only the count sets the grid. The expected width is columns
// × 700 plus 12 between columns plus 20 on each side: 7 pictures → 3 columns → 2100 + 24 + 40 =
// 2164. The pairs fix the steps: 2–6 pictures take 2 columns, 7–12 take 3, 13–20 take 4.
TEST(CollagePlan, AutomaticGridColumns) {
    const std::pair<int, int> cases[] = {{1, 1}, {2, 1}, {3, 2}, {6, 2}, {7, 3}, {12, 3}, {13, 4}, {20, 4}};
    for (auto [n, columns] : cases) {
        QList<QPair<int, int>> sizes;
        for (int i = 0; i < n; ++i)
            sizes << qMakePair(10, 10);
        const CollagePlan plan = collage_plan(sizes, CollageOptions{});
        EXPECT_EQ(plan.canvas.first, columns * 700 + 12 * (columns - 1) + 40) << n;
    }
}

// Out-of-range options are not refused: a width of 10 and a height of −5 both come out as 40-pixel
// cells, and negative spacing and margin as 0. Layout 1 honours columns = 4 even for two pictures,
// so the canvas is 4 × 40 = 160 by 40.
TEST(CollagePlan, EdgeValues) {
    CollageOptions o;
    o.cell_width = 10;
    o.cell_height = -5;
    o.spacing = -3;
    o.outer_margin = -1;
    o.layout = COLLAGE_LAYOUTS[1];
    o.columns = 4;
    const CollagePlan plan = collage_plan({{5, 5}, {5, 5}}, o);
    EXPECT_EQ(plan.canvas, (QPair<int, int>{160, 40}));
    // Right to left: the two pictures take the right-hand cells, the left ones stay empty.
    EXPECT_EQ(plan.pieces[0], QRect(120, 0, 40, 40));
    EXPECT_EQ(plan.pieces[1], QRect(80, 0, 40, 40));
    // Right to left is on in the default options; clearing it moves the first picture to the
    // leftmost cell.
    o.right_to_left = false;
    EXPECT_EQ(collage_plan({{5, 5}, {5, 5}}, o).pieces[0], QRect(0, 0, 40, 40));
}

// Layout 3 stacks the pictures at the cell width: 200 × 100 is scaled to 100 × 50 and 100 × 300
// keeps its size, so the second starts at 20 + 50 + 12 = 82. The default right-to-left setting
// does not mirror a single column.
TEST(CollagePlan, ColumnIsNeverReversed) {
    CollageOptions o;
    o.layout = COLLAGE_LAYOUTS[3];
    o.cell_width = 100;
    const CollagePlan plan = collage_plan({{200, 100}, {100, 300}}, o);
    EXPECT_EQ(plan.canvas, (QPair<int, int>{140, 20 + 50 + 12 + 300 + 20}));
    EXPECT_EQ(plan.pieces[0], QRect(20, 20, 100, 50));
    EXPECT_EQ(plan.pieces[1], QRect(20, 82, 100, 300));
}

TEST(Collage, FivePicturesInTheDefaultGrid) {
    QTemporaryDir dir;
    const QStringList paths = write_pictures(dir, {{300, 200}, {200, 300}, {100, 100}, {400, 100}, {50, 60}});
    QList<QPair<int, int>> calls;
    // The callback receives (done, total); five pictures give a total of six steps, reported one
    // by one starting at 1.
    const Image out = make_collage(paths, CollageOptions{}, [&](int d, int t) { calls << qMakePair(d, t); });
    // Five pictures take 2 columns and 3 rows of 700-pixel cells: 2 × 700 + 12 + 40 = 1452 wide
    // and 3 × 700 + 2 × 12 + 40 = 2164 high.
    EXPECT_EQ(out.width(), 1452);
    EXPECT_EQ(out.height(), 2164);
    EXPECT_EQ(out.mode(), PixelMode::Rgb);
    // Probes sit at cell centres, 20 + 350 from the edges. Right to left, the second picture fills
    // the top-left cell, and the sixth cell, bottom left, has no picture and shows the white
    // background.
    EXPECT_EQ(pixel_at(out, 1452 - 20 - 350, 20 + 350), (std::array<int, 4>{255, 0, 0, 255})); // first: top right
    EXPECT_EQ(pixel_at(out, 20 + 350, 20 + 350), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixel_at(out, 20 + 350, 2164 - 20 - 350), (std::array<int, 4>{255, 255, 255, 255})); // empty cell
    EXPECT_EQ(calls, (QList<QPair<int, int>>{{1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}}));
}

// Layout 2 sets every picture to a 700-pixel height: 300 × 300 becomes 700 × 700 and 400 × 300
// becomes 933 wide, so the width is 20 + 933 + 12 + 700 + 20 = 1685 and the height 700 + 40 = 740.
// Right to left, the first picture is the right-hand one, centred at 20 + 700 + 12 + 466.
TEST(Collage, RowRightToLeft) {
    QTemporaryDir dir;
    const QStringList paths = write_pictures(dir, {{400, 300}, {300, 300}});
    CollageOptions o;
    o.layout = COLLAGE_LAYOUTS[2];
    const Image out = make_collage(paths, o);
    EXPECT_EQ(out.width(), 1685);
    EXPECT_EQ(out.height(), 740);
    EXPECT_EQ(pixel_at(out, 20 + 350, 370), (std::array<int, 4>{0, 255, 0, 255})); // second at the left
    EXPECT_EQ(pixel_at(out, 20 + 700 + 12 + 466, 370), (std::array<int, 4>{255, 0, 0, 255}));
}

// Fit 1 scales the whole picture into the cell: 200 × 100 becomes 100 × 50, on rows 25–74, with
// the black background above and below. A radius of 500 rounds the piece's ends, so (1, 30), just
// inside the left edge near the picture's top, shows black.
TEST(Collage, WholePictureFitAndRoundCorners) {
    QTemporaryDir dir;
    const QStringList paths = write_pictures(dir, {{200, 100}});
    CollageOptions o;
    o.fit = COLLAGE_FITS[1];
    o.cell_width = o.cell_height = 100;
    o.outer_margin = 0;
    o.background = Rgb{0, 0, 0};
    o.corner_radius = 500; // more than half a side: fully rounded ends
    const Image out = make_collage(paths, o);
    EXPECT_EQ(out.width(), 100);
    EXPECT_EQ(pixel_at(out, 50, 10), (std::array<int, 4>{0, 0, 0, 255}));   // margin above the picture
    EXPECT_EQ(pixel_at(out, 50, 50), (std::array<int, 4>{255, 0, 0, 255})); // picture 100×50 centred
    EXPECT_EQ(pixel_at(out, 1, 30), (std::array<int, 4>{0, 0, 0, 255}));    // rounded away
    // With the same fit, _fit_cell keeps a 20 × 10 picture at its own size, centred on rows 45–54,
    // so (50, 40) falls in the given background.
    const Image cell = _fit_cell(solid(20, 10, {9, 9, 9, 255}), {100, 100}, COLLAGE_FITS[1], Rgb{1, 1, 1});
    EXPECT_EQ(pixel_at(cell, 50, 50), (std::array<int, 4>{9, 9, 9, 255})); // never enlarged
    EXPECT_EQ(pixel_at(cell, 50, 40), (std::array<int, 4>{1, 1, 1, 255}));
}

// An empty list, one missing path among good ones, and 30000 × 30000 cells each end in a
// UserError. The last call rewrites p0.png in the same folder.
TEST(Collage, Failures) {
    EXPECT_THROW(make_collage({}, CollageOptions{}), UserError);
    QTemporaryDir dir;
    QStringList paths = write_pictures(dir, {{10, 10}});
    paths << dir.filePath(QStringLiteral("missing.jpg"));
    EXPECT_THROW(make_collage(paths, CollageOptions{}), UserError);
    CollageOptions huge;
    huge.cell_width = huge.cell_height = 30000;
    EXPECT_THROW(make_collage(write_pictures(dir, {{10, 10}}), huge), UserError);
}
