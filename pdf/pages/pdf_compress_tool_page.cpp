/*
 * Builds the PDF compression page: input and output rows with an info label, then level, mode and
 * greyscale controls with a run button. Choosing an input refreshes the info label with the file
 * size and, when MuPDF is available, the page count. run_pdf_compress snapshots the controls, runs
 * compress_pdf on a SingleJob, and on success reports the sizes before and after with the
 * percentage saved.
 */
#include "pdf/pages/pdf_compress_tool_page.h"

#include "common/output_files.h"
#include "common/unicode.h"
#include "kit/jobs/jobs.h"
#include "kit/services.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/files.h"
#include "pdf/pages/pdf_page_kit.h"
#include "pdf/pdf_ops.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QVBoxLayout>
#include <cmath>

namespace tavindo {

PdfCompressToolPage::PdfCompressToolPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    QVBoxLayout* layout = pdf_page_layout(this);

    auto* file_card = new Card(QStringLiteral("فایل"));
    pc_input = pdf_input_row();
    pc_output = app._make_output_row();
    pc_info = make_label(QStringLiteral("فایلی انتخاب نشده است"), QStringLiteral("Muted"), Qt::AlignRight, true);
    file_card->add({pc_input, pc_output, pc_info});
    layout->addWidget(file_card);

    auto* level_card = new Card(QStringLiteral("میزان فشرده\u200cسازی"));
    pc_level = new QComboBox;
    // Items follow PDF_COMPRESS_LEVELS order, and run passes currentIndex as the level, so the
    // combo index must match that list; the second level is preselected.
    for (const PdfCompressLevel& level : PDF_COMPRESS_LEVELS())
        pc_level->addItem(level.label);
    pc_level->setCurrentIndex(1);
    pc_mode = new QComboBox;
    pc_mode->addItems(PDF_COMPRESS_MODES());
    pc_gray = new QCheckBox(QStringLiteral("تبدیل به سیاه\u200cوسفید (کاهش حجم بیشتر)"));
    pc_run_btn = make_button(QStringLiteral("🗜️ فشرده\u200cسازی"), ButtonKind::Filled);
    std::tie(pc_panel, pc_runner) = app._new_progress();
    pc_result = make_label(QString(), QStringLiteral("ResultSmall"), Qt::AlignCenter, true);
    pc_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The result label stays hidden until the first successful run.
    pc_result->hide();
    level_card->add(
        {field_row(QStringLiteral("سطح:"), {pc_level, nullptr}), field_row(QStringLiteral("روش:"), {pc_mode, nullptr}),
         pc_gray,
         new Banner(QStringLiteral(
                        "در روش «هوشمند» فقط تصاویر داخل فایل با وضوح و کیفیت کمتر بازنویسی می\u200cشوند و متن\u200cها "
                        "دست\u200cنخورده و قابل انتخاب می\u200cمانند. در روش «بازتولید تصویری» هر صفحه به یک عکس تبدیل "
                        "می\u200cشود؛ حجم بیشتر کم می\u200cشود ولی متن دیگر قابل انتخاب و جست\u200cوجو نیست. اگر "
                        "پی\u200cدی\u200cاف شما فقط متن است، معمولاً روش هوشمند تغییر زیادی نمی\u200cدهد."),
                    Tone::Info),
         row({pc_run_btn, nullptr}), pc_panel, pc_result});
    layout->addWidget(level_card);
    layout->addStretch(1);

    // The info label is refreshed on every change of the input path.
    connect(pc_input, &PathRow::changed, this, &PdfCompressToolPage::_on_compress_pdf_selected);
    connect(pc_run_btn, &QPushButton::clicked, this, &PdfCompressToolPage::run_pdf_compress);
}

void PdfCompressToolPage::_on_compress_pdf_selected() {
    const QString path = existing_input(pc_input);
    if (path.isEmpty()) {
        pc_info->setText(QStringLiteral("فایلی انتخاب نشده است"));
        return;
    }
    QString text = QStringLiteral("حجم فعلی: ") + human_size(QFileInfo(path).size());
    // The page count needs MuPDF; if counting throws, the label keeps only the size.
    if (require_mupdf(window())) {
        try {
            text = fa_number(pdf_page_count(path)) + QStringLiteral(" صفحه — ") + text + repaired_note(path);
        } catch (const std::exception&) {
            // only the size
        }
    }
    pc_info->setText(text);
}

void PdfCompressToolPage::run_pdf_compress() {
    if (pc_runner->busy())
        return;
    const QString path = existing_input(pc_input);
    if (path.isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("ابتدا یک فایل پی\u200cدی\u200cاف انتخاب کنید"),
                            Tone::Warn);
        return;
    }
    if (!require_mupdf(window()))
        return;
    // An empty folder from prepare_output_folder stops the run.
    const QString out_dir = prepare_output_folder(app_, pc_output);
    if (out_dir.isEmpty())
        return;
    // The output is named from the input's base name plus a fixed suffix, made unique inside the
    // chosen folder.
    const QString out =
        get_unique_path(QDir(out_dir).filePath(QFileInfo(path).completeBaseName() + QStringLiteral("-فشرده.pdf")));
    const int level = pc_level->currentIndex();
    const QString mode = pc_mode->currentText();
    const bool gray = pc_gray->isChecked();
    auto job = std::make_shared<SingleJob>([=](SingleJob& j) {
        const CompressResult r = compress_pdf(path, out, level, mode, gray, PdfCallbacks::from_job(j));
        // Both sizes are packed in order into one list; the success handler unpacks them by index.
        return QVariant(QList<QVariant>{r.size_before, r.size_after});
    });
    pc_runner->start(
        job, 1,
        [this, out](int, int, const QVariant& result) {
            const QList<QVariant> sizes = result.toList();
            // A missing entry reads as 0 through value().
            const qint64 before = sizes.value(0).toLongLong(), after = sizes.value(1).toLongLong();
            QString text;
            // When the size did not shrink, the message suggests the page-redrawing mode instead
            // of showing a negative saving.
            if (after >= before) {
                text = QStringLiteral("حجم کم نشد (%1 ← %2).\nاین فایل احتمالاً از قبل فشرده است یا فقط متن دارد؛ "
                                      "روش «بازتولید تصویری» را امتحان کنید.")
                           .arg(human_size(before), human_size(after));
            } else {
                // Worked: 10 MB down to 4 MB gives (1 − 0.4) × 100 = 60 percent. A zero `before`
                // yields 0 instead of dividing by zero.
                const qint64 saved =
                    before > 0 ? qint64(std::nearbyint((1.0 - double(after) / double(before)) * 100.0)) : 0;
                text = QStringLiteral("%1 ← %2   (%3٪ کاهش حجم)\n%4")
                           .arg(human_size(before), human_size(after), fa_number(saved), ltr_isolate(out));
            }
            pc_result->setText(text);
            pc_result->show();
            Toast::show_message(app_.window_widget(), QStringLiteral("فشرده\u200cسازی انجام شد"), Tone::Success, 4000);
            app_._offer_open_folder(QFileInfo(out).absolutePath());
        },
        [this](const QString& message) {
            show_job_failure(app_, QStringLiteral("فشرده\u200cسازی ناموفق بود:"), message);
        },
        {}, QStringLiteral("در حال فشرده\u200cسازی..."));
}

QWidget* create_pdf_compress_tool(AppServices& app) {
    return new PdfCompressToolPage(app);
}

} // namespace tavindo
