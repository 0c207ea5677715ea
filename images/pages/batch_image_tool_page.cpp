/*
 * Builds the page for batch image processing and runs it over a list of pictures. The constructor
 * makes every control with an object name, then the preset row that saves and restores those
 * controls by name, then lays them out in cards in pipeline order. run_batch_images copies the
 * control values into a snapshot and hands _run_batch a per-picture function. That function opens
 * the picture, resizes, adjusts colours, adds the watermark, takes an output name and writes the
 * encoded bytes. Only the watermark colour is kept outside the widgets, in watermark_color, which
 * the colour button both edits and shows.
 */
#include "images/pages/batch_image_tool_page.h"

#include "common/digits.h"
#include "common/jobs.h"
#include "common/locations.h"
#include "common/output_files.h"
#include "common/preset_book.h"
#include "images/image_adjust.h"
#include "images/image_ops.h"
#include "images/pages/image_page_util.h"
#include "images/stamping.h"
#include "kit/widgets/bidi_text.h"
#include "kit/jobs/jobs.h"
#include "kit/services.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/digit_spin_box.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/kit.h"
#include "kit/widgets/preset_row.h"
#include "text/line_tool.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <memory>

namespace tavindo {

namespace {

// Makes a DigitSpinBox with the given range, value and suffix. Its object name is the key the
// preset row uses to save and restore it, so renaming one breaks saved presets for that field.
QSpinBox* named_spin(const char* name, int minimum, int maximum, int value, const QString& suffix = QString()) {
    auto* box = new DigitSpinBox(minimum, maximum, value);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(minimum, maximum);
    box->setValue(value);
    box->setSuffix(suffix);
    setup_spinbox(box);
    return box;
}

// The object name plays the same role as in named_spin; the current index is set after the items
// are added, so the default 0 selects the first item.
QComboBox* named_combo(const char* name, const QStringList& items, int current = 0) {
    auto* combo = new QComboBox;
    combo->setObjectName(QString::fromLatin1(name));
    combo->addItems(items);
    combo->setCurrentIndex(current);
    combo->setMinimumWidth(180);
    return combo;
}

} // namespace

BatchImageToolPage::BatchImageToolPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(new Banner(
        QStringLiteral(
            "همه مراحل در یک عبور روی هر عکس اجرا می‌شوند: تغییر اندازه "
            "← "
            "ویرایش "
            "رنگ ← واترمارک ← تغییر "
            "فرمت و فشرده‌سازی ← نام‌گذاری. هر بخشی را که "
            "نمی‌خواهید، "
            "روی "
            "حالت «بدون تغییر» بگذارید."),
        Tone::Info));

    auto* files_card = new Card(QStringLiteral("فایل‌ها"));
    files_row = new PathRow(QStringLiteral("عکس‌ها:"), QStringLiteral("files"), IMAGE_FILE_FILTER);
    // The output folder row comes from the shared services; an empty value later means the
    // desktop.
    output_row = app_._make_output_row();
    files_card->add({files_row, output_row});
    layout->addWidget(files_card);

    // Controls first: the preset row looks them up by name.
    batch_resize_combo = named_combo("batch_resize_combo", RESIZE_MODES);
    // Selects the default rule by its visible text; if the text is not among RESIZE_MODES the
    // index stays at 0.
    batch_resize_combo->setCurrentText(QStringLiteral("حداکثر عرض/ارتفاع"));
    batch_width_spin = named_spin("batch_width_spin", 1, 20000, 1920);
    batch_height_spin = named_spin("batch_height_spin", 1, 20000, 1920);
    batch_percent_spin = named_spin("batch_percent_spin", 5, 400, 50, QStringLiteral("٪"));
    QStringList preset_names;
    for (const AdjustPreset& p : ADJUST_PRESETS())
        preset_names << p.name;
    batch_adjust_combo = named_combo("batch_adjust_combo", preset_names);
    batch_wm_text = new QLineEdit;
    batch_wm_text->setObjectName(QStringLiteral("batch_wm_text"));
    batch_wm_text->setPlaceholderText(QStringLiteral("خالی بگذارید تا واترمارک اضافه نشود"));
    QStringList positions;
    for (const NamedPosition& p : POSITIONS())
        positions << p.name;
    batch_wm_position = named_combo("batch_wm_position", positions);
    batch_wm_position->setCurrentText(QStringLiteral("پایین راست"));
    batch_wm_size = named_spin("batch_wm_size", 2, 30, 6, QStringLiteral("٪"));
    batch_wm_opacity = named_spin("batch_wm_opacity", 5, 100, 55, QStringLiteral("٪"));
    // The swatch shows watermark_color as it is at construction; _sync_watermark_color_button
    // repaints it after each pick.
    batch_wm_color_btn = make_color_swatch(watermark_color);
    batch_wm_tiled = new QCheckBox(QStringLiteral("تکرار در کل تصویر (ضد سرقت)"));
    batch_wm_tiled->setObjectName(QStringLiteral("batch_wm_tiled"));
    QStringList formats = {SAME_FORMAT_LABEL};
    for (const ImageFormat& f : IMAGE_FORMATS())
        formats << f.key;
    batch_format_combo = named_combo("batch_format_combo", formats);
    batch_quality_spin = named_spin("batch_quality_spin", 1, 100, 85, QStringLiteral("٪"));
    // 0 is the lowest value and shows the special text instead of a number; run_batch_images
    // treats any value above 0 as a target size.
    batch_target_kb = named_spin("batch_target_kb", 0, 20000, 0, QStringLiteral(" کیلوبایت"));
    batch_target_kb->setSpecialValueText(QStringLiteral("غیرفعال"));
    batch_name_pattern = new QLineEdit;
    batch_name_pattern->setObjectName(QStringLiteral("batch_name_pattern"));
    batch_name_pattern->setPlaceholderText(QStringLiteral("نام پایه (خالی = نام اصلی فایل)"));
    batch_start_number = named_spin("batch_start_number", 1, 100000, 1);
    batch_digits = named_spin("batch_digits", 1, 6, 2);

    auto* preset_card = new Card(QStringLiteral("پریست تنظیمات"));
    QStringList names;
    for (const char* name : BATCH_PRESET_FIELDS)
        names << QString::fromLatin1(name);
    // Must come after every control in BATCH_PRESET_FIELDS exists, since the row finds them by
    // these names on this page.
    preset_row = new PresetRow(app_, QString::fromLatin1(PRESET_GROUP_BATCH), names, this, persian_less);
    preset_card->add(preset_row);
    layout->addWidget(preset_card);

    auto* resize_card = new CollapsibleCard(QStringLiteral("۱) تغییر اندازه"), true);
    resize_card->add({field_row(QStringLiteral("حالت:"), {batch_resize_combo, nullptr}),
                      field_row(QStringLiteral("عرض:"),
                                {batch_width_spin, make_label(QStringLiteral("ارتفاع:"), QStringLiteral("FieldLabel")),
                                 batch_height_spin, nullptr}),
                      field_row(QStringLiteral("درصد:"), {batch_percent_spin, nullptr})});
    layout->addWidget(resize_card);

    auto* adjust_card = new CollapsibleCard(QStringLiteral("۲) نور و رنگ"), false);
    adjust_card->add(field_row(QStringLiteral("پریست:"), {batch_adjust_combo, nullptr}));
    layout->addWidget(adjust_card);

    auto* wm_card = new CollapsibleCard(QStringLiteral("۳) واترمارک متنی"), false);
    wm_card->add({field_row(QStringLiteral("متن:"), {batch_wm_text}),
                  field_row(QStringLiteral("موقعیت:"), {batch_wm_position, nullptr}),
                  field_row(QStringLiteral("اندازه:"),
                            {batch_wm_size, make_label(QStringLiteral("شفافیت:"), QStringLiteral("FieldLabel")),
                             batch_wm_opacity, nullptr}),
                  field_row(QStringLiteral("رنگ:"), {batch_wm_color_btn, nullptr}), batch_wm_tiled});
    layout->addWidget(wm_card);

    auto* format_card = new CollapsibleCard(QStringLiteral("۴) فرمت، فشرده‌سازی و نام"), true);
    format_card->add(
        {field_row(QStringLiteral("فرمت:"), {batch_format_combo, nullptr}),
         field_row(QStringLiteral("کیفیت:"), {batch_quality_spin, nullptr}),
         field_row(QStringLiteral("حجم هدف:"), {batch_target_kb, nullptr}),
         new Banner(QStringLiteral("اگر «حجم هدف» را روی عددی بگذارید، کیفیت به‌صورت پله‌ای کم می‌شود "
                                   "تا "
                                   "حجم "
                                   "هر "
                                   "فایل "
                                   "زیر آن مقدار بیاید (فقط برای JPG و WEBP معنا دارد)."),
                    Tone::Info),
         field_row(QStringLiteral("نام پایه:"), {batch_name_pattern}),
         field_row(QStringLiteral("شماره از:"),
                   {batch_start_number, make_label(QStringLiteral("تعداد رقم:"), QStringLiteral("FieldLabel")),
                    batch_digits, nullptr})});
    layout->addWidget(format_card);

    auto* run_card = new Card(QStringLiteral("اجرا"));
    run_button = make_button(QStringLiteral("⚙️ شروع پردازش گروهی"), ButtonKind::Filled);
    // The progress bar and runner are shared with the status label below; run_batch_images passes
    // runner to _run_batch, and its busy() state decides whether the folder is created.
    std::tie(progress, runner) = app_._new_progress();
    status_label = make_label(QString(), QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true);
    run_card->add({row({run_button, nullptr}), progress, status_label});
    layout->addWidget(run_card);
    layout->addStretch(1);

    connect(batch_wm_color_btn, &QPushButton::clicked, this, &BatchImageToolPage::_pick_watermark_color);
    connect(run_button, &QPushButton::clicked, this, &BatchImageToolPage::run_batch_images);
}

void BatchImageToolPage::_sync_watermark_color_button() {
    style_color_swatch(batch_wm_color_btn, watermark_color);
}

// Does nothing when dialogs are turned off; a cancelled dialog returns an invalid colour, which
// leaves the current colour and swatch unchanged.
void BatchImageToolPage::_pick_watermark_color() {
    if (dialog_seams::noninteractive())
        return;
    const QColor chosen = QColorDialog::getColor(watermark_color, this, QStringLiteral("رنگ واترمارک"));
    if (!chosen.isValid())
        return;
    watermark_color = chosen;
    _sync_watermark_color_button();
}

void BatchImageToolPage::run_batch_images() {
    // An empty output field falls back to the desktop.
    const QString folder = output_row->value().isEmpty() ? DESKTOP() : output_row->value();
    const QStringList files = files_row->paths;
    // The folder is made only when there are files and no run is going; in the other cases it is
    // not made here and the call goes on to _run_batch unchanged.
    if (!files.isEmpty() && !runner->busy() && !make_folder(folder)) {
        Toast::show_message(this, QStringLiteral("پوشه خروجی ساخته نشد: %1").arg(folder), Tone::Warn, 5000);
        return;
    }
    // A snapshot of every control value, captured by value into the worker function, so the
    // per-picture work reads these copies and never the widgets.
    struct Settings {
        QString resize_mode;
        int width, height, percent;
        AdjustPreset preset;
        bool neutral;
        WatermarkOptions watermark;
        QString format_text;
        int quality, target_kb;
        QString base;
        int digits;
    };
    Settings s;
    s.resize_mode = batch_resize_combo->currentText();
    s.width = batch_width_spin->value();
    s.height = batch_height_spin->value();
    s.percent = batch_percent_spin->value();
    // currentIndex is −1 for an empty combo; clamping to 0 keeps at() in range as long as
    // ADJUST_PRESETS is not empty.
    const int adjust_index = std::max(0, batch_adjust_combo->currentIndex());
    s.preset = ADJUST_PRESETS().at(adjust_index);
    // The first preset counts as "no change": matching its name skips apply_adjustments
    // altogether.
    s.neutral = s.preset.name == ADJUST_PRESETS().first().name;
    s.watermark.text = batch_wm_text->text();
    s.watermark.position = batch_wm_position->currentText();
    s.watermark.size_percent = batch_wm_size->value();
    s.watermark.opacity = batch_wm_opacity->value();
    s.watermark.color = to_rgb(watermark_color);
    s.watermark.tiled = batch_wm_tiled->isChecked();
    // Shadow, margin and rotation are fixed for batch runs; only the fields above come from
    // controls.
    s.watermark.shadow = true;
    s.watermark.margin_percent = 3;
    s.watermark.rotation = 0;
    s.format_text = batch_format_combo->currentText();
    s.quality = batch_quality_spin->value();
    s.target_kb = batch_target_kb->value();
    s.base = batch_name_pattern->text().trimmed();
    s.digits = batch_digits->value();
    // Pictures are worked on side by side; names and series numbers are handed out in list order, and a
    // picture that fails before its name is taken (opening, resizing, colours, watermark) uses up no number.
    auto counter = std::make_shared<int>(batch_start_number->value());

    app_._run_batch(
        runner, files,
        [folder, s, counter](const QString& path) {
            // Size from the header, so a big JPEG can be decoded already reduced.
            const QPair<int, int> upright = upright_size(path);
            const QPair<int, int> target =
                resize_target(upright.first, upright.second, s.resize_mode, s.width, s.height, s.percent);
            Image image;
            // An unchanged size opens the picture at full size and skips resampling.
            if (target == upright) {
                image = open_image(path);
            } else {
                // True when either side shrinks, which is enough to try a reduced JPEG decode. For
                // 1000×1000 → 800×1500 it is true, but fewer_pixels is false (1,200,000 >
                // 1,000,000), so the final resample is bicubic.
                const bool shrinking = target.first < upright.first || target.second < upright.second;
                image = shrinking ? open_image_for_size(path, target.first, target.second) : open_image(path);
                // Lanczos when the picture loses pixels overall, bicubic when it gains them (as resize_image).
                const bool fewer_pixels = qint64(target.first) * target.second < qint64(upright.first) * upright.second;
                // The reduced decode rarely lands exactly on the target, and a full open never
                // does here, so a resample is needed unless the sizes already match.
                if (image.width() != target.first || image.height() != target.second)
                    image = resize_exact(image, target.first, target.second, fewer_pixels);
            }
            if (!s.neutral)
                image = apply_adjustments(image, s.preset);
            if (!s.watermark.text.trimmed().isEmpty())
                image = add_text_watermark(image, s.watermark);
            // The "same format" choice is resolved per picture from its own path, so one batch can
            // write several formats.
            const ImageFormat& format = image_format(chosen_format_key(s.format_text, path));
            // The number is taken before writing: a picture that fails before this point uses up no number,
            // one that fails while being written (encoded or stored) does.
            const QString out = BatchJob::in_list_order([&] {
                // Without a base name each output keeps its input's stem and output_path_for makes
                // it unique. With a base, the number is zero-padded to the chosen digits but never
                // cut: base "trip", two digits, numbers 1 and 100 give "trip-01" and "trip-100".
                QString stem = input_stem(path);
                if (!s.base.isEmpty())
                    stem = s.base + QStringLiteral("-") +
                           QString::number((*counter)++).rightJustified(s.digits, QLatin1Char('0'));
                return output_path_for(folder, stem, QString(), format.extension);
            });
            // A target size applies only to JPG and WEBP and then replaces the quality setting
            // (encode_under_target_size steps its own qualities); every other format, or a target
            // of 0, uses the quality spin.
            const QByteArray bytes =
                s.target_kb > 0 && (format.key == QStringLiteral("JPG") || format.key == QStringLiteral("WEBP"))
                    ? encode_under_target_size(image, s.target_kb, format.key)
                    : encode_image(image, format.key, s.quality);
            // The path was reserved by output_path_for, so the file is written to exactly that
            // name; the returned path is what _run_batch records for this picture.
            write_file_atomic(out, bytes);
            return out;
        },
        status_label,
        [folder](const JobOutcome& outcome) {
            // Builds the final status from the run's outcome, naming the quoted output folder.
            return batch_outcome_text(outcome, QStringLiteral("عکس پردازش و در %1 ذخیره شد").arg(quoted_path(folder)));
        },
        QStringLiteral("در حال پردازش گروهی..."), folder);
}

// Factory used to create the page from the services; the page is made without a parent.
QWidget* create_batch_image_tool(AppServices& app) {
    return new BatchImageToolPage(app);
}

} // namespace tavindo
