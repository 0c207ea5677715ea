/*
 * Runs the live light-and-colour dialog around one AdjustPreset held in preset_, which is the
 * value result_preset returns. Picking a list row copies that table preset into preset_ and pushes
 * it to the sliders; moving a slider or the grayscale box rebuilds preset_ from the controls under
 * the manual name. Both paths restart one single-shot timer, and render_preview then applies
 * preset_ to source_, a reduced copy of the picture made once. syncing_ stops set_controls' own
 * slider moves from being read back as manual edits.
 */
#include "images/pages/image_adjust_dialog.h"

#include "images/pages/image_dialogs.h"
#include "kit/widgets/kit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace tavindo {

namespace {

// One slider row: its key in the sliders map, its visible label, and its integer range and start
// value.
struct SliderSpec {
    const char* key;
    const char* label;
    int minimum, maximum, start;
};

// Every slider but temperature holds hundredths: brightness 30..200 stands for a factor of
// 0.30..2.00. Temperature is whole units from -100 to 100.
const SliderSpec SLIDERS[] = {
    {"brightness", "روشنایی", 30, 200, 100},   {"contrast", "کنتراست", 30, 220, 100},
    {"saturation", "اشباع رنگ", 0, 250, 100},  {"sharpness", "شارپنس", 0, 300, 100},
    {"temperature", "دمای رنگ", -100, 100, 0}, {"vignette", "وینیت (تاریکی لبه)", 0, 100, 0},
};

// Turns a factor into slider units by rounding, so 1.15 becomes 115 even when 1.15 × 100 comes out
// as 114.99….
int r100(double v) {
    return int(std::nearbyint(v * 100));
}

} // namespace

// preset_ starts as the given preset or, with none, the first table entry; source_ is built once,
// with 560 passed to make_preview_source, and every render reuses it.
ImageAdjustDialog::ImageAdjustDialog(const QString& image_path, const std::optional<AdjustPreset>& preset,
                                     QWidget* parent)
    : QDialog(parent), preset_(preset ? *preset : ADJUST_PRESETS().first()) {
    setWindowTitle(QStringLiteral("ویرایش نور و رنگ"));
    setLayoutDirection(Qt::RightToLeft);
    source_ = make_preview_source(image_path, 560);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(14);
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    preview_label = new QLabel;
    preview_label->setObjectName(QStringLiteral("PreviewBox"));
    preview_label->setMinimumSize(430, 430);
    preview_label->setAlignment(Qt::AlignCenter);
    top->addWidget(preview_label, 1);

    auto* side = new QVBoxLayout;
    side->setSpacing(10);
    side->addWidget(make_label(QStringLiteral("پریست آماده"), QStringLiteral("FieldLabel")));
    preset_list = new QListWidget;
    for (const AdjustPreset& p : ADJUST_PRESETS())
        preset_list->addItem(p.name);
    preset_list->setFixedWidth(240);
    preset_list->setMaximumHeight(230);
    // Row 0 is set before currentRowChanged is connected, so building the dialog does not run
    // choose_row and preset_ keeps the passed preset.
    preset_list->setCurrentRow(0);
    side->addWidget(preset_list);
    side->addWidget(hairline());
    side->addWidget(make_label(QStringLiteral("تنظیم دستی"), QStringLiteral("FieldLabel")));
    for (const SliderSpec& spec : SLIDERS) {
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setRange(spec.minimum, spec.maximum);
        slider->setValue(spec.start);
        // Sliders are keyed by the Latin-1 key; set_controls and on_controls_changed look them up
        // by the same strings.
        sliders.insert(QString::fromLatin1(spec.key), slider);
        side->addLayout(field_row(QString::fromUtf8(spec.label) + QStringLiteral(":"), {slider}));
        connect(slider, &QSlider::valueChanged, this, &ImageAdjustDialog::on_controls_changed);
    }
    grayscale_check = new QCheckBox(QStringLiteral("سیاه‌وسفید"));
    side->addWidget(grayscale_check);
    side->addStretch(1);
    top->addLayout(side);
    layout->addLayout(top, 1);

    auto* cancel = make_button(QStringLiteral("انصراف"), ButtonKind::Text);
    auto* reset_btn = make_button(QStringLiteral("↩ بازنشانی"), ButtonKind::Outlined);
    auto* ok = make_button(QStringLiteral("✅ تأیید"), ButtonKind::Filled);
    ok->setDefault(true);
    layout->addLayout(row({cancel, nullptr, reset_btn, ok}));

    // Each change restarts this single-shot 90 ms timer, so a drag renders once after it pauses
    // rather than once per value.
    preview_timer = new QTimer(this);
    preview_timer->setSingleShot(true);
    preview_timer->setInterval(90);
    connect(preview_timer, &QTimer::timeout, this, &ImageAdjustDialog::render_preview);
    connect(grayscale_check, &QCheckBox::toggled, this, &ImageAdjustDialog::on_controls_changed);
    connect(preset_list, &QListWidget::currentRowChanged, this, &ImageAdjustDialog::choose_row);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(reset_btn, &QPushButton::clicked, this, &ImageAdjustDialog::reset);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    resize(820, 560);
    // The first render runs at once so the preview is filled when the dialog opens.
    render_preview();
}

void ImageAdjustDialog::set_controls(const AdjustPreset& p) {
    // While syncing_ is set, each setValue still emits valueChanged, but on_controls_changed
    // returns early; without it the first slider move would rename preset_ to manual and mix old
    // and new values.
    syncing_ = true;
    sliders[QStringLiteral("brightness")]->setValue(r100(p.brightness));
    sliders[QStringLiteral("contrast")]->setValue(r100(p.contrast));
    sliders[QStringLiteral("saturation")]->setValue(r100(p.saturation));
    sliders[QStringLiteral("sharpness")]->setValue(r100(p.sharpness));
    // Temperature is stored unscaled, so it is only rounded.
    sliders[QStringLiteral("temperature")]->setValue(int(std::nearbyint(p.temperature)));
    sliders[QStringLiteral("vignette")]->setValue(r100(p.vignette));
    grayscale_check->setChecked(p.grayscale);
    syncing_ = false;
}

void ImageAdjustDialog::choose_row(int row) {
    // Rows outside the table, such as -1 when the list has no current row, are ignored.
    if (row < 0 || row >= ADJUST_PRESETS().size())
        return;
    preset_ = ADJUST_PRESETS().at(row);
    set_controls(preset_);
    preview_timer->start();
}

void ImageAdjustDialog::reset() {
    // setCurrentRow(0) emits nothing when row 0 is already current, so that case calls choose_row
    // directly to reload the first preset.
    if (preset_list->currentRow() == 0)
        choose_row(0);
    else
        preset_list->setCurrentRow(0);
}

void ImageAdjustDialog::on_controls_changed() {
    if (syncing_)
        return;
    // Starting from preset_ keeps any fields that have no control here; only the slider and
    // grayscale fields are replaced, e.g. a brightness slider at 115 gives 1.15.
    AdjustPreset p = preset_;
    p.brightness = sliders[QStringLiteral("brightness")]->value() / 100.0;
    p.contrast = sliders[QStringLiteral("contrast")]->value() / 100.0;
    p.saturation = sliders[QStringLiteral("saturation")]->value() / 100.0;
    p.sharpness = sliders[QStringLiteral("sharpness")]->value() / 100.0;
    p.temperature = sliders[QStringLiteral("temperature")]->value();
    p.vignette = sliders[QStringLiteral("vignette")]->value() / 100.0;
    p.grayscale = grayscale_check->isChecked();
    // Any manual change renames the preset, and the tool page then looks the table up by this
    // name.
    p.name = MANUAL_PRESET_NAME;
    preset_ = p;
    preview_timer->start();
}

void ImageAdjustDialog::render_preview() {
    const QPixmap pixmap = image_to_qpixmap(apply_adjustments(source_, preset_));
    // The picture is fitted to the label less 8 px on each axis, never below 120 × 120.
    const QSize box(std::max(120, preview_label->width() - 8), std::max(120, preview_label->height() - 8));
    preview_label->setPixmap(pixmap.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace tavindo
