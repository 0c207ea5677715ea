#pragma once
// The dialogs in which one picture is checked before the convert page saves it: a crop dialog (a frame of
// the target ratio dragged and sized over the picture) and a preview dialog for solid and blurred margins
// (the picture dragged and zoomed inside the new frame). Both show live what will be written.

#include "images/image.h"

#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <optional>

class QSlider;

namespace tavindo {

// An in-memory picture as a pixmap (RGB, a deep copy).
QPixmap image_to_qpixmap(const Image& image);

class CropCanvas : public QWidget {
    Q_OBJECT
public:
    CropCanvas(const QPixmap& pixmap, double target_ratio, QWidget* parent = nullptr);
    void set_zoom_percent(int percent);
    void reset_to_center();
    QRectF get_crop_rect() const { return rect_; }
    // Moves the frame as a drag from `from` to `to` would (display pixels).
    void drag_by(QPointF from, QPointF to);

signals:
    void rectChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QSizeF _max_crop_size() const;
    QRectF _clamp_rect(QRectF rect) const;
    void set_rect(const QRectF& rect);

    QPixmap pixmap_;
    double ratio_ = 1.0;
    QRectF rect_;
    std::optional<std::pair<QPointF, QRectF>> anchor_;
};

class CropDialog : public QDialog {
    Q_OBJECT
public:
    // Throws UserError for a picture that cannot be read or is narrower or lower than 2 pixels.
    CropDialog(const QString& image_path, double target_ratio, QWidget* parent = nullptr);
    // (left, top, right, bottom) in pixels of the upright picture.
    QList<int> get_crop_box_original() const;

    CropCanvas* canvas = nullptr;
    QLabel* preview_label = nullptr;
    QLabel* size_label = nullptr;
    QSlider* crop_slider = nullptr;
    double scale = 1.0;

private:
    void update_preview();

    int source_w_ = 0;
    int source_h_ = 0;
    QPixmap display_;
};

class DraggableImageLabel : public QLabel {
    Q_OBJECT
public:
    explicit DraggableImageLabel(QWidget* parent = nullptr);

signals:
    void dragDelta(double dx, double dy);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<QPointF> last_;
};

class SimplePreviewDialog : public QDialog {
    Q_OBJECT
public:
    // Throws what open_image throws.
    SimplePreviewDialog(const QString& image_path, QPair<int, int> target_ratio, const QString& mode,
                        int initial_blur_percent, int initial_zoom_percent = 100, double initial_offset_x_frac = 0.5,
                        double initial_offset_y_frac = 0.5, Rgb initial_pad_bg_color = Rgb{255, 255, 255},
                        QWidget* parent = nullptr);

    QString mode;
    QPair<int, int> target_ratio;
    int blur_percent = 50;
    int zoom_percent = 100;
    double offset_x_frac = 0.5;
    double offset_y_frac = 0.5;
    Rgb pad_bg_color{255, 255, 255};

    DraggableImageLabel* preview_label = nullptr;
    QSlider* zoom_slider = nullptr;
    QSlider* blur_slider = nullptr;      // blur mode only
    QPushButton* color_button = nullptr; // pad mode only
    QPushButton* center_button = nullptr;

    void on_drag(double dx, double dy);
    void render();

private:
    void pick_color();

    Image source_;
    QLabel* color_label_ = nullptr;
};

} // namespace tavindo
