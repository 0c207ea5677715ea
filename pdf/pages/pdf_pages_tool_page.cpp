/*
 * Builds the PDF pages tool page, which extracts, removes or rotates chosen pages, or splits a PDF
 * into files of N pages. The combo index selects the action and decides which of the pages, angle
 * and split rows are shown. Choosing a file reads its page count into the PageRangeField and the
 * info label. run_pdf_pages_action checks the runner, the input, the engine and the page count,
 * reads the page range unless splitting, and prepares the output folder. It then starts one
 * SingleJob on the page's JobRunner and reports the result.
 */
#include "pdf/pages/pdf_pages_tool_page.h"

#include "common/unicode.h"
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

namespace {
// These values are compared with pp_action's current index, so PDF_PAGE_ACTIONS() must list its
// actions in this same order.
enum Action { Extract = 0, Remove = 1, Rotate = 2, Split = 3 };
}

PdfPagesToolPage::PdfPagesToolPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    QVBoxLayout* layout = pdf_page_layout(this);

    auto* file_card = new Card(QStringLiteral("فایل"));
    pp_input = pdf_input_row();
    pp_output = app._make_output_row();
    pp_info = make_label(QStringLiteral("فایلی انتخاب نشده است"), QStringLiteral("Muted"), Qt::AlignRight, true);
    file_card->add({pp_input, pp_output, pp_info});
    layout->addWidget(file_card);

    auto* action_card = new Card(QStringLiteral("کار مورد نظر"));
    pp_action = new QComboBox;
    pp_action->addItems(PDF_PAGE_ACTIONS());
    pp_pages = new PageRangeField(QStringLiteral("مثلاً: ۱،۳،۵-۹ یا فرد یا زوج یا همه"));
    pp_angle = new QComboBox;
    for (const PdfRotateChoice& choice : PDF_ROTATE_CHOICES())
        pp_angle->addItem(choice.label, choice.degrees);
    pp_every = new DigitSpinBox(1, 500, 1);
    pp_every->setSuffix(QStringLiteral(" صفحه در هر فایل"));
    pp_pages_row = field_row(QStringLiteral("صفحه\u200cها:"), {pp_pages});
    pp_angle_row = field_row(QStringLiteral("زاویه چرخش:"), {pp_angle, nullptr});
    pp_every_row = field_row(QStringLiteral("تقسیم:"), {pp_every, nullptr});
    pp_run_btn = make_button(QStringLiteral("✂️ اجرا"), ButtonKind::Filled);
    std::tie(pp_panel, pp_runner) = app._new_progress();
    action_card->add({field_row(QStringLiteral("کار:"), {pp_action, nullptr}), pp_pages_row, pp_angle_row, pp_every_row,
                      new Banner(QStringLiteral("نوشتن صفحه\u200cها همان قاعده همیشگی برنامه است: «همه»، «فرد»، «زوج»، "
                                                "«۱،۳،۵»، «۲-۷»، «۱۰-» یا «-۵»."),
                                 Tone::Info),
                      row({pp_run_btn, nullptr}), pp_panel});
    layout->addWidget(action_card);
    layout->addStretch(1);

    connect(pp_input, &PathRow::changed, this, &PdfPagesToolPage::_on_pdf_pages_selected);
    connect(pp_action, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &PdfPagesToolPage::_on_pdf_pages_mode_changed);
    connect(pp_run_btn, &QPushButton::clicked, this, &PdfPagesToolPage::run_pdf_pages_action);
    // Called once here, so the rows match the starting action before any change signal arrives.
    _on_pdf_pages_mode_changed();
}

void PdfPagesToolPage::_set_layout_visible(QLayout* layout, bool visible) {
    // Only widgets placed directly in the layout are shown or hidden; nested layouts are not
    // entered.
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* w = layout->itemAt(i)->widget())
            w->setVisible(visible);
}

void PdfPagesToolPage::_on_pdf_pages_mode_changed() {
    const int action = pp_action->currentIndex();
    // Split ignores the page range and uses only the per-file count, while rotation alone needs an
    // angle.
    _set_layout_visible(pp_pages_row, action != Split);
    _set_layout_visible(pp_angle_row, action == Rotate);
    _set_layout_visible(pp_every_row, action == Split);
}

void PdfPagesToolPage::_on_pdf_pages_selected() {
    const QString path = existing_input(pp_input);
    // The count is reset first, so a range error from the previous file is cleared and nothing is
    // checked against a stale count.
    pp_pages->set_page_count(0);
    if (path.isEmpty()) {
        pp_info->setText(QStringLiteral("فایلی انتخاب نشده است"));
        return;
    }
    QString text = QStringLiteral("حجم: ") + human_size(QFileInfo(path).size());
    // Without the PDF engine only the size is shown, and the range field stays unchecked.
    if (require_mupdf(window())) {
        try {
            const int count = pdf_page_count(path);
            pp_pages->set_page_count(count);
            text = fa_number(count) + QStringLiteral(" صفحه — ") + text + repaired_note(path);
        } catch (const std::exception&) {
            // only the size
        }
    }
    pp_info->setText(text);
}

void PdfPagesToolPage::run_pdf_pages_action() {
    if (runner_busy(app_, pp_runner))
        return;
    const QString path = existing_input(pp_input);
    if (path.isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("ابتدا یک فایل پی\u200cدی\u200cاف انتخاب کنید"),
                            Tone::Warn);
        return;
    }
    if (!require_mupdf(window()))
        return;
    int count = 0;
    try {
        // The count is read again for editing, and the result replaces the one from selection. A
        // password-protected file stops here with the tool's own message.
        count = pdf_page_count(path, PdfUse::edit);
    } catch (const PdfPasswordRequired& e) {
        warn(app_.window_widget(), e.message()); // the tool's own refusal, as the run would give it
        return;
    } catch (const std::exception& e) {
        warn(app_.window_widget(), QStringLiteral("این فایل خوانده نشد:\n") + QString::fromUtf8(e.what()));
        return;
    }
    // Set before pages(), so the range is parsed against the count just read.
    pp_pages->set_page_count(count);
    const int action = pp_action->currentIndex();
    QList<int> pages;
    if (action != Split) {
        const auto chosen = pp_pages->pages();
        if (!chosen) {
            // pages() has already shown the error inline, and the same text is repeated in a
            // dialog.
            warn(app_.window_widget(), pp_pages->error_text());
            return;
        }
        pages = *chosen;
    }
    const QString out_dir = prepare_output_folder(app_, pp_output);
    if (out_dir.isEmpty())
        return;
    // completeBaseName keeps inner dots: "a.b.pdf" gives "a.b".
    const QString base = QFileInfo(path).completeBaseName();

    if (action == Split) {
        const int every = pp_every->value();
        // The number of output files, rounded up and never below 1. For 10 pages in files of 3,
        // (10 + 2) / 3 = 4; for 0 pages the total is still 1.
        const int total = std::max(1, (count + every - 1) / every);
        auto job = std::make_shared<SingleJob>([=](SingleJob& j) {
            return QVariant(split_pdf_to_files(path, out_dir, every, PdfCallbacks::from_job(j)));
        });
        pp_runner->start(
            job, total,
            [this, out_dir](int, int, const QVariant& result) {
                // The count comes from the list of paths the split returns, not from total.
                const QString text = QStringLiteral("%1 فایل ساخته شد").arg(fa_number(result.toStringList().size()));
                Toast::show_message(app_.window_widget(), text, Tone::Success, 5000);
                app_.set_status(text);
                app_._offer_open_folder(out_dir);
            },
            [this](const QString& message) { show_job_failure(app_, QStringLiteral("تقسیم ممکن نشد:"), message); }, {},
            QStringLiteral("در حال تقسیم..."));
        return;
    }

    // The combo's own text labels the job's progress and its busy message.
    const QString label = pp_action->currentText();
    QString suffix;
    int angle = 90;
    if (action == Extract)
        suffix = QStringLiteral("-صفحه\u200cهای انتخابی.pdf");
    else if (action == Remove)
        suffix = QStringLiteral("-حذف صفحه.pdf");
    else {
        suffix = QStringLiteral("-چرخانده.pdf");
        // Falls back to 90 degrees when the chosen item carries no data.
        angle = pp_angle->currentData().isValid() ? pp_angle->currentData().toInt() : 90;
    }
    const QString out = QDir(out_dir).filePath(base + suffix);
    // path, pages, angle, out, action and label are copied into the job, so later edits on the
    // page do not change it.
    auto job = std::make_shared<SingleJob>([=](SingleJob& j) {
        j.report(0, 1, label);
        const QString written = action == Rotate ? rotate_pdf_pages(path, pages, angle, out)
                                                 : extract_pdf_pages(path, pages, out, action == Remove);
        return QVariant(written);
    });
    pp_runner->start(
        job, 1,
        [this](int, int, const QVariant& result) {
            const QString written = result.toString();
            Toast::show_message(app_.window_widget(), QStringLiteral("ساخته شد: ") + ltr_isolate(written),
                                Tone::Success, 5000);
            app_.set_status(QStringLiteral("ساخته شد: ") + ltr_isolate(written));
            app_._offer_open_folder(QFileInfo(written).absolutePath());
        },
        [this](const QString& message) { show_job_failure(app_, QStringLiteral("انجام نشد:"), message); }, {},
        QStringLiteral("در حال ") + label + QStringLiteral("..."));
}

QWidget* create_pdf_pages_tool(AppServices& app) {
    return new PdfPagesToolPage(app);
}

} // namespace tavindo
