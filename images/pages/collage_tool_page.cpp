/*
 * Builds the collage page: a picture list, layout options, a preview and two actions.
 * run_make_collage copies every option into a CollageOptions, runs make_collage as a single
 * background job through runner, and on success keeps the picture in _collage_image and shows a
 * scaled copy in preview_label. save_collage writes only that kept picture, so a collage must be
 * built before it can be saved, and a later build replaces it. collage_bg_color is shared by the
 * swatch button, the colour dialog and the options handed to the job.
 */
#include "images/pages/collage_tool_page.h"

#include "common/digits.h"
#include "images/collage.h"
#include "images/image_ops.h"
#include "images/pages/image_dialogs.h"
#include "images/pages/image_page_util.h"
#include "kit/jobs/jobs.h"
#include "kit/services.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/save_dialog.h"
#include "kit/widgets/digit_spin_box.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/kit.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <memory>

namespace tavindo {

namespace {

// Builds a DigitSpinBox with the given range and start value, then applies the shared spin box
// setup; callers only see a QSpinBox.
QSpinBox* spin(int minimum, int maximum, int value) {
    auto* box = new DigitSpinBox(minimum, maximum, value);
    box->setRange(minimum, maximum);
    box->setValue(value);
    setup_spinbox(box);
    return box;
}

// Small inline labels such as "×" that sit between two controls in one field row, styled with the
// FieldLabel object name.
QLabel* field_label(const QString& text) {
    return make_label(text, QStringLiteral("FieldLabel"));
}

} // namespace

CollageToolPage::CollageToolPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto* files_card =
        new Card(QStringLiteral("عکس‌ها"),
                 QStringLiteral("ترتیب چیدمان همان ترتیب انتخاب فایل‌ها است."));
    // The order of files_row->paths is the order handed to make_collage, so the order of picking
    // sets the order in the collage.
    files_row = new PathRow(QStringLiteral("عکس‌ها:"), QStringLiteral("files"), IMAGE_FILE_FILTER);
    files_card->add(files_row);
    layout->addWidget(files_card);

    auto* layout_card = new Card(QStringLiteral("چیدمان"));
    layout_combo = new QComboBox;
    layout_combo->addItems(COLLAGE_LAYOUTS);
    layout_combo->setMinimumWidth(180);
    // Defaults: 3 columns, 700 × 700 cells, 12 px between cells, a 20 px outer margin and square
    // corners.
    columns_spin = spin(1, 12, 3);
    cell_w_spin = spin(80, 6000, 700);
    cell_h_spin = spin(80, 6000, 700);
    fit_combo = new QComboBox;
    fit_combo->addItems(COLLAGE_FITS);
    spacing_spin = spin(0, 200, 12);
    margin_spin = spin(0, 300, 20);
    radius_spin = spin(0, 200, 0);
    // The swatch starts from the white in collage_bg_color; _sync_collage_bg_button restyles it
    // whenever that colour changes.
    bg_button = make_color_swatch(collage_bg_color);
    rtl_check = new QCheckBox(QStringLiteral("چیدمان از راست به چپ"));
    // Right-to-left is on by default and becomes options.right_to_left.
    rtl_check->setChecked(true);
    build_button = make_button(QStringLiteral("🧩 ساخت کلاژ"), ButtonKind::Filled);
    save_button = make_button(QStringLiteral("💾 ذخیره کلاژ"), ButtonKind::Success);
    // _new_progress hands back a progress panel and its runner as a pair; the panel is placed in
    // this card and the runner runs the build job.
    std::tie(progress, runner) = app_._new_progress();
    layout_card->add(
        {field_row(QStringLiteral("نوع چیدمان:"), {layout_combo, nullptr}),
         field_row(QStringLiteral("تعداد ستون:"), {columns_spin, nullptr}),
         field_row(QStringLiteral("اندازه سلول:"),
                   {cell_w_spin, field_label(QStringLiteral("×")), cell_h_spin, nullptr}),
         field_row(QStringLiteral("نحوه جاگذاری:"), {fit_combo, nullptr}),
         field_row(QStringLiteral("فاصله سلول‌ها:"),
                   {spacing_spin, field_label(QStringLiteral("حاشیه بیرونی:")), margin_spin, nullptr}),
         field_row(QStringLiteral("گردی گوشه‌ها:"),
                   {radius_spin, field_label(QStringLiteral("رنگ زمینه:")), bg_button, nullptr}),
         rtl_check,
         new Banner(
             QStringLiteral("در حالت «یک ردیف افقی» فقط ارتفاع سلول اهمیت دارد و عکس‌ها با نسبت خودشان کنار "
                            "هم "
                            "چیده می‌شوند؛ در «یک ستون عمودی» فقط عرض سلول."),
             Tone::Info),
         row({build_button, save_button, nullptr}), progress});
    layout->addWidget(layout_card);

    auto* preview_card = new Card(QStringLiteral("پیش‌نمایش"));
    preview_label = new QLabel(QStringLiteral("کلاژی ساخته نشده است"));
    preview_label->setObjectName(QStringLiteral("PreviewBox"));
    preview_label->setAlignment(Qt::AlignCenter);
    preview_label->setMinimumHeight(300);
    info_label = make_label(QString(), QStringLiteral("Muted"), Qt::AlignCenter);
    preview_card->add({preview_label, info_label});
    layout->addWidget(preview_card, 1);

    // The swatch opens the colour picker; the two action buttons start the build and the save.
    connect(bg_button, &QPushButton::clicked, this, &CollageToolPage::_pick_collage_bg);
    connect(build_button, &QPushButton::clicked, this, &CollageToolPage::run_make_collage);
    connect(save_button, &QPushButton::clicked, this, &CollageToolPage::save_collage);
}

void CollageToolPage::_sync_collage_bg_button() {
    style_color_swatch(bg_button, collage_bg_color);
}

// In non-interactive mode no modal dialog opens. Cancelling the dialog gives an invalid colour,
// and the old colour and swatch are kept.
void CollageToolPage::_pick_collage_bg() {
    if (dialog_seams::noninteractive())
        return;
    const QColor chosen = QColorDialog::getColor(collage_bg_color, this, QStringLiteral("رنگ زمینه کلاژ"));
    if (!chosen.isValid())
        return;
    collage_bg_color = chosen;
    _sync_collage_bg_button();
}

void CollageToolPage::run_make_collage() {
    const QStringList paths = files_row->paths;
    // A collage needs at least two pictures, so zero or one picture stops here with a warning.
    if (paths.size() < 2) {
        Toast::show_message(this, QStringLiteral("حداقل دو عکس انتخاب کنید"), Tone::Warn);
        return;
    }
    // A busy runner is refused rather than queued, so two builds never run at once.
    if (runner->busy()) {
        Toast::show_message(this, QStringLiteral("یک کار دیگر در جریان است"), Tone::Warn);
        return;
    }
    // All options are read here on the UI thread and captured by value, so editing the controls
    // during the build does not change the running job.
    CollageOptions options;
    options.layout = layout_combo->currentText();
    options.columns = columns_spin->value();
    options.cell_width = cell_w_spin->value();
    options.cell_height = cell_h_spin->value();
    options.fit = fit_combo->currentText();
    options.spacing = spacing_spin->value();
    options.outer_margin = margin_spin->value();
    options.corner_radius = radius_spin->value();
    options.background = to_rgb(collage_bg_color);
    options.right_to_left = rtl_check->isChecked();
    // The picture travels in a shared pointer held by both the worker lambda and the done
    // callback, since the job's own return value is an empty QVariant.
    auto result = std::make_shared<Image>();
    auto job = std::make_shared<SingleJob>([paths, options, result](SingleJob& self) {
        *result = make_collage(paths, options, [&self](int done, int total) {
            self.report(done, total, QStringLiteral("در حال چیدن عکس‌ها..."));
        });
        return QVariant();
    });
    // The total given to the runner is one more than the picture count; for 4 pictures it is 5.
    runner->start(
        job, paths.size() + 1,
        [this, result](int, int, const QVariant&) {
            // An empty result keeps the previous collage, preview and info text as they were.
            if (result->is_null())
                return;
            _collage_image = *result;
            // The preview is fitted into 720 × 460 keeping the aspect ratio; a 2140 × 1460 collage
            // scales by min(720/2140, 460/1460) ≈ 0.315 to about 674 × 460.
            preview_label->setPixmap(image_to_qpixmap(_collage_image)
                                         .scaled(QSize(720, 460), Qt::KeepAspectRatio, Qt::SmoothTransformation));
            // The info line shows the full size of the stored collage, not the preview size, with
            // Persian digits.
            info_label->setText(persianize_digits(
                QStringLiteral("ابعاد کلاژ: %1 × %2 پیکسل").arg(_collage_image.width()).arg(_collage_image.height())));
            Toast::show_message(this, QStringLiteral("کلاژ ساخته شد؛ برای ذخیره روی «ذخیره کلاژ» بزنید"));
        },
        [this](const QString& message) { warn(this, QStringLiteral("ساخت کلاژ ناموفق بود:\n") + message); }, {},
        QStringLiteral("در حال ساخت کلاژ..."));
}

// Saves the collage from the last successful build; with none yet, it only warns.
void CollageToolPage::save_collage() {
    if (_collage_image.is_null()) {
        Toast::show_message(this, QStringLiteral("ابتدا کلاژ را بسازید"), Tone::Warn);
        return;
    }
    // The suggested name sits in the default output folder; the JPG and PNG filters are offered
    // and jpg is the default suffix.
    const QString path = get_save_file_name(this, QStringLiteral("ذخیره کلاژ"),
                                            QDir(app_._default_output_dir()).filePath(QStringLiteral("کلاژ.jpg")),
                                            QStringLiteral("JPG (*.jpg);;PNG (*.png)"), QStringLiteral("jpg"));
    // The dialog adds the suffix to a bare name itself, so its own question guards the file really written.
    if (path.isEmpty())
        return;
    // The format comes from the chosen name: only a name ending in .png, in any case, gives PNG;
    // every other name, .jpeg included, is written as JPG.
    const QString format =
        path.toLower().endsWith(QStringLiteral(".png")) ? QStringLiteral("PNG") : QStringLiteral("JPG");
    try {
        // Written at quality 95; a thrown error is shown to the user and the success toast is
        // skipped.
        save_image(_collage_image, path, format, 95);
    } catch (const std::exception& e) {
        warn(this, QStringLiteral("ذخیره نشد:\n") + QString::fromUtf8(e.what()));
        return;
    }
    Toast::show_message(this, QStringLiteral("کلاژ در «%1» ذخیره شد").arg(path));
}

// Factory for the page; the caller takes ownership of the returned widget.
QWidget* create_collage_tool(AppServices& app) {
    return new CollageToolPage(app);
}

} // namespace tavindo
