/*
 * Builds the PDF merge tool page and runs the merge as a background job. The constructor lays out
 * two cards: a reorderable FileList of PDFs with add, up, down and remove buttons, and an output
 * card with the folder row, the name field, the run button and a progress panel from AppServices.
 * The buttons are wired to small slots that only forward to FileList. run_pdf_merge checks that no
 * job is running, that at least two files are listed, that the PDF engine is available and that
 * the output folder can be made. It then hands merge_pdfs to the page's JobRunner and reports the
 * written path when it succeeds.
 */
#include "pdf/pages/pdf_merge_tool_page.h"

#include "common/locations.h"
#include "common/unicode.h"
#include "kit/jobs/jobs.h"
#include "kit/services.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/files.h"
#include "pdf/pages/pdf_page_kit.h"
#include "pdf/pdf_ops.h"
#include "text/text_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tavindo {

namespace {
// The file name used twice: as the first text of the name field, and as the fallback when the user
// clears that field before running.
const QString DEFAULT_NAME = QStringLiteral("ادغام\u200cشده");
}

PdfMergeToolPage::PdfMergeToolPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    QVBoxLayout* layout = pdf_page_layout(this);

    auto* files_card =
        new Card(QStringLiteral("فایل\u200cها"),
                 QStringLiteral("ترتیب همین فهرست، ترتیب صفحه\u200cها در فایل نهایی است. فایل\u200cها را "
                                "می\u200cتوانید اینجا رها کنید و با کشیدن جابه\u200cجا کنید."));
    // Only files with a "pdf" suffix are taken. The list's row order is the order paths() returns,
    // and so the page order of the merged file.
    pm_list = new FileList({QStringLiteral("pdf")});
    pm_add_btn = make_button(QStringLiteral("📂 افزودن فایل"), ButtonKind::Filled);
    pm_up_btn = make_button(QStringLiteral("⬆️ بالا"), ButtonKind::Outlined);
    pm_down_btn = make_button(QStringLiteral("⬇️ پایین"), ButtonKind::Outlined);
    pm_remove_btn = make_button(QStringLiteral("🗑️ حذف از فهرست"), ButtonKind::Danger);
    files_card->add({pm_list, row({pm_add_btn, pm_up_btn, pm_down_btn, pm_remove_btn, nullptr})});
    layout->addWidget(files_card);

    auto* out_card = new Card(QStringLiteral("خروجی"));
    pm_output = app._make_output_row();
    pm_name = new QLineEdit(DEFAULT_NAME);
    pm_run_btn = make_button(QStringLiteral("🔗 ادغام پی\u200cدی\u200cاف\u200cها"), ButtonKind::Filled);
    // _new_progress gives a panel and a runner as a pair. The panel is added to the card, and the
    // runner starts and tracks this page's jobs.
    std::tie(pm_panel, pm_runner) = app._new_progress();
    out_card->add(
        {pm_output, field_row(QStringLiteral("نام فایل خروجی:"), {pm_name}),
         new Banner(QStringLiteral("فایل\u200cهای رمزدار ادغام نمی\u200cشوند؛ اول با ابزار «رمز پی\u200cدی\u200cاف» "
                                   "رمزشان را بردارید."),
                    Tone::Info),
         row({pm_run_btn, nullptr}), pm_panel});
    layout->addWidget(out_card);
    layout->addStretch(1);

    connect(pm_add_btn, &QPushButton::clicked, this, &PdfMergeToolPage::_pdf_merge_add_files);
    // -1 moves the current file up one row and 1 moves it down; move_current ignores a move that
    // would go past either end.
    connect(pm_up_btn, &QPushButton::clicked, this, [this] { _pdf_merge_move(-1); });
    connect(pm_down_btn, &QPushButton::clicked, this, [this] { _pdf_merge_move(1); });
    connect(pm_remove_btn, &QPushButton::clicked, this, &PdfMergeToolPage::_pdf_merge_remove);
    connect(pm_run_btn, &QPushButton::clicked, this, &PdfMergeToolPage::run_pdf_merge);
}

void PdfMergeToolPage::_pdf_merge_add_files() {
    const QStringList chosen = get_open_file_names(window(), QStringLiteral("انتخاب فایل\u200cهای پی\u200cدی\u200cاف"),
                                                   last_input_dir(DESKTOP()), QStringLiteral("PDF (*.pdf)"));
    if (chosen.isEmpty())
        return;
    // Only the folder of the first chosen file is remembered, so the next dialog opens there.
    remember_input_dir(chosen.first());
    pm_list->add_paths(chosen);
    // The toast counts the whole list after add_paths has dropped duplicates and unaccepted files.
    // Picking two files that are already listed still shows the unchanged total.
    Toast::show_message(app_.window_widget(), QStringLiteral("%1 فایل در فهرست").arg(fa_number(pm_list->count())),
                        Tone::Info);
}

void PdfMergeToolPage::_pdf_merge_move(int step) {
    pm_list->move_current(step);
}

void PdfMergeToolPage::_pdf_merge_remove() {
    pm_list->remove_selected();
}

void PdfMergeToolPage::run_pdf_merge() {
    // Refuses a second merge while this page's runner still has a job; runner_busy shows the
    // warning itself.
    if (runner_busy(app_, pm_runner))
        return;
    const QStringList files = pm_list->paths();
    if (files.size() < 2) {
        Toast::show_message(app_.window_widget(), QStringLiteral("حداقل دو فایل پی\u200cدی\u200cاف اضافه کنید"),
                            Tone::Warn);
        return;
    }
    if (!require_mupdf(window()))
        return;
    // An empty result means the folder could not be created, and prepare_output_folder has already
    // shown the warning.
    const QString out_dir = prepare_output_folder(app_, pm_output);
    if (out_dir.isEmpty())
        return;
    // A name that is blank or only spaces falls back to DEFAULT_NAME, so the output is never just
    // ".pdf".
    QString name = pm_name->text().trimmed();
    if (name.isEmpty())
        name = DEFAULT_NAME;
    // Characters not allowed in a file name are replaced with "-" before the ".pdf" suffix is
    // added.
    name = sanitize_filename(name, QStringLiteral("-"));
    const QString out = QDir(out_dir).filePath(name + QStringLiteral(".pdf"));
    // The lambda copies files and out, so the job does not read the list or the name field after
    // it starts. Its result is whatever path merge_pdfs returns.
    auto job = std::make_shared<SingleJob>(
        [=](SingleJob& j) { return QVariant(merge_pdfs(files, out, PdfCallbacks::from_job(j))); });
    // The progress total is the number of input files. The success callback reads the result as
    // the written path, and a failure goes to show_job_failure, which shows a cancellation as a
    // toast.
    pm_runner->start(
        job, files.size(),
        [this](int, int, const QVariant& result) {
            const QString path = result.toString();
            Toast::show_message(app_.window_widget(), QStringLiteral("فایل ادغام\u200cشده: ") + ltr_isolate(path),
                                Tone::Success, 5000);
            app_.set_status(QStringLiteral("فایل ادغام\u200cشده: ") + ltr_isolate(path));
            app_._offer_open_folder(QFileInfo(path).absolutePath());
        },
        [this](const QString& message) { show_job_failure(app_, QStringLiteral("ادغام ممکن نشد:"), message); }, {},
        QStringLiteral("در حال ادغام..."));
}

QWidget* create_pdf_merge_tool(AppServices& app) {
    return new PdfMergeToolPage(app);
}

} // namespace tavindo
