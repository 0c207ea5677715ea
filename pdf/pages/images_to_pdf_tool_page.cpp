/*
 * Builds the images-to-PDF page: a reorderable picture list with an output path, a card of page
 * settings, and a run button that starts a background job. run_images_to_pdf validates the input
 * on the UI thread, snapshots the list and every setting, then hands images_to_pdf to a SingleJob
 * driven by ip_runner. The success callback reads back the page count and the written file's size;
 * the failure callback reports the message.
 */
#include "pdf/pages/images_to_pdf_tool_page.h"

#include "common/digits.h"
#include "common/locations.h"
#include "common/output_files.h"
#include "common/unicode.h"
#include "images/image_ops.h"
#include "kit/jobs/jobs.h"
#include "kit/services.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/digit_spin_box.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/files.h"
#include "pdf/pages/pdf_page_kit.h"
#include "pdf/pdf_ops.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tavindo {

ImagesToPdfToolPage::ImagesToPdfToolPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    QVBoxLayout* layout = pdf_page_layout(this);
    layout->addWidget(new Banner(QStringLiteral("ترتیب صفحه\u200cها همان ترتیب فهرست عکس\u200cها است؛ با کشیدن "
                                                "عکس\u200cها یا دکمه\u200cهای بالا و پایین ترتیب را عوض کنید."),
                                 Tone::Info));

    auto* files_card = new Card(QStringLiteral("فایل\u200cها"),
                                QStringLiteral("عکس\u200cها را اینجا رها کنید یا با دکمهٔ افزودن انتخاب کنید."));
    // The list accepts only image suffixes, both for dropped files and for added ones.
    ip_list = new FileList(image_file_suffixes());
    ip_add_btn = make_button(QStringLiteral("📂 افزودن عکس"), ButtonKind::Filled);
    ip_up_btn = make_button(QStringLiteral("⬆️ بالا"), ButtonKind::Outlined);
    ip_down_btn = make_button(QStringLiteral("⬇️ پایین"), ButtonKind::Outlined);
    ip_remove_btn = make_button(QStringLiteral("🗑️ حذف از فهرست"), ButtonKind::Danger);
    ip_output = new PathRow(QStringLiteral("فایل خروجی:"), QStringLiteral("save"), QStringLiteral("PDF (*.pdf)"));
    ip_output->set_value(QDir(app._default_output_dir()).filePath(QStringLiteral("سند.pdf")));
    // The PathRow's own handler on its button is disconnected, so a click opens this page's save
    // dialog, which uses a PDF filter and a pdf suffix.
    disconnect(ip_output->button, nullptr, ip_output, nullptr);
    connect(ip_output->button, &QPushButton::clicked, this, &ImagesToPdfToolPage::_images_to_pdf_browse_output);
    files_card->add({ip_list, row({ip_add_btn, ip_up_btn, ip_down_btn, ip_remove_btn, nullptr}), ip_output});
    layout->addWidget(files_card);

    auto* page_card = new Card(QStringLiteral("تنظیمات صفحه"));
    ip_page_size = new QComboBox;
    // Items are the size labels, and run passes currentText, so the label text is what
    // images_to_pdf receives; the orientation and fit combos work the same way.
    for (const PageSizeMm& size : PAGE_SIZES_MM())
        ip_page_size->addItem(size.label);
    ip_orientation = new QComboBox;
    ip_orientation->addItems({QStringLiteral("خودکار"), QStringLiteral("عمودی"), QStringLiteral("افقی")});
    ip_fit = new QComboBox;
    ip_fit->addItems({QStringLiteral("کل عکس داخل صفحه"), QStringLiteral("پرکردن کامل صفحه (کراپ)")});
    // Ranges are: resolution 72..600, default 150; margin 0..50 mm, default 8; quality 40..100,
    // default 88.
    ip_dpi = new DigitSpinBox(72, 600, 150);
    ip_margin = new DigitDoubleSpinBox(0, 50, 8);
    ip_margin->setSuffix(QStringLiteral(" میلی\u200cمتر"));
    ip_quality = new DigitSpinBox(40, 100, 88);
    ip_quality->setSuffix(QStringLiteral("٪"));
    ip_run_btn = make_button(QStringLiteral("📑 ساخت پی\u200cدی\u200cاف"), ButtonKind::Filled);
    // _new_progress returns the panel shown in the card and the runner that drives jobs and
    // reports to it.
    std::tie(ip_panel, ip_runner) = app._new_progress();
    ip_status = make_label(QString(), QStringLiteral("Muted"), Qt::AlignRight, true);
    page_card->add({field_row(QStringLiteral("اندازه کاغذ:"), {ip_page_size, nullptr}),
                    field_row(QStringLiteral("جهت:"), {ip_orientation, nullptr}),
                    field_row(QStringLiteral("جاگذاری عکس:"), {ip_fit, nullptr}),
                    field_row(QStringLiteral("وضوح:"),
                              {ip_dpi, 16, make_label(QStringLiteral("حاشیه:"), QStringLiteral("FieldLabel")),
                               ip_margin, nullptr}),
                    field_row(QStringLiteral("کیفیت:"), {ip_quality, nullptr}), row({ip_run_btn, nullptr}), ip_panel,
                    ip_status});
    layout->addWidget(page_card);
    layout->addStretch(1);

    connect(ip_add_btn, &QPushButton::clicked, this, &ImagesToPdfToolPage::_images_to_pdf_add_files);
    // The list order is the page order, so moving the current item by −1 or +1 reorders the pages.
    connect(ip_up_btn, &QPushButton::clicked, this, [this] { ip_list->move_current(-1); });
    connect(ip_down_btn, &QPushButton::clicked, this, [this] { ip_list->move_current(1); });
    connect(ip_remove_btn, &QPushButton::clicked, ip_list, &FileList::remove_selected);
    connect(ip_run_btn, &QPushButton::clicked, this, &ImagesToPdfToolPage::run_images_to_pdf);
}

void ImagesToPdfToolPage::_images_to_pdf_add_files() {
    // The dialog opens in the last used input folder; DESKTOP() is passed as the fallback.
    const QStringList chosen = get_open_file_names(window(), QStringLiteral("انتخاب عکس\u200cها"),
                                                   last_input_dir(DESKTOP()), IMAGE_FILE_FILTER);
    if (chosen.isEmpty())
        return;
    // The folder of the first chosen file is remembered for the next dialog.
    remember_input_dir(chosen.first());
    ip_list->add_paths(chosen);
    // The toast counts the whole list after the addition, not just the files just added.
    Toast::show_message(app_.window_widget(), QStringLiteral("%1 عکس در فهرست").arg(fa_number(ip_list->count())),
                        Tone::Info);
}

void ImagesToPdfToolPage::_images_to_pdf_browse_output() {
    const QString start = ip_output->value().isEmpty() ? DESKTOP() : ip_output->value();
    const QString path = save_file_name(window(), QStringLiteral("مسیر ذخیره"), start, QStringLiteral("PDF (*.pdf)"),
                                        QStringLiteral("pdf"));
    if (!path.isEmpty())
        ip_output->set_value(path);
}

void ImagesToPdfToolPage::run_images_to_pdf() {
    // Clicks are ignored while a job is running, so a second conversion cannot start over the
    // first.
    if (ip_runner->busy())
        return;
    const QStringList pictures = ip_list->paths();
    if (pictures.isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("ابتدا عکس\u200cها را انتخاب کنید"), Tone::Warn);
        return;
    }
    QString out = ip_output->value();
    if (out.isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("مسیر فایل خروجی را انتخاب کنید"), Tone::Warn);
        return;
    }
    // The suffix test is case-insensitive, so "x.PDF" is kept as is and "x" becomes "x.pdf".
    if (!out.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        out += QStringLiteral(".pdf");
    // The output folder is created before the job starts; if that fails, nothing runs.
    if (!make_folder(QFileInfo(out).absolutePath())) {
        Toast::show_message(app_.window_widget(), QStringLiteral("پوشهٔ فایل خروجی ساخته نشد"), Tone::Warn, 5000);
        return;
    }
    // Settings are read here on the UI thread and captured by copy, so edits made during the run
    // do not affect it.
    ImagesToPdfOptions options;
    options.page_size = ip_page_size->currentText();
    options.orientation = ip_orientation->currentText();
    options.fit = ip_fit->currentText();
    options.dpi = ip_dpi->value();
    options.margin_mm = ip_margin->value();
    options.quality = ip_quality->value();
    // The success message and folder offer use this unique target, not `out`, because the two can
    // differ when `out` already exists.
    const QString target = get_unique_path(out);
    auto job = std::make_shared<SingleJob>([=](SingleJob& j) {
        const ImagesToPdfResult result = images_to_pdf(pictures, target, options, PdfCallbacks::from_job(j));
        // Only the page count comes back; the success handler reads it with toInt.
        return QVariant(result.pages);
    });
    // Progress is measured in pictures, one step per list entry.
    ip_runner->start(
        job, pictures.size(),
        [this, target](int, int, const QVariant& result) {
            const QFileInfo info(target);
            // The size is shown only if the target exists; otherwise that part of the message
            // stays empty.
            const QString size = info.exists() ? human_size(info.size()) : QString();
            ip_status->setText(QStringLiteral("پی\u200cدی\u200cاف با %1 صفحه ساخته شد — %2\n%3")
                                   .arg(fa_number(result.toInt()), size, ltr_isolate(target)));
            Toast::show_message(app_.window_widget(), QStringLiteral("پی\u200cدی\u200cاف ساخته شد"), Tone::Success,
                                4000);
            app_._offer_open_folder(info.absolutePath());
        },
        [this](const QString& message) {
            show_job_failure(app_, QStringLiteral("ساخت پی\u200cدی\u200cاف ناموفق بود:"), message);
        },
        {}, QStringLiteral("در حال ساخت پی\u200cدی\u200cاف..."));
}

QWidget* create_images_to_pdf_tool(AppServices& app) {
    return new ImagesToPdfToolPage(app);
}

} // namespace tavindo
