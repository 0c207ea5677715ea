/*
 * Builds a page that converts a list of pictures to one chosen format and quality as a single
 * batch. The constructor lays out a files card and a settings card and wires the run button.
 * run_image_format_convert reads every setting from the widgets once. It then hands _run_batch a
 * handler for each file that decodes, encodes and writes that picture, plus a closure that turns
 * the job outcome into the status text.
 */
#include "images/pages/image_format_tool_page.h"

#include "common/digits.h"
#include "common/locations.h"
#include "common/output_files.h"
#include "images/image_ops.h"
#include "images/pages/image_page_util.h"
#include "kit/widgets/bidi_text.h"
#include "kit/jobs/jobs.h"
#include "kit/services.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/digit_spin_box.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/kit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tavindo {

ImageFormatToolPage::ImageFormatToolPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto* files_card = new Card(QStringLiteral("فایل‌ها"));
    files_row = new PathRow(QStringLiteral("عکس‌ها:"), QStringLiteral("files"), IMAGE_FILE_FILTER);
    output_row = app_._make_output_row();
    files_card->add({files_row, output_row});
    layout->addWidget(files_card);

    auto* settings_card = new Card(QStringLiteral("تنظیمات تبدیل"));
    // The combo holds only format keys and has no same-format entry, so its text can be passed
    // straight to image_format when the batch starts.
    format_combo = new QComboBox;
    for (const ImageFormat& format : IMAGE_FORMATS())
        format_combo->addItem(format.key);
    format_combo->setMinimumWidth(140);
    quality_spin = new DigitSpinBox(1, 100, 90);
    quality_spin->setSuffix(QStringLiteral("٪"));
    setup_spinbox(quality_spin);
    keep_exif_check = new QCheckBox(QStringLiteral("حفظ اطلاعات EXIF (تاریخ، دوربین، موقعیت)"));
    keep_exif_check->setChecked(true);
    run_button = make_button(QStringLiteral("🔄 تبدیل فرمت"), ButtonKind::Filled);
    // The progress panel and the runner come as a pair. The runner's busy state decides whether
    // run_image_format_convert creates the output folder.
    std::tie(progress, runner) = app_._new_progress();
    status_label = make_label(QString(), QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true);
    settings_card->add(
        {field_row(QStringLiteral("تبدیل به:"), {format_combo, nullptr}),
         field_row(QStringLiteral("کیفیت:"), {quality_spin, nullptr}), keep_exif_check,
         new Banner(QStringLiteral(
                        "چرخش عکس‌های موبایل (EXIF) به‌صورت خودکار روی خود "
                        "پیکسل‌ها "
                        "اعمال "
                        "می‌شود، پس خروجی در همه نمایش‌دهنده‌ها درست دیده "
                        "می‌شود. "
                        "برای "
                        "PNG، "
                        "«کیفیت» به سطح فشرده‌سازی بی‌اتلاف ترجمه می‌شود."),
                    Tone::Info),
         row({run_button, nullptr}), progress, status_label});
    layout->addWidget(settings_card);
    layout->addStretch(1);

    connect(run_button, &QPushButton::clicked, this, &ImageFormatToolPage::run_image_format_convert);
}

void ImageFormatToolPage::run_image_format_convert() {
    // An empty output row means the desktop folder.
    const QString folder = output_row->value().isEmpty() ? DESKTOP() : output_row->value();
    const QStringList files = files_row->paths;
    // The folder is created only when there are files and no batch is running. An empty list or a
    // busy runner skips this check and still goes on to _run_batch.
    if (!files.isEmpty() && !runner->busy() && !make_folder(folder)) {
        Toast::show_message(this, QStringLiteral("پوشه خروجی ساخته نشد: %1").arg(folder), Tone::Warn, 5000);
        return;
    }
    const ImageFormat format = image_format(format_combo->currentText());
    const int quality = quality_spin->value();
    const bool keep_exif = keep_exif_check->isChecked();
    // The settings are read here and captured by value, so the handler never touches a widget
    // while the batch runs, and later edits do not change a batch already started.
    app_._run_batch(
        runner, files,
        [folder, format, quality, keep_exif](const QString& path) {
            const Image image = open_image(path);
            // The name is the input's stem with an empty suffix and the format's extension.
            // Encoding runs first, so only the choice of name waits for earlier files of the list.
            return write_named_in_list_order(encode_image(image, format.key, quality, keep_exif, path), [&] {
                return output_path_for(folder, input_stem(path), QString(), format.extension);
            });
        },
        status_label,
        [folder, key = format.key](const JobOutcome& outcome) {
            return batch_outcome_text(
                outcome, QStringLiteral("عکس به %1 تبدیل و در %2 ذخیره شد").arg(shown_path(key), quoted_path(folder)));
        },
        QStringLiteral("در حال تبدیل فرمت..."), folder);
}

QWidget* create_image_format_tool(AppServices& app) {
    return new ImageFormatToolPage(app);
}

} // namespace tavindo
