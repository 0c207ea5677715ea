/*
 * Builds the light-and-colour tool page, which applies one AdjustPreset, _adjust_preset, to every
 * chosen picture. The preset combo copies a table entry into it, and open_adjust_dialog replaces
 * it with the live dialog's result; each change redraws the summary line. run_image_adjust copies
 * the preset, format, quality and suffix into a per-file function and hands it to app_._run_batch
 * with the picture list. run_dialog is the single point where the dialog is shown.
 */
#include "images/pages/image_adjust_tool_page.h"

#include "common/digits.h"
#include "common/locations.h"
#include "common/output_files.h"
#include "images/image_ops.h"
#include "images/pages/image_adjust_dialog.h"
#include "images/pages/image_page_util.h"
#include "kit/widgets/bidi_text.h"
#include "kit/jobs/jobs.h"
#include "kit/services.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/digit_spin_box.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/kit.h"
#include "persian/units.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tavindo {

// The page starts on table entry 1, the same index set on preset_combo below.
ImageAdjustToolPage::ImageAdjustToolPage(AppServices& app, QWidget* parent)
    : QWidget(parent), _adjust_preset(ADJUST_PRESETS().at(1)), app_(app) {
    // By default the dialog runs modally; any replacement must return a QDialog result code.
    run_dialog = [](ImageAdjustDialog* dialog) { return dialog->exec(); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto* files_card = new Card(QStringLiteral("فایل‌ها"));
    files_row = new PathRow(QStringLiteral("عکس‌ها:"), QStringLiteral("files"), IMAGE_FILE_FILTER);
    output_row = app_._make_output_row();
    files_card->add({files_row, output_row});
    layout->addWidget(files_card);

    auto* preset_card =
        new Card(QStringLiteral("پریست"),
                 QStringLiteral("یک پریست انتخاب کنید یا با پیش‌نمایش زنده "
                                "دستی تنظیمش کنید."));
    preset_combo = new QComboBox;
    for (const AdjustPreset& p : ADJUST_PRESETS())
        preset_combo->addItem(p.name);
    // Index 1 is set before currentIndexChanged is connected, so no handler runs here; the summary
    // is drawn once at the end of the constructor.
    preset_combo->setCurrentIndex(1);
    preset_combo->setMinimumWidth(200);
    tune_button = make_button(QStringLiteral("🎛️ تنظیم دقیق با پیش‌نمایش زنده"),
                              ButtonKind::Outlined);
    summary_label = make_label(QString(), QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true);
    format_combo = new QComboBox;
    // The first entry is SAME_FORMAT_LABEL, then each format key; chosen_format_key resolves the
    // text against each picture's own path.
    format_combo->addItem(SAME_FORMAT_LABEL);
    for (const ImageFormat& f : IMAGE_FORMATS())
        format_combo->addItem(f.key);
    format_combo->setMinimumWidth(160);
    // Quality runs from 1 to 100 and starts at 92.
    quality_spin = new DigitSpinBox(1, 100, 92);
    quality_spin->setSuffix(QStringLiteral("٪"));
    setup_spinbox(quality_spin);
    suffix_edit = new QLineEdit(QStringLiteral("-ویرایش‌شده"));
    suffix_edit->setMaximumWidth(220);
    run_button = make_button(QStringLiteral("🎨 اعمال روی همه عکس‌ها"), ButtonKind::Filled);
    std::tie(progress, runner) = app_._new_progress();
    status_label = make_label(QString(), QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true);
    preset_card->add({field_row(QStringLiteral("پریست:"), {preset_combo, tune_button, nullptr}), summary_label,
                      field_row(QStringLiteral("فرمت خروجی:"), {format_combo, nullptr}),
                      field_row(QStringLiteral("کیفیت:"), {quality_spin, nullptr}),
                      field_row(QStringLiteral("پسوند نام:"), {suffix_edit, nullptr}), row({run_button, nullptr}),
                      progress, status_label});
    layout->addWidget(preset_card);
    layout->addStretch(1);

    connect(preset_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ImageAdjustToolPage::_on_adjust_preset_changed);
    connect(tune_button, &QPushButton::clicked, this, &ImageAdjustToolPage::open_adjust_dialog);
    connect(run_button, &QPushButton::clicked, this, &ImageAdjustToolPage::run_image_adjust);
    _update_adjust_summary();
}

// An index outside the table, such as -1 while the combo is empty, keeps the current preset but
// still redraws the summary.
void ImageAdjustToolPage::_on_adjust_preset_changed(int index) {
    if (index >= 0 && index < ADJUST_PRESETS().size())
        _adjust_preset = ADJUST_PRESETS().at(index);
    _update_adjust_summary();
}

// The four factors are always listed; temperature and vignette appear only when non-zero, and
// grayscale and sepia only when set, joined with Persian commas.
void ImageAdjustToolPage::_update_adjust_summary() {
    const AdjustPreset& p = _adjust_preset;
    QStringList parts = {QStringLiteral("روشنایی ") + format_number(p.brightness),
                         QStringLiteral("کنتراست ") + format_number(p.contrast),
                         QStringLiteral("اشباع ") + format_number(p.saturation),
                         QStringLiteral("شارپنس ") + format_number(p.sharpness)};
    if (p.temperature != 0)
        parts << QStringLiteral("دمای رنگ ") + format_number(p.temperature);
    if (p.vignette != 0)
        parts << QStringLiteral("وینیت ") + format_number(p.vignette);
    if (p.grayscale)
        parts << QStringLiteral("سیاه‌وسفید");
    if (p.sepia)
        parts << QStringLiteral("سپیا");
    summary_label->setText(QStringLiteral("تنظیم فعلی «%1»: ").arg(p.name) + parts.join(QStringLiteral("، ")));
}

void ImageAdjustToolPage::open_adjust_dialog() {
    // The dialog previews only the first chosen picture, so at least one picture is needed.
    if (files_row->paths.isEmpty()) {
        Toast::show_message(this, QStringLiteral("ابتدا حداقل یک عکس انتخاب کنید"), Tone::Warn);
        return;
    }
    std::unique_ptr<ImageAdjustDialog> dialog;
    try {
        // A picture the dialog cannot read throws from its constructor; that is shown as a warning
        // and no dialog opens.
        dialog = std::make_unique<ImageAdjustDialog>(files_row->paths.first(), _adjust_preset, this);
    } catch (const std::exception& e) {
        warn(this, QStringLiteral("این عکس قابل خواندن نیست:\n") + QString::fromUtf8(e.what()));
        return;
    }
    // Any result other than Accepted leaves _adjust_preset unchanged.
    if (run_dialog(dialog.get()) != QDialog::Accepted)
        return;
    _adjust_preset = dialog->result_preset();
    // Looks up the combo row by preset name; the last match wins, and a name with no match, such
    // as the manual one, leaves row 0 while the summary shows the tuned values.
    int index = 0;
    for (int i = 0; i < ADJUST_PRESETS().size(); ++i)
        if (ADJUST_PRESETS().at(i).name == _adjust_preset.name)
            index = i;
    {
        // With signals blocked, moving the combo does not call _on_adjust_preset_changed, which
        // would replace the tuned preset with the plain table entry.
        const QSignalBlocker block(preset_combo);
        preset_combo->setCurrentIndex(index);
    }
    _update_adjust_summary();
}

void ImageAdjustToolPage::run_image_adjust() {
    // An empty output field falls back to the desktop folder.
    const QString folder = output_row->value().isEmpty() ? DESKTOP() : output_row->value();
    const QStringList files = files_row->paths;
    // The folder is created only when there are files and the runner is free; the empty and busy
    // cases go straight to _run_batch without creating it.
    if (!files.isEmpty() && !runner->busy() && !make_folder(folder)) {
        Toast::show_message(this, QStringLiteral("پوشه خروجی ساخته نشد: %1").arg(folder), Tone::Warn, 5000);
        return;
    }
    // Every setting is copied before the batch starts, so changing the page during a run does not
    // affect pictures still waiting.
    const AdjustPreset preset = _adjust_preset;
    const QString format_text = format_combo->currentText();
    const int quality = quality_spin->value();
    const QString suffix = suffix_edit->text().trimmed();
    app_._run_batch(
        runner, files,
        [folder, preset, format_text, quality, suffix](const QString& path) {
            // Each picture is opened, adjusted, and given a format chosen from the combo text and
            // its own path.
            const Image adjusted = apply_adjustments(open_image(path), preset);
            const ImageFormat& format = image_format(chosen_format_key(format_text, path));
            // The encoded bytes are written under a name from the callback: the output folder, the
            // input's stem, the trimmed suffix and the format's extension.
            return write_named_in_list_order(encode_image(adjusted, format.key, quality), [&] {
                return output_path_for(folder, input_stem(path), suffix, format.extension);
            });
        },
        status_label,
        [folder, name = preset.name](const JobOutcome& outcome) {
            return batch_outcome_text(outcome, QStringLiteral("عکس با پریست «%1» ویرایش و در %2 ذخیره شد")
                                                   .arg(name, quoted_path(folder)));
        },
        QStringLiteral("در حال ویرایش نور و رنگ..."), folder);
}

QWidget* create_image_adjust_tool(AppServices& app) {
    return new ImageAdjustToolPage(app);
}

} // namespace tavindo
