/*
 * Builds the page that renders chosen PDF pages to image files. Choosing a file stores its page
 * count in _pdf_page_count and shows the count and size in pi_info. The chips type page
 * expressions into the range field, and the resolution combo either gives a preset DPI or reveals
 * pi_dpi_spin for a custom value. Running reuses the stored count, reading the file again only
 * when it is 0, then prepares the output folder and copies every setting into a SingleJob that
 * calls pdf_to_images. The outcome handler builds its message from the list of files the job
 * returns.
 */
#include "pdf/pages/pdf_to_image_tool_page.h"

#include "common/digits.h"
#include "common/unicode.h"
#include "kit/widgets/bidi_text.h"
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

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tavindo {

PdfToImageToolPage::PdfToImageToolPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    QVBoxLayout* layout = pdf_page_layout(this);

    auto* file_card = new Card(QStringLiteral("فایل"));
    pi_input = pdf_input_row();
    pi_output = app._make_output_row();
    pi_info = make_label(QStringLiteral("فایلی انتخاب نشده است"), QStringLiteral("Muted"), Qt::AlignRight, true);
    file_card->add({pi_input, pi_output, pi_info});
    layout->addWidget(file_card);

    auto* pages_card = new Card(QStringLiteral("انتخاب صفحه\u200cها"));
    pi_pages = new PageRangeField(QStringLiteral("مثال: ۱،۳،۵ یا ۲-۷ یا ۱۰- یا فرد یا زوج یا همه"));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    // Each chip writes its value into the field as if typed, so it goes through the same parsing
    // as typed input; "1" selects just the first page.
    const std::pair<QString, QString> chip_texts[] = {
        {QStringLiteral("همه صفحه\u200cها"), QStringLiteral("همه")},
        {QStringLiteral("صفحه\u200cهای فرد"), QStringLiteral("فرد")},
        {QStringLiteral("صفحه\u200cهای زوج"), QStringLiteral("زوج")},
        {QStringLiteral("صفحه اول"), QStringLiteral("1")},
    };
    for (const auto& [label, value] : chip_texts) {
        QPushButton* chip = make_chip(label, false);
        // A per-chip copy for the lambda to capture, so each chip keeps its own value.
        const QString text = value;
        connect(chip, &QPushButton::clicked, this, [this, text] { pi_pages->edit->setText(text); });
        chips->addWidget(chip);
        pi_chips << chip;
    }
    chips->addStretch(1);
    pages_card->add({field_row(QStringLiteral("صفحه\u200cها:"), {pi_pages}), chips});
    layout->addWidget(pages_card);

    auto* quality_card = new Card(QStringLiteral("کیفیت و فرمت خروجی"));
    pi_dpi_combo = new QComboBox;
    // Each preset's DPI is the item data. _on_pdf_dpi_changed shows the spin box for a negative
    // value and copies a positive one into it.
    for (const PdfDpiPreset& preset : PDF_DPI_PRESETS())
        pi_dpi_combo->addItem(preset.label, preset.dpi);
    pi_dpi_combo->setCurrentIndex(2);
    // Custom range 36 to 1200, starting at 150; hidden until a negative-data preset is chosen.
    pi_dpi_spin = new DigitSpinBox(36, 1200, 150);
    pi_dpi_spin->setSuffix(QStringLiteral(" نقطه بر اینچ"));
    pi_dpi_spin->hide();
    pi_format = new QComboBox;
    pi_format->addItems({QStringLiteral("JPG"), QStringLiteral("PNG"), QStringLiteral("WEBP"), QStringLiteral("TIFF")});
    pi_quality = new DigitSpinBox(40, 100, 92);
    pi_quality->setSuffix(QStringLiteral("٪"));
    pi_gray = new QCheckBox(QStringLiteral("خروجی سیاه\u200cوسفید (حجم کمتر)"));
    pi_run_btn = make_button(QStringLiteral("🔄 تبدیل به عکس"), ButtonKind::Filled);
    std::tie(pi_panel, pi_runner) = app._new_progress();
    pi_status = make_label(QString(), QStringLiteral("Muted"), Qt::AlignRight, true);
    quality_card->add({field_row(QStringLiteral("پریست وضوح:"), {pi_dpi_combo, pi_dpi_spin, nullptr}),
                       field_row(QStringLiteral("فرمت:"),
                                 {pi_format, 16, make_label(QStringLiteral("کیفیت:"), QStringLiteral("FieldLabel")),
                                  pi_quality, nullptr}),
                       pi_gray,
                       new Banner(QStringLiteral("وضوح بالاتر یعنی فایل بزرگ\u200cتر و پردازش کندتر. ۱۵۰ برای نمایش و "
                                                 "ارسال مناسب است، ۳۰۰ برای چاپ، و ۶۰۰ فقط وقتی لازم است که بخواهید "
                                                 "ریزترین جزئیات را بزرگ کنید."),
                                  Tone::Info),
                       row({pi_run_btn, nullptr}), pi_panel, pi_status});
    layout->addWidget(quality_card);
    layout->addStretch(1);

    connect(pi_input, &PathRow::changed, this, &PdfToImageToolPage::_on_pdf_selected);
    connect(pi_dpi_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &PdfToImageToolPage::_on_pdf_dpi_changed);
    connect(pi_run_btn, &QPushButton::clicked, this, &PdfToImageToolPage::run_pdf_to_image);
}

// Resets the stored count first, so a failed read leaves 0 and the next run tries the file again.
// Without MuPDF it returns before touching the range field.
void PdfToImageToolPage::_on_pdf_selected() {
    _pdf_page_count = 0;
    const QString path = existing_input(pi_input);
    if (path.isEmpty()) {
        pi_info->setText(QStringLiteral("فایلی انتخاب نشده است"));
        pi_pages->set_page_count(0);
        return;
    }
    if (!require_mupdf(window()))
        return;
    try {
        _pdf_page_count = pdf_page_count(path);
        pi_info->setText(QStringLiteral("این فایل %1 صفحه دارد — حجم: %2")
                             .arg(fa_number(_pdf_page_count), persianize_digits(human_size(QFileInfo(path).size()))) +
                         repaired_note(path));
    } catch (const std::exception& e) {
        pi_info->setText(QStringLiteral("این فایل خوانده نشد: ") + QString::fromUtf8(e.what()));
    }
    pi_pages->set_page_count(_pdf_page_count);
}

// A positive preset is copied into the spin box, so switching to the custom entry afterwards
// starts from the last preset; picking 300 then custom shows 300.
void PdfToImageToolPage::_on_pdf_dpi_changed() {
    const int dpi = pi_dpi_combo->currentData().toInt();
    pi_dpi_spin->setVisible(dpi < 0);
    if (dpi > 0)
        pi_dpi_spin->setValue(dpi);
}

// Positive item data wins; data of 0 or below falls back to the spin box.
int PdfToImageToolPage::_current_pdf_dpi() const {
    const int dpi = pi_dpi_combo->currentData().toInt();
    return dpi > 0 ? dpi : pi_dpi_spin->value();
}

void PdfToImageToolPage::run_pdf_to_image() {
    if (pi_runner->busy())
        return;
    const QString path = existing_input(pi_input);
    if (path.isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("ابتدا یک فایل پی\u200cدی\u200cاف معتبر انتخاب کنید"),
                            Tone::Warn);
        return;
    }
    if (!require_mupdf(window()))
        return;
    // A zero count means the file wasn't read yet or failed. It is re-read once, and if still 0
    // the run stops.
    if (_pdf_page_count == 0)
        _on_pdf_selected();
    if (_pdf_page_count == 0)
        return; // the information line says why
    const auto pages = pi_pages->pages();
    if (!pages) {
        warn(app_.window_widget(), QStringLiteral("انتخاب صفحه\u200cها درست نیست:\n") + pi_pages->error_text());
        return;
    }
    // An empty folder path stops the run before any job is made.
    const QString out_dir = prepare_output_folder(app_, pi_output);
    if (out_dir.isEmpty())
        return;
    const int dpi = _current_pdf_dpi();
    const QString fmt = pi_format->currentText();
    const int quality = pi_quality->value();
    const bool gray = pi_gray->isChecked();
    const QList<int> chosen = *pages;
    // Every setting is copied by value into the job, so later changes to the widgets don't affect
    // a run already started.
    auto job = std::make_shared<SingleJob>([=](SingleJob& j) {
        return QVariant(pdf_to_images(path, out_dir, chosen, dpi, fmt, quality, gray, PdfCallbacks::from_job(j)));
    });
    pi_runner->start_job(
        job, chosen.size(),
        [this, dpi, out_dir](JobOutcome outcome) {
            // succeeded is the length of the returned file list, not the job's own count; a run
            // cancelled after 4 of 10 pages reports 4.
            outcome.succeeded = outcome.result.toStringList().size(); // the pages written, also after a cancel
            const QString text = batch_outcome_text(
                outcome, QStringLiteral("صفحه با وضوح %1 در %2 ذخیره شد").arg(fa_number(dpi), quoted_path(out_dir)));
            pi_status->setText(text);
            app_.set_status(text);
            Toast::show_message(app_.window_widget(), text, batch_outcome_tone(outcome), 5000);
            // The folder is offered only when at least one image was written.
            if (outcome.succeeded > 0)
                app_._offer_open_folder(out_dir);
        },
        [this](const QString& message) {
            show_job_failure(app_, QStringLiteral("تبدیل پی\u200cدی\u200cاف ناموفق بود:"), message);
        },
        {}, persianize_digits(QStringLiteral("در حال تبدیل %1 صفحه...").arg(chosen.size())));
}

QWidget* create_pdf_to_image_tool(AppServices& app) {
    return new PdfToImageToolPage(app);
}

} // namespace tavindo
