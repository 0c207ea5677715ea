/*
 * Builds the page that stamps text over chosen pages of a PDF into a new file named
 * "<name>-واترمارک.pdf" in the output folder. wm_color holds the chosen colour; the colour button
 * is only a swatch, restyled by _sync_pdf_watermark_color each time the colour changes. Choosing a
 * file sizes the page range field. Running counts pages again under PdfUse::edit, checks the range
 * and copies every setting into a SingleJob that calls watermark_pdf, then reports the written
 * path.
 */
#include "pdf/pages/pdf_watermark_tool_page.h"

#include "common/unicode.h"
#include "kit/jobs/jobs.h"
#include "kit/services.h"
#include "kit/theme/theme.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/digit_spin_box.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/files.h"
#include "pdf/pages/pdf_page_kit.h"
#include "pdf/pdf_ops.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tavindo {

PdfWatermarkToolPage::PdfWatermarkToolPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    QVBoxLayout* layout = pdf_page_layout(this);

    auto* file_card = new Card(QStringLiteral("فایل"));
    wm_input = pdf_input_row();
    wm_output = app._make_output_row();
    wm_pages = new PageRangeField(QStringLiteral("مثلاً: همه یا ۱-۵"));
    file_card->add({wm_input, wm_output, field_row(QStringLiteral("صفحه\u200cها:"), {wm_pages})});
    layout->addWidget(file_card);

    auto* mark_card = new Card(QStringLiteral("واترمارک"));
    wm_text = new QLineEdit(QStringLiteral("محرمانه"));
    wm_position = new QComboBox;
    wm_position->addItems(PDF_WATERMARK_POSITIONS());
    // Size from 16 to 300 (default 80), angle from -180 to 180 degrees (default 45), opacity from
    // 3 to 100 percent (default 22).
    wm_size = new DigitSpinBox(16, 300, 80);
    wm_angle = new DigitSpinBox(-180, 180, 45);
    wm_angle->setSuffix(QStringLiteral(" درجه"));
    wm_opacity = new DigitSpinBox(3, 100, 22);
    wm_opacity->setSuffix(QStringLiteral("٪"));
    wm_color_btn = new QPushButton;
    wm_color_btn->setFixedSize(38, 28);
    wm_color_btn->setCursor(Qt::PointingHandCursor);
    wm_color_btn->setToolTip(QStringLiteral("انتخاب رنگ"));
    wm_run_btn = make_button(QStringLiteral("🏷️ افزودن واترمارک"), ButtonKind::Filled);
    std::tie(wm_panel, wm_runner) = app._new_progress();
    auto field = [](const QString& text) { return make_label(text, QStringLiteral("FieldLabel")); };
    mark_card->add(
        {field_row(QStringLiteral("متن:"), {wm_text}),
         field_row(QStringLiteral("جای واترمارک:"), {wm_position, nullptr}),
         field_row(QStringLiteral("اندازه:"), {wm_size, 16, field(QStringLiteral("چرخش:")), wm_angle, nullptr}),
         field_row(QStringLiteral("شفافیت:"), {wm_opacity, 16, field(QStringLiteral("رنگ:")), wm_color_btn, nullptr}),
         new Banner(
             QStringLiteral("متن فارسی با همان موتوری نوشته می\u200cشود که واترمارک عکس\u200cها را می\u200cسازد؛ "
                            "حروف به هم می\u200cچسبند و از راست به چپ نوشته می\u200cشوند. نصب دو جزء شکل\u200cدهی "
                            "خط عربی\u200cفارسی نتیجه را بهتر می\u200cکند؛ وضعیتشان در صفحهٔ تنظیمات آمده است."),
             Tone::Info),
         row({wm_run_btn, nullptr}), wm_panel});
    layout->addWidget(mark_card);
    layout->addStretch(1);

    // Styles the swatch before any signal is connected, so it shows the starting grey
    // (130,130,130) at once.
    _sync_pdf_watermark_color();
    connect(wm_input, &PathRow::changed, this, &PdfWatermarkToolPage::_on_pdf_watermark_selected);
    connect(wm_color_btn, &QPushButton::clicked, this, &PdfWatermarkToolPage::_pick_pdf_watermark_color);
    connect(wm_run_btn, &QPushButton::clicked, this, &PdfWatermarkToolPage::run_pdf_watermark);
}

// Paints the button with the colour's #rrggbb name (#828282 for the default) and zeroes
// min-height, min-width and padding, so the 38×28 fixed size is what shows.
void PdfWatermarkToolPage::_sync_pdf_watermark_color() {
    wm_color_btn->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: "
                                               "8px; min-height: 0; min-width: 0; padding: 0; }")
                                    .arg(wm_color.name(), THEME.p.outline));
}

// In non-interactive mode the dialog is skipped. A cancelled dialog returns an invalid colour,
// which keeps the current one.
void PdfWatermarkToolPage::_pick_pdf_watermark_color() {
    if (dialog_seams::noninteractive())
        return;
    const QColor chosen = QColorDialog::getColor(wm_color, window(), QStringLiteral("رنگ واترمارک"));
    if (chosen.isValid()) {
        wm_color = chosen;
        _sync_pdf_watermark_color();
    }
}

void PdfWatermarkToolPage::_on_pdf_watermark_selected() {
    int count = 0;
    const QString path = existing_input(wm_input);
    if (!path.isEmpty()) {
        try {
            count = pdf_page_count(path);
        } catch (const std::exception&) {
            // checked again at the run
        }
    }
    wm_pages->set_page_count(count);
}

// The same order as the other tools, with the text checked before the file is opened; trimming
// rejects text of spaces alone.
void PdfWatermarkToolPage::run_pdf_watermark() {
    if (runner_busy(app_, wm_runner))
        return;
    const QString path = existing_input(wm_input);
    if (path.isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("ابتدا یک فایل پی\u200cدی\u200cاف انتخاب کنید"),
                            Tone::Warn);
        return;
    }
    if (!require_mupdf(window()))
        return;
    const QString text = wm_text->text().trimmed();
    if (text.isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("متن واترمارک را وارد کنید"), Tone::Warn);
        return;
    }
    int count = 0;
    try {
        // PdfUse::edit asks for write access, so a file locked against changes is refused here
        // with the tool's own message.
        count = pdf_page_count(path, PdfUse::edit);
    } catch (const PdfPasswordRequired& e) {
        warn(app_.window_widget(), e.message()); // the tool's own refusal, as the run would give it
        return;
    } catch (const std::exception& e) {
        warn(app_.window_widget(), QStringLiteral("این فایل خوانده نشد:\n") + QString::fromUtf8(e.what()));
        return;
    }
    wm_pages->set_page_count(count);
    const auto pages = wm_pages->pages();
    if (!pages) {
        warn(app_.window_widget(), wm_pages->error_text());
        return;
    }
    const QString out_dir = prepare_output_folder(app_, wm_output);
    if (out_dir.isEmpty())
        return;
    // Keeps every dot but the last in the name: "a.b.pdf" becomes "a.b-واترمارک.pdf".
    const QString out = QDir(out_dir).filePath(QFileInfo(path).completeBaseName() + QStringLiteral("-واترمارک.pdf"));
    const QList<int> chosen = *pages;
    const double angle = wm_angle->value();
    const int size = wm_size->value(), opacity = wm_opacity->value();
    // Only the RGB channels are passed; transparency comes from the opacity spin box alone.
    const PdfRgb color{wm_color.red(), wm_color.green(), wm_color.blue()};
    const QString position = wm_position->currentText();
    auto job = std::make_shared<SingleJob>([=](SingleJob& j) {
        return QVariant(
            watermark_pdf(path, out, text, chosen, angle, size, color, opacity, position, PdfCallbacks::from_job(j)));
    });
    wm_runner->start(
        job, chosen.size(),
        [this](int, int, const QVariant& result) {
            // The result is the written file's path, and the folder offered is that file's
            // directory.
            const QString written = result.toString();
            Toast::show_message(app_.window_widget(), QStringLiteral("ساخته شد: ") + ltr_isolate(written),
                                Tone::Success, 5000);
            app_.set_status(QStringLiteral("ساخته شد: ") + ltr_isolate(written));
            app_._offer_open_folder(QFileInfo(written).absolutePath());
        },
        [this](const QString& message) { show_job_failure(app_, QStringLiteral("واترمارک اضافه نشد:"), message); }, {},
        QStringLiteral("در حال افزودن واترمارک..."));
}

QWidget* create_pdf_watermark_tool(AppServices& app) {
    return new PdfWatermarkToolPage(app);
}

} // namespace tavindo
