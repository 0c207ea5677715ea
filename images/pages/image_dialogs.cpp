/*
 * Builds the dialogs used while converting images: a crop dialog whose canvas moves a fixed-ratio
 * box over a downscaled picture, and a preview dialog that re-renders the padded or blurred result
 * as the user drags, zooms or changes settings. In the crop path, the slider calls
 * CropCanvas::set_zoom_percent. Every set_rect emits rectChanged, and CropDialog answers by
 * refreshing its preview and mapping the box back to source pixels. In the preview path,
 * DraggableImageLabel reports drags as fractions of the shown picture. SimplePreviewDialog adds
 * these to its offsets, clamped to 0..1, and renders again from the source it built once.
 */
#include "images/pages/image_dialogs.h"

#include "common/digits.h"
#include "common/user_error.h"
#include "images/image_adjust.h"
#include "images/image_ops.h"
#include "images/pages/image_page_util.h"
#include "kit/theme/theme.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/kit.h"

#include <QColorDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace tavindo {

namespace {

int round_even(double v) {
    return int(std::nearbyint(v));
}

QLabel* value_label(int value) {
    // The text is the percentage with Persian digits, and the minimum width stops the label from
    // resizing as the number of digits changes.
    QLabel* label = make_label(persianize_digits(QStringLiteral("%1٪").arg(value)), QStringLiteral("Muted"));
    label->setMinimumWidth(48);
    return label;
}

QSlider* make_slider(int minimum, int maximum, int value) {
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    return slider;
}

} // namespace

// Rows are wrapped with a stride of width*3, so this relies on flatten_to_rgb producing tightly
// packed RGB rows.
QPixmap image_to_qpixmap(const Image& image) {
    const Image rgb = flatten_to_rgb(image);
    const QByteArray bytes = rgb.pixels();
    const QImage wrapped(reinterpret_cast<const uchar*>(bytes.constData()), rgb.width(), rgb.height(), rgb.width() * 3,
                         QImage::Format_RGB888);
    // The QImage only borrows the bytes of the local buffer, so it is deep-copied before the
    // buffer goes out of scope.
    return QPixmap::fromImage(wrapped.copy());
}

// ---------------------------------------------------------------- crop canvas

CropCanvas::CropCanvas(const QPixmap& pixmap, double target_ratio, QWidget* parent)
    : QWidget(parent), pixmap_(pixmap), ratio_(target_ratio <= 0 ? 1.0 : target_ratio) {
    // The canvas is exactly the pixmap's size, so widget coordinates are display-pixel
    // coordinates; the max with 1 avoids a zero-size widget.
    setFixedSize(std::max(1, pixmap_.width()), std::max(1, pixmap_.height()));
    setCursor(Qt::OpenHandCursor);
    // rect_ is still null here, so the first box is the largest one that fits, centred on the
    // pixmap.
    set_zoom_percent(100);
}

// Gives the largest box of the target ratio that fits the pixmap. For example, 400x200 at ratio 1
// gives 200x200, and 300x300 at ratio 2 gives 300x150.
QSizeF CropCanvas::_max_crop_size() const {
    const double pw = std::max(1, pixmap_.width());
    const double ph = std::max(1, pixmap_.height());
    if (pw / ph > ratio_)
        return {ph * ratio_, ph};
    return {pw, pw / ratio_};
}

// Only moves the box and never resizes it. If the box is larger than the pixmap on an axis, the
// upper bound becomes 0 and the box is pinned to that edge.
QRectF CropCanvas::_clamp_rect(QRectF rect) const {
    const double pw = std::max(1, pixmap_.width());
    const double ph = std::max(1, pixmap_.height());
    const double x = std::min(std::max(rect.x(), 0.0), std::max(pw - rect.width(), 0.0));
    const double y = std::min(std::max(rect.y(), 0.0), std::max(ph - rect.height(), 0.0));
    rect.moveTo(x, y);
    return rect;
}

// Every change passes through here, so rectChanged fires even when clamping leaves the box where
// it was.
void CropCanvas::set_rect(const QRectF& rect) {
    rect_ = _clamp_rect(rect);
    update();
    emit rectChanged();
}

// Values below 5 are treated as 5, and the box keeps its current centre before clamping. For
// example, a 400x200 pixmap at ratio 1 and 50% gives a 100x100 box centred on (200,100), with its
// corner at (150,50).
void CropCanvas::set_zoom_percent(int percent) {
    const double f = std::max(percent, 5) / 100.0;
    const QSizeF size = _max_crop_size() * f;
    const QPointF centre = rect_.isNull()
                               ? QPointF(std::max(1, pixmap_.width()) / 2.0, std::max(1, pixmap_.height()) / 2.0)
                               : rect_.center();
    set_rect(QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()));
}

// Keeps the current size and only recentres.
void CropCanvas::reset_to_center() {
    QRectF rect = rect_;
    rect.moveCenter(QPointF(std::max(1, pixmap_.width()) / 2.0, std::max(1, pixmap_.height()) / 2.0));
    set_rect(rect);
}

void CropCanvas::drag_by(QPointF from, QPointF to) {
    set_rect(rect_.translated(to - from));
}

// Dims everything outside the box by filling the widget path minus the rounded frame. It then
// draws the frame and two thirds-lines in each direction.
void CropCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(0, 0, pixmap_);
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    QPainterPath frame;
    frame.addRoundedRect(rect_, 6, 6);
    painter.fillPath(outside.subtracted(frame), QColor(0, 0, 0, 150));
    painter.setPen(QPen(QColor(THEME.p.primary), 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect_, 6, 6);
    painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
    for (int i = 1; i <= 2; ++i) {
        const double x = rect_.left() + rect_.width() * i / 3.0;
        const double y = rect_.top() + rect_.height() * i / 3.0;
        painter.drawLine(QPointF(x, rect_.top()), QPointF(x, rect_.bottom()));
        painter.drawLine(QPointF(rect_.left(), y), QPointF(rect_.right(), y));
    }
}

// A drag only starts inside the box. The press point and the box at that moment are stored, so
// moves translate from the original box and do not accumulate clamping error.
void CropCanvas::mousePressEvent(QMouseEvent* event) {
    if (rect_.contains(event->localPos())) {
        anchor_ = std::make_pair(event->localPos(), rect_);
        setCursor(Qt::ClosedHandCursor);
    }
}

void CropCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!anchor_)
        return;
    // Recomputing from the anchor means dragging back after hitting an edge returns the box
    // exactly to where the pointer is.
    set_rect(anchor_->second.translated(event->localPos() - anchor_->first));
}

void CropCanvas::mouseReleaseEvent(QMouseEvent*) {
    anchor_.reset();
    setCursor(Qt::OpenHandCursor);
}

// ---------------------------------------------------------------- crop dialog

CropDialog::CropDialog(const QString& image_path, double target_ratio, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("پیش‌نمایش و کراپ — %1").arg(QFileInfo(image_path).fileName()));
    setLayoutDirection(Qt::RightToLeft);

    // The display comes from the same opener as the conversion, so the box is in the same (upright) pixels.
    QImage picture;
    // Reading the size or opening the file may throw. Such a failure, or a picture smaller than
    // 2x2, ends as the UserError below.
    try {
        const QPair<int, int> size = upright_size(image_path);
        source_w_ = size.first;
        source_h_ = size.second;
        if (source_w_ >= 2 && source_h_ >= 2) {
            // Asks for at most 520x420, never more than the source size.
            const Image opened = open_image_for_size(image_path, std::min(source_w_, 520), std::min(source_h_, 420));
            picture = opened.to_qimage();
        }
    } catch (const std::exception&) {
        picture = QImage();
    }
    if (picture.isNull() || source_w_ < 2 || source_h_ < 2)
        throw UserError(QStringLiteral("این فایل تصویری قابل خواندن نیست"));
    // scale is display pixels per source pixel, taken from the width. For example, a 2080x1000
    // source shown at 520x250 gives a scale of 0.25.
    display_ = QPixmap::fromImage(picture.scaled(QSize(520, 420), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    scale = double(display_.width()) / std::max(source_w_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(14);
    layout->addWidget(new Banner(
        QStringLiteral(
            "مستطیل روی تصویر را با ماوس بکشید تا ناحیه کراپ جابه‌جا "
            "شود. "
            "پیش‌نمایش خروجی نهایی، زنده به‌روزرسانی می‌شود."),
        Tone::Info));

    canvas = new CropCanvas(display_, target_ratio);
    preview_label = new QLabel;
    preview_label->setObjectName(QStringLiteral("PreviewBox"));
    preview_label->setFixedSize(240, 240);
    preview_label->setAlignment(Qt::AlignCenter);
    size_label = make_label(QString(), QStringLiteral("Muted"), Qt::AlignCenter);
    auto* side = new QVBoxLayout;
    side->setSpacing(8);
    side->addWidget(make_label(QStringLiteral("خروجی نهایی"), QStringLiteral("FieldLabel"), Qt::AlignCenter));
    side->addWidget(preview_label);
    side->addWidget(size_label);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(canvas, 0, Qt::AlignTop);
    top->addLayout(side);
    layout->addLayout(top);

    // The range runs from 20 to 100 percent of the largest box. Inverted appearance flips which
    // end of the track holds 100.
    crop_slider = make_slider(20, 100, 100);
    crop_slider->setInvertedAppearance(true);
    layout->addLayout(field_row(QStringLiteral("میزان کراپ:"), {crop_slider}));

    auto* skip = make_button(QStringLiteral("رد کردن این عکس"), ButtonKind::Text);
    auto* centre = make_button(QStringLiteral("↩ بازگشت به مرکز"), ButtonKind::Outlined);
    auto* accept_btn = make_button(QStringLiteral("✅ تأیید و ذخیره"), ButtonKind::Filled);
    accept_btn->setDefault(true);
    layout->addLayout(row({skip, nullptr, centre, accept_btn}));

    connect(crop_slider, &QSlider::valueChanged, canvas, &CropCanvas::set_zoom_percent);
    connect(canvas, &CropCanvas::rectChanged, this, &CropDialog::update_preview);
    connect(skip, &QPushButton::clicked, this, &QDialog::reject);
    connect(centre, &QPushButton::clicked, canvas, &CropCanvas::reset_to_center);
    connect(accept_btn, &QPushButton::clicked, this, &QDialog::accept);
    // The canvas emitted its first rectChanged in its constructor, before this connection existed,
    // so the preview is filled explicitly here.
    update_preview();
}

void CropDialog::update_preview() {
    // An empty rounded box is skipped, leaving the previous preview in place.
    const QRect shown = canvas->get_crop_rect().toRect();
    if (shown.isEmpty())
        return;
    preview_label->setPixmap(
        display_.copy(shown).scaled(QSize(236, 236), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    const QList<int> box = get_crop_box_original();
    size_label->setText(
        persianize_digits(QStringLiteral("ابعاد خروجی: %1 × %2 پیکسل").arg(box[2] - box[0]).arg(box[3] - box[1])));
}

// Divides the display box by scale and rounds it. left and top are clamped into the image, while
// right and bottom are capped at the source size but kept at least one pixel past left and top, so
// the box is never empty. For example, at scale 0.25, a left of 10 and a width of 100 give 40 and
// 440.
QList<int> CropDialog::get_crop_box_original() const {
    // A zero scale falls back to 1 so the division cannot fail.
    const double s = scale == 0 ? 1.0 : scale;
    const QRectF r = canvas->get_crop_rect();
    const int left = std::clamp(round_even(r.left() / s), 0, source_w_ - 1);
    const int top = std::clamp(round_even(r.top() / s), 0, source_h_ - 1);
    const int right = std::max(std::min(round_even((r.left() + r.width()) / s), source_w_), left + 1);
    const int bottom = std::max(std::min(round_even((r.top() + r.height()) / s), source_h_), top + 1);
    return {left, top, right, bottom};
}

// ---------------------------------------------------------------- drag label

DraggableImageLabel::DraggableImageLabel(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::OpenHandCursor);
}

// A drag here starts anywhere on the label, unlike the crop canvas.
void DraggableImageLabel::mousePressEvent(QMouseEvent* event) {
    last_ = event->localPos();
    setCursor(Qt::ClosedHandCursor);
}

void DraggableImageLabel::mouseMoveEvent(QMouseEvent* event) {
    if (!last_)
        return;
    // The delta is measured from the previous move rather than from the press, so the receiver
    // adds it up.
    const QPointF delta = event->localPos() - *last_;
    last_ = event->localPos();
    const QPixmap shown = pixmap(Qt::ReturnByValue);
    // Deltas are fractions of the shown pixmap, or of the label if it has none. For example,
    // moving 101 px over a 404 px wide pixmap emits 0.25.
    const double w = std::max(1, !shown.isNull() ? shown.width() : width());
    const double h = std::max(1, !shown.isNull() ? shown.height() : height());
    emit dragDelta(delta.x() / w, delta.y() / h);
}

void DraggableImageLabel::mouseReleaseEvent(QMouseEvent*) {
    last_.reset();
    setCursor(Qt::OpenHandCursor);
}

// ---------------------------------------------------------------- preview dialog

SimplePreviewDialog::SimplePreviewDialog(const QString& image_path, QPair<int, int> ratio, const QString& mode_,
                                         int initial_blur_percent, int initial_zoom_percent,
                                         double initial_offset_x_frac, double initial_offset_y_frac,
                                         Rgb initial_pad_bg_color, QWidget* parent)
    : QDialog(parent), mode(mode_), target_ratio(ratio), blur_percent(initial_blur_percent),
      zoom_percent(initial_zoom_percent), offset_x_frac(initial_offset_x_frac), offset_y_frac(initial_offset_y_frac),
      pad_bg_color(initial_pad_bg_color) {
    setWindowTitle(QStringLiteral("پیش‌نمایش خروجی — %1").arg(QFileInfo(image_path).fileName()));
    setLayoutDirection(Qt::RightToLeft);
    // Every render works from this source, built once when the dialog opens.
    source_ = make_preview_source(image_path, 480);
    // The mode decides the extra control: a blur slider for "blur", and a background colour swatch
    // otherwise.
    const bool blur = mode == QStringLiteral("blur");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(14);
    QString help = QStringLiteral(
        "این پیش‌نمایش دقیقاً همان چیزی است که ذخیره خواهد شد. عکس را با "
        "ماوس "
        "بکشید "
        "تا "
        "داخل قاب جابه‌جا شود و با اسلایدر «زوم عکس» اندازه‌اش را "
        "تنظیم "
        "کنید.");
    if (blur)
        help += QStringLiteral(" با «میزان تاری» هم شدت تاری حاشیه را عوض کنید.");
    layout->addWidget(new Banner(help, Tone::Info));

    preview_label = new DraggableImageLabel;
    preview_label->setObjectName(QStringLiteral("PreviewBox"));
    preview_label->setFixedSize(420, 420);
    preview_label->setAlignment(Qt::AlignCenter);
    layout->addLayout(row({nullptr, preview_label, nullptr}));

    zoom_slider = make_slider(30, 250, zoom_percent);
    QLabel* zoom_value = value_label(zoom_percent);
    layout->addLayout(field_row(QStringLiteral("زوم عکس:"), {zoom_slider, zoom_value}));
    // Each change updates the stored zoom and its label, then renders again immediately.
    connect(zoom_slider, &QSlider::valueChanged, this, [this, zoom_value](int v) {
        zoom_percent = v;
        zoom_value->setText(persianize_digits(QStringLiteral("%1٪").arg(v)));
        render();
    });
    if (blur) {
        blur_slider = make_slider(0, 100, blur_percent);
        QLabel* blur_value = value_label(blur_percent);
        layout->addLayout(field_row(QStringLiteral("میزان تاری:"), {blur_slider, blur_value}));
        connect(blur_slider, &QSlider::valueChanged, this, [this, blur_value](int v) {
            blur_percent = v;
            blur_value->setText(persianize_digits(QStringLiteral("%1٪").arg(v)));
            render();
        });
    } else {
        color_button = make_color_swatch(to_qcolor(pad_bg_color));
        color_label_ = make_label(color_code(to_qcolor(pad_bg_color)), QStringLiteral("Muted"));
        layout->addLayout(
            field_row(QStringLiteral("رنگ پس‌زمینه:"), {color_button, color_label_, nullptr}));
        connect(color_button, &QPushButton::clicked, this, &SimplePreviewDialog::pick_color);
    }

    auto* skip = make_button(QStringLiteral("رد کردن این عکس"), ButtonKind::Text);
    center_button = make_button(QStringLiteral("🎯 وسط‌چین"), ButtonKind::Outlined);
    auto* reset_zoom = make_button(QStringLiteral("↩ بازنشانی زوم"), ButtonKind::Outlined);
    auto* accept_btn = make_button(QStringLiteral("✅ تأیید و ذخیره"), ButtonKind::Filled);
    accept_btn->setDefault(true);
    layout->addLayout(row({skip, nullptr, center_button, reset_zoom, accept_btn}));
    connect(skip, &QPushButton::clicked, this, &QDialog::reject);
    // Sets both offsets to 0.5, which puts the picture in the middle of the frame.
    connect(center_button, &QPushButton::clicked, this, [this] {
        offset_x_frac = 0.5;
        offset_y_frac = 0.5;
        render();
    });
    // Setting the slider triggers its valueChanged handler, which renders. If the slider is
    // already at 100, no signal fires and nothing needs redrawing.
    connect(reset_zoom, &QPushButton::clicked, this, [this] { zoom_slider->setValue(100); });
    connect(accept_btn, &QPushButton::clicked, this, &QDialog::accept);
    connect(preview_label, &DraggableImageLabel::dragDelta, this, &SimplePreviewDialog::on_drag);
    render();
}

void SimplePreviewDialog::on_drag(double dx, double dy) {
    // Drags accumulate into the offsets and stay within 0..1. For example, 0.5 plus 0.25 gives
    // 0.75, and further drags past the edge stay at 1.
    offset_x_frac = std::clamp(offset_x_frac + dx, 0.0, 1.0);
    offset_y_frac = std::clamp(offset_y_frac + dy, 0.0, 1.0);
    render();
}

void SimplePreviewDialog::render() {
    // Any mode other than "blur" takes the padding path.
    const Image result = mode == QStringLiteral("blur")
                             ? _apply_blur_background(source_, target_ratio.first, target_ratio.second, blur_percent,
                                                      zoom_percent, offset_x_frac, offset_y_frac)
                             : _apply_pad(source_, target_ratio.first, target_ratio.second, zoom_percent, offset_x_frac,
                                          offset_y_frac, pad_bg_color);
    preview_label->setPixmap(
        image_to_qpixmap(result).scaled(QSize(404, 404), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void SimplePreviewDialog::pick_color() {
    // In non-interactive runs, no colour dialog is shown and the colour is left unchanged.
    if (dialog_seams::noninteractive())
        return;
    const QColor chosen =
        QColorDialog::getColor(to_qcolor(pad_bg_color), this, QStringLiteral("انتخاب رنگ پس‌زمینه"));
    // Cancelling the colour dialog returns an invalid colour, which leaves everything as it was.
    if (!chosen.isValid())
        return;
    // The swatch, the code label and the render are all updated together, so they always show the
    // same colour.
    pad_bg_color = to_rgb(chosen);
    style_color_swatch(color_button, chosen);
    color_label_->setText(color_code(chosen));
    render();
}

} // namespace tavindo
