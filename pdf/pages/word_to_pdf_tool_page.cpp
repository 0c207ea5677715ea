/*
 * Collects Word-type documents in a list and converts them to PDF one after another through
 * LibreOffice, in a job run on wp_runner. The constructor builds the banners and the file card,
 * looks up the LibreOffice program once into wp_program, and lets _sync_word_to_pdf_program show
 * either the info banner or the install hint. run_word_to_pdf looks again when the stored program
 * is gone, starts a job that walks the file list, and then turns the job's map of written paths,
 * errors and stop flag into a status line, a toast, an error dialog and an offer to open the
 * folder.
 */
#include "pdf/pages/word_to_pdf_tool_page.h"

#include "common/locations.h"
#include "common/unicode.h"
#include "kit/widgets/bidi_text.h"
#include "kit/jobs/jobs.h"
#include "kit/services.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/files.h"
#include "pdf/pages/pdf_page_kit.h"
#include "pdf/word_to_pdf.h"

#include <QFileInfo>
#include <QVBoxLayout>

namespace tavindo {

namespace {
// The suffixes the list accepts; the add dialog's filter lists the same four patterns, so a change
// here needs the same change there.
const QStringList WORD_SUFFIXES = {"docx", "doc", "odt", "rtf"};

QString ready_text() {
    return QStringLiteral("این ابزار سندها را با برنامهٔ LibreOffice به پی\u200cدی\u200cاف تبدیل می\u200cکند؛ تبدیل هر "
                          "فایل چند ثانیه طول می\u200cکشد و فایل\u200cهای ورد دست\u200cنخورده می\u200cمانند.");
}
} // namespace

WordToPdfToolPage::WordToPdfToolPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    QVBoxLayout* layout = pdf_page_layout(this);
    wp_banner = new Banner(ready_text(), Tone::Info);
    wp_missing_banner = new Banner(libreoffice_install_hint(), Tone::Warn);
    // Makes the install hint's text selectable with the mouse so it can be copied.
    wp_missing_banner->text_label()->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(wp_banner);
    layout->addWidget(wp_missing_banner);

    auto* files_card = new Card(QStringLiteral("فایل\u200cها"),
                                QStringLiteral("فایل\u200cهای ورد را اینجا رها کنید یا با دکمهٔ افزودن انتخاب کنید."));
    wp_list = new FileList(WORD_SUFFIXES);
    wp_add_btn = make_button(QStringLiteral("📂 افزودن فایل ورد"), ButtonKind::Filled);
    wp_remove_btn = make_button(QStringLiteral("🗑️ حذف از فهرست"), ButtonKind::Danger);
    wp_output = app._make_output_row();
    wp_run_btn = make_button(QStringLiteral("🔄 تبدیل به پی\u200cدی\u200cاف"), ButtonKind::Filled);
    // The panel is placed in the card below; the runner is what run_word_to_pdf checks for busy
    // and starts its job on.
    std::tie(wp_panel, wp_runner) = app._new_progress();
    wp_status = make_label(QString(), QStringLiteral("Muted"), Qt::AlignRight, true);
    files_card->add({wp_list, row({wp_add_btn, wp_remove_btn, nullptr}), wp_output, row({wp_run_btn, nullptr}),
                     wp_panel, wp_status});
    layout->addWidget(files_card);
    layout->addStretch(1);

    connect(wp_add_btn, &QPushButton::clicked, this, &WordToPdfToolPage::_word_to_pdf_add_files);
    connect(wp_remove_btn, &QPushButton::clicked, wp_list, &FileList::remove_selected);
    connect(wp_run_btn, &QPushButton::clicked, this, &WordToPdfToolPage::run_word_to_pdf);
    // Looked up once when the page is built; an empty result keeps the install hint shown until a
    // run looks again.
    wp_program = find_libreoffice();
    _sync_word_to_pdf_program();
}

void WordToPdfToolPage::_sync_word_to_pdf_program() {
    // Exactly one of the two banners is visible: an empty wp_program means LibreOffice was not
    // found.
    const bool present = !wp_program.isEmpty();
    wp_banner->setVisible(present);
    wp_missing_banner->setVisible(!present);
}

void WordToPdfToolPage::_word_to_pdf_add_files() {
    const QStringList chosen =
        get_open_file_names(window(), QStringLiteral("انتخاب فایل\u200cهای ورد"), last_input_dir(DESKTOP()),
                            QStringLiteral("Word (*.docx *.doc *.odt *.rtf);;همه فایل\u200cها (*)"));
    // A cancelled dialog gives an empty list: nothing is remembered, added or announced.
    if (chosen.isEmpty())
        return;
    remember_input_dir(chosen.first());
    wp_list->add_paths(chosen);
    // The toast gives the list's count after adding, not the number just chosen: 3 files already
    // listed plus 2 chosen reads 5.
    Toast::show_message(app_.window_widget(), QStringLiteral("%1 فایل در فهرست").arg(fa_number(wp_list->count())),
                        Tone::Info);
}

void WordToPdfToolPage::run_word_to_pdf() {
    // Returns at once while the runner is busy, so a second click does not start a second job on
    // it.
    if (runner_busy(app_, wp_runner))
        return;
    const QStringList files = wp_list->paths();
    if (files.isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("ابتدا فایل ورد را انتخاب کنید"), Tone::Warn);
        return;
    }
    // Looks again when the stored path is empty or no longer executable, so installing or removing
    // LibreOffice after the page was built is noticed; the sync then updates the banners before
    // the empty check warns.
    if (wp_program.isEmpty() || !QFileInfo(wp_program).isExecutable())
        wp_program = find_libreoffice();
    _sync_word_to_pdf_program();
    if (wp_program.isEmpty()) {
        warn(app_.window_widget(), libreoffice_install_hint(), QStringLiteral("LibreOffice نصب نیست"));
        return;
    }
    // An empty folder from prepare_output_folder ends the run with no message here.
    const QString out_dir = prepare_output_folder(app_, wp_output);
    if (out_dir.isEmpty())
        return;
    WordToPdfOptions options;
    options.program = wp_program;
    // The same timeout, 180000 ms by default, goes to every word_to_pdf call.
    options.timeout_ms = wp_timeout_ms;
    // One document after another; a failed document is reported and the next one goes on. A stop ends the
    // LibreOffice run in progress at once.
    auto job = std::make_shared<SingleJob>([=](SingleJob& j) {
        QStringList written, errors;
        PdfCallbacks callbacks;
        // Lets word_to_pdf ask the job about a stop while it converts; `j` is the job's own
        // argument and lives for the whole body.
        callbacks.should_stop = [&j] { return j.should_stop(); };
        for (int i = 0; i < files.size() && !j.should_stop(); ++i) {
            j.report(i, files.size(), QFileInfo(files[i]).fileName());
            try {
                written << word_to_pdf(files[i], out_dir, callbacks, options);
            } catch (const PdfCancelled&) {
                // A cancelled document goes into neither list, so the count of done files stays
                // below the total.
                break;
            } catch (const std::exception& e) {
                // Any other failure is noted as the file name passed through ltr_isolate, ": " and
                // the exception text, and the loop goes on to the next file.
                errors << ltr_isolate(QFileInfo(files[i]).fileName()) + QStringLiteral(": ") + QString::fromUtf8(e.what());
            }
        }
        // The final count is written plus failed: with 5 files, 3 written and 1 failed before a
        // stop during the fifth, it reports 4 of 5.
        j.report(written.size() + errors.size(), files.size());
        // The finish handler reads the three keys by these same names.
        return QVariant(QVariantMap{{"written", written}, {"errors", errors}, {"stopped", j.should_stop()}});
    });
    wp_runner->start_job(
        job, files.size(),
        [this, out_dir](JobOutcome outcome) {
            const QVariantMap map = outcome.result.toMap();
            const QStringList written = map.value("written").toStringList();
            const QStringList errors = map.value("errors").toStringList();
            // The job's own counts are replaced with the lengths of the two lists.
            outcome.succeeded = written.size();
            outcome.failed = errors.size();
            // A stop counts as a cancel only when outcome.done() is below outcome.total, so a stop
            // after the last file finished still reads as complete.
            outcome.cancelled = map.value("stopped").toBool() && outcome.done() < outcome.total;
            const QString text = batch_outcome_text(
                outcome, QStringLiteral("فایل به پی\u200cدی\u200cاف تبدیل و در %1 ذخیره شد").arg(quoted_path(out_dir)));
            wp_status->setText(text);
            app_.set_status(text);
            Toast::show_message(app_.window_widget(), text, batch_outcome_tone(outcome), 5000);
            // The dialog shows no more than the first ten errors.
            if (!errors.isEmpty())
                warn(app_.window_widget(), QStringLiteral("خطاها:\n") + errors.mid(0, 10).join(QLatin1Char('\n')),
                     QStringLiteral("گزارش خطا"));
            // The folder is offered only when at least one PDF was written.
            if (!written.isEmpty())
                app_._offer_open_folder(out_dir);
        },
        [this](const QString& message) { show_job_failure(app_, QStringLiteral("تبدیل ورد ناموفق بود:"), message); },
        {}, QStringLiteral("در حال تبدیل ورد..."));
}

// Builds the page with no parent widget; the caller takes it as a plain QWidget.
QWidget* create_word_to_pdf_tool(AppServices& app) {
    return new WordToPdfToolPage(app);
}

} // namespace tavindo
