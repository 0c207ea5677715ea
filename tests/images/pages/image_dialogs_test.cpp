/*
 * Tests the crop and preview dialogs built from a picture on disk, and the conversion of an Image
 * into a QPixmap. Each test writes solid PNGs into its own temporary folder. CropDialog maps
 * between a scaled canvas and original pixels, so its tests check the canvas size, the scale and
 * both forms of the crop box. SimplePreviewDialog builds only the controls of its mode and keeps
 * pan offsets as fractions.
 */
#include "common/user_error.h"
#include "images/image_ops.h"
#include "images/pages/image_dialogs.h"
#include "tests/images/image_test_util.h"
#include "tests/support/page_helpers.h"

#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

class ImageDialogsTest : public ::testing::Test {
protected:
    // Writes a solid w × h PNG into the temporary folder, so each test controls the picture's
    // exact size.
    QString picture(int w, int h, const QString& name = QStringLiteral("p.png")) {
        const QString path = dir.filePath(name);
        save_image(test::solid(w, h, {200, 120, 40, 255}), path, QStringLiteral("PNG"), 90);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(ImageDialogsTest, CropDialogOpensWithTheLargestCentredFrame) {
    CropDialog dialog(picture(4000, 3000), 1.0);
    // A 4000 × 3000 picture is fitted into 520 wide, giving scale 520 / 4000 = 0.13 and a height
    // of 3000 × 0.13 = 390.
    EXPECT_EQ(dialog.canvas->size(), QSize(520, 390));
    EXPECT_DOUBLE_EQ(dialog.scale, 0.13);
    const QRectF rect = dialog.canvas->get_crop_rect();
    EXPECT_DOUBLE_EQ(rect.width(), 390);
    EXPECT_DOUBLE_EQ(rect.height(), 390);
    // A square frame as tall as the canvas is 390 wide, and centring it leaves (520 − 390) / 2 =
    // 65 on the left.
    EXPECT_DOUBLE_EQ(rect.left(), 65);
    // Dividing by the scale maps the frame back: 65 / 0.13 = 500 and (65 + 390) / 0.13 = 3500,
    // across the full 3000 height.
    EXPECT_EQ(dialog.get_crop_box_original(), (QList<int>{500, 0, 3500, 3000}));
    EXPECT_EQ(dialog.size_label->text(), QStringLiteral("ابعاد خروجی: ۳۰۰۰ × ۳۰۰۰ پیکسل"));
}

TEST_F(ImageDialogsTest, CropAmountShrinksAroundTheCentreAndDraggingStopsAtTheEdge) {
    CropDialog dialog(picture(520, 390), 1.0); // shown at its own size
    // At 20 the frame is 20% of its largest size, 390 × 0.2 = 78 wide, and stays centred on the
    // canvas at (260, 195).
    dialog.crop_slider->setValue(20);
    const QRectF small = dialog.canvas->get_crop_rect();
    EXPECT_NEAR(small.width(), 390 * 0.2, 1e-9);
    EXPECT_NEAR(small.center().x(), 260, 1e-9);
    EXPECT_NEAR(small.center().y(), 195, 1e-9);
    // A drag far beyond the canvas is clamped so the frame touches the left and bottom edges.
    dialog.canvas->drag_by(QPointF(0, 0), QPointF(-1000, 5000));
    const QRectF moved = dialog.canvas->get_crop_rect();
    EXPECT_DOUBLE_EQ(moved.left(), 0);
    EXPECT_DOUBLE_EQ(moved.bottom(), 390);
}

TEST_F(ImageDialogsTest, UnreadableOrOnePixelPicturesCannotBeCropped) {
    const QString junk = dir.filePath(QStringLiteral("junk.jpg"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    // Both a file that cannot be decoded and a picture one pixel wide must make the constructor
    // throw UserError with the same message; reaching ADD_FAILURE means it did not throw.
    for (const QString& path : {junk, picture(1, 50, QStringLiteral("thin.png"))}) {
        try {
            CropDialog dialog(path, 1.0);
            ADD_FAILURE() << path.toStdString();
        } catch (const UserError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("این فایل تصویری قابل خواندن نیست"));
        }
    }
}

TEST_F(ImageDialogsTest, PreviewDialogShowsOnlyTheRowsOfItsMode) {
    // Pad mode builds the colour button and no blur slider; blur mode builds the reverse, so
    // absent controls are null pointers.
    SimplePreviewDialog pad(picture(60, 40), {1, 1}, QStringLiteral("pad"), 50);
    EXPECT_EQ(pad.blur_slider, nullptr);
    EXPECT_NE(pad.color_button, nullptr);
    SimplePreviewDialog blur(picture(60, 40), {1, 1}, QStringLiteral("blur"), 30);
    EXPECT_NE(blur.blur_slider, nullptr);
    EXPECT_EQ(blur.color_button, nullptr);
    EXPECT_EQ(blur.blur_slider->value(), 30);
    // The preview is rendered during construction, so the label already holds a pixmap.
    EXPECT_FALSE(blur.preview_label->pixmap(Qt::ReturnByValue).isNull());
}

TEST_F(ImageDialogsTest, DraggingClampsTheOffsetsAndCentringKeepsTheZoom) {
    SimplePreviewDialog dialog(picture(60, 40), {1, 1}, QStringLiteral("pad"), 50, 150);
    // Offsets are fractions clamped to 0 … 1, so a drag of 5 in x and −5 in y ends at 1.0 and 0.0.
    dialog.on_drag(5.0, -5.0);
    EXPECT_DOUBLE_EQ(dialog.offset_x_frac, 1.0);
    EXPECT_DOUBLE_EQ(dialog.offset_y_frac, 0.0);
    // Centring puts both fractions back to 0.5 and leaves the zoom of 150 given to the constructor
    // unchanged.
    dialog.center_button->click();
    EXPECT_DOUBLE_EQ(dialog.offset_x_frac, 0.5);
    EXPECT_DOUBLE_EQ(dialog.offset_y_frac, 0.5);
    EXPECT_EQ(dialog.zoom_percent, 150);
}

TEST_F(ImageDialogsTest, PixmapKeepsThePixels) {
    // Checks size and the colour of the last pixel, so both the row length and the channel order
    // survive the conversion.
    const QPixmap pixmap = image_to_qpixmap(test::solid(5, 3, {10, 20, 30, 255}));
    ASSERT_EQ(pixmap.size(), QSize(5, 3));
    EXPECT_EQ(QColor(pixmap.toImage().pixel(4, 2)), QColor(10, 20, 30));
}

} // namespace
