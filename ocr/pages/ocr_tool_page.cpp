/*
 * A Qt page for reading text from pictures and scanned PDFs. The upper card collects files, a PDF
 * page selection, a language and a digit style, and its run button starts ocr_run as a background
 * job through oc_runner. When the job finishes, show_pages stores the pages in pages_, fills the
 * editable text box, and highlights doubtful words. Copying, sending, and saving to text or Word
 * use whatever is in the text box, including the user's edits. The searchable PDF is built from
 * pages_, so it needs a completed run and ignores those edits.
 */
#include "ocr/pages/ocr_tool_page.h"

#include "common/digits.h"
#include "common/locations.h"
#include "common/output_files.h"
#include "images/image_ops.h"
#include "kit/jobs/jobs.h"
#include "kit/services.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/files.h"
#include "kit/widgets/kit.h"
#include "pdf/pages/pdf_page_kit.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <memory>

namespace tavindo {

namespace {

// The file list accepts the image suffixes plus pdf, matching what ocr_inputs can read.
QStringList accepted_suffixes() {
    QStringList suffixes = image_file_suffixes();
    suffixes << QStringLiteral("pdf");
    return suffixes;
}

} // namespace

OcrToolPage::OcrToolPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    QVBoxLayout* layout = pdf_page_layout(this);

    auto* files_card = new Card(QStringLiteral("عکس‌ها و اسکن‌ها"),
                                QStringLiteral("عکس نامه‌ها یا پی‌دی‌اف اسکن‌شده را اینجا رها کنید یا با "
                                               "دکمهٔ "
                                               "افزودن انتخاب کنید."));
    oc_list = new FileList(accepted_suffixes());
    oc_list->setMinimumHeight(110);
    oc_add_btn = make_button(QStringLiteral("📂 افزودن فایل"), ButtonKind::Filled);
    oc_remove_btn = make_button(QStringLiteral("🗑️ حذف از فهرست"), ButtonKind::Danger);
    oc_pages = new QLineEdit;
    oc_pages->setPlaceholderText(QStringLiteral("همه (مثلاً: ۱-۳،۵)"));
    oc_language = new QComboBox;
    // Each item carries its language key as data; run_ocr converts the key back with
    // ocr_language_from_key.
    for (const OcrLanguageInfo& info : OCR_LANGUAGES)
        oc_language->addItem(info.label(), QString::fromLatin1(info.key));
    oc_latin_digits = new QCheckBox(QStringLiteral("رقم‌ها لاتین (۱۲۳ ← 123)"));
    oc_run_btn = make_button(QStringLiteral("🔎 خواندن متن"), ButtonKind::Filled);
    // _new_progress supplies both the progress panel and the runner that run_ocr starts jobs on.
    std::tie(oc_panel, oc_runner) = app._new_progress();
    files_card->add({oc_list, row({oc_add_btn, oc_remove_btn, nullptr}),
                     field_row(QStringLiteral("صفحه‌های پی‌دی‌اف:"), {oc_pages, nullptr}),
                     field_row(QStringLiteral("زبان متن:"), {oc_language, 16, oc_latin_digits, nullptr}),
                     row({oc_run_btn, nullptr}), oc_panel});
    layout->addWidget(files_card);

    auto* text_card = new Card(QStringLiteral("متن خوانده‌شده"));
    oc_text = new QTextEdit;
    oc_text->setAcceptRichText(false);
    oc_text->setLayoutDirection(Qt::RightToLeft);
    oc_text->setMinimumHeight(240);
    oc_text->setPlaceholderText(QStringLiteral("متن صفحه‌ها اینجا نمایش داده می‌شود؛ پیش از استفاده آن را با "
                                               "تصویر "
                                               "مقایسه و در صورت نیاز اصلاح کنید."));
    oc_doubtful = make_label(QString(), QStringLiteral("Muted"), Qt::AlignRight, true);
    oc_send_btn =
        make_button(QStringLiteral("✨ ارسال به پردازش متن"), ButtonKind::Filled,
                    QStringLiteral("متن را در صفحه پاک‌سازی متن باز می‌کند"));
    oc_copy_btn = make_button(QStringLiteral("📋 کپی متن"), ButtonKind::Success);
    oc_txt_btn = make_button(QStringLiteral("💾 فایل متنی"), ButtonKind::Outlined);
    oc_docx_btn = make_button(QStringLiteral("📝 فایل ورد"), ButtonKind::Outlined);
    oc_pdf_btn = make_button(
        QStringLiteral("📑 پی‌دی‌اف قابل جست‌وجو"), ButtonKind::Outlined,
        QStringLiteral("همان صفحه‌ها با متن نامرئی زیرشان، برای جست‌وجو و کپی؛ متن همان است "
                       "که "
                       "خوانده شد (اصلاح‌های این کادر در آن نمی‌آید)"));
    text_card->add({oc_text, oc_doubtful, row({oc_send_btn, oc_copy_btn, nullptr}),
                    row({oc_txt_btn, oc_docx_btn, oc_pdf_btn, nullptr})});
    text_card->body()->setStretchFactor(oc_text, 1);
    layout->addWidget(text_card, 1);

    connect(oc_add_btn, &QPushButton::clicked, this, &OcrToolPage::_ocr_add_files);
    // Removal goes straight to the list widget, without passing through this page.
    connect(oc_remove_btn, &QPushButton::clicked, oc_list, &FileList::remove_selected);
    connect(oc_run_btn, &QPushButton::clicked, this, &OcrToolPage::run_ocr);
    connect(oc_send_btn, &QPushButton::clicked, this, &OcrToolPage::_ocr_send_text);
    connect(oc_copy_btn, &QPushButton::clicked, this, &OcrToolPage::_ocr_copy_text);
    connect(oc_txt_btn, &QPushButton::clicked, this, &OcrToolPage::_ocr_save_text);
    connect(oc_docx_btn, &QPushButton::clicked, this, &OcrToolPage::_ocr_save_docx);
    connect(oc_pdf_btn, &QPushButton::clicked, this, &OcrToolPage::_ocr_save_pdf);
}

void OcrToolPage::_ocr_add_files() {
    // Builds a dialog filter such as "(*.pdf *.png *.jpg)" from the same image suffixes the list
    // accepts.
    const QString filter = QStringLiteral("عکس و پی‌دی‌اف (*.pdf ") + QStringLiteral("*.") +
                           image_file_suffixes().join(QStringLiteral(" *.")) + QStringLiteral(")");
    const QStringList chosen = get_open_file_names(
        window(), QStringLiteral("انتخاب عکس یا پی‌دی‌اف"), last_input_dir(DESKTOP()), filter);
    if (chosen.isEmpty())
        return;
    // Only the first chosen file's folder is remembered as the next starting folder.
    remember_input_dir(chosen.first());
    oc_list->add_paths(chosen);
}

void OcrToolPage::run_ocr() {
    // A second click while a job is still running does nothing.
    if (runner_busy(app_, oc_runner))
        return;
    const QStringList paths = oc_list->paths();
    if (paths.isEmpty()) {
        Toast::show_message(
            app_.window_widget(),
            QStringLiteral("ابتدا عکس یا پی‌دی‌اف اسکن‌شده را اضافه کنید"),
            Tone::Warn);
        return;
    }
    OcrOptions options;
    // An unknown key falls back to Persian.
    options.language = ocr_language_from_key(oc_language->currentData().toString()).value_or(OcrLanguage::persian);
    options.latin_digits = oc_latin_digits->isChecked();
    QList<OcrInput> inputs;
    try {
        // Languages and inputs are checked on the GUI thread before any job starts. A missing
        // file, a bad page range or a missing language therefore appears as a warning and no job
        // is created.
        ocr_check_languages(options.language);
        inputs = ocr_inputs(paths, oc_pages->text());
    } catch (const std::exception& e) {
        warn(app_.window_widget(), QString::fromUtf8(e.what()));
        return;
    }
    // The job lambda captures this shared list by value and fills it on the job's thread. The
    // finish callback holds the same pointer, so it sees the pages after the job ends.
    auto result = std::make_shared<QList<OcrPage>>();
    auto job = std::make_shared<SingleJob>([=](SingleJob& j) {
        *result = ocr_run(inputs, options, PdfCallbacks::from_job(j));
        return QVariant(result->size());
    });
    oc_runner->start(
        job, inputs.size(),
        [this, result, total = inputs.size()](int, int, const QVariant&) {
            show_pages(*result);
            // ocr_run returns fewer pages than inputs only when it was stopped, so a short result
            // is reported as a cancellation with its count.
            if (result->size() < total)
                Toast::show_message(
                    app_.window_widget(),
                    QStringLiteral("لغو شد؛ %1 صفحه از %2 خوانده شد").arg(fa_number(result->size()), fa_number(total)),
                    Tone::Warn);
        },
        [this](const QString& message) { show_job_failure(app_, QStringLiteral("خواندن متن ممکن نشد:"), message); }, {},
        QStringLiteral("در حال خواندن صفحه‌ها..."));
}

void OcrToolPage::show_pages(const QList<OcrPage>& pages) {
    // The pages are kept for the searchable PDF and for naming and checking the save path.
    pages_ = pages;
    const QString text = ocr_document_text(pages);
    oc_text->setPlainText(text);
    // Doubtful words on a yellow ground, for the user to check against the picture.
    QTextCharFormat mark;
    mark.setBackground(QColor(255, 236, 153));
    int marked = 0;
    // Each doubtful word is searched from the top of the document as a whole word. Every
    // occurrence is marked, so marked counts occurrences, not distinct words.
    for (const QString& word : ocr_doubtful_words(pages)) {
        QTextCursor at(oc_text->document());
        for (;;) {
            // Each search continues from the previous match, and a null cursor means there are no
            // more matches.
            at = oc_text->document()->find(word, at, QTextDocument::FindWholeWords);
            if (at.isNull())
                break;
            at.mergeCharFormat(mark);
            ++marked;
        }
    }
    // Counts pages that carry a note; in ocr_picture, the only note is the one set for a page with
    // no text.
    int blank = 0;
    for (const OcrPage& p : pages)
        blank += p.note.isEmpty() ? 0 : 1;
    QStringList notes;
    if (marked > 0)
        notes << QStringLiteral("%1 کلمهٔ مشکوک با زمینهٔ زرد نشان داده شده است؛ آن‌ها را با تصویر مقایسه "
                                "کنید.")
                     .arg(fa_number(marked));
    if (blank > 0)
        notes << QStringLiteral("در %1 صفحه متنی پیدا نشد.").arg(fa_number(blank));
    oc_doubtful->setText(notes.join(QLatin1Char(' ')));
    if (text.isEmpty())
        Toast::show_message(app_.window_widget(), QStringLiteral("متنی پیدا نشد"), Tone::Warn);
    else
        Toast::show_message(app_.window_widget(), QStringLiteral("متن %1 صفحه خوانده شد").arg(fa_number(pages.size())),
                            Tone::Success);
}

// Shows a warning toast as a side effect when the box is empty or holds only whitespace.
bool OcrToolPage::has_text() {
    if (!oc_text->toPlainText().trimmed().isEmpty())
        return true;
    Toast::show_message(app_.window_widget(), QStringLiteral("ابتدا متن را بخوانید"), Tone::Warn);
    return false;
}

void OcrToolPage::_ocr_copy_text() {
    if (!has_text())
        return;
    QApplication::clipboard()->setText(oc_text->toPlainText());
    Toast::show_message(app_.window_widget(), QStringLiteral("متن کپی شد"), Tone::Success);
}

void OcrToolPage::_ocr_send_text() {
    if (!has_text())
        return;
    app_.send_to_text_page(oc_text->toPlainText(), QStringLiteral("متن به صفحه پردازش متن منتقل شد"));
}

QString OcrToolPage::save_path(const QString& title, const QString& filter, const QString& suffix) {
    // The suggested file name takes the first page's source file name without its last extension,
    // in the default output folder; with no pages, a fixed word is used instead.
    const QString first = pages_.isEmpty() ? QString() : pages_.first().source;
    const QString stem = first.isEmpty() ? QStringLiteral("متن") : QFileInfo(first).completeBaseName();
    const QString start = QDir(app_._default_output_dir()).filePath(stem + QStringLiteral(".") + suffix);
    const QString path = save_file_name(window(), title, start, filter, suffix);
    if (path.isEmpty())
        return path;
    QStringList sources;
    for (const OcrPage& p : pages_)
        sources << p.source;
    try {
        // The chosen path is checked against every page's source. Any exception becomes a warning
        // and an empty return, which each caller treats as a cancelled dialog.
        ensure_not_input(path, sources);
    } catch (const std::exception& e) {
        warn(app_.window_widget(), QString::fromUtf8(e.what()));
        return QString();
    }
    return path;
}

void OcrToolPage::_ocr_save_text() {
    if (!has_text())
        return;
    const QString path =
        save_path(QStringLiteral("ذخیره متن"), QStringLiteral("فایل متنی (*.txt)"), QStringLiteral("txt"));
    if (path.isEmpty())
        return;
    try {
        // The box text is written with a byte-order mark and a final newline.
        write_text_file_with_bom(path, oc_text->toPlainText() + QLatin1Char('\n'));
    } catch (const std::exception& e) {
        warn(app_.window_widget(), QStringLiteral("ذخیره نشد:\n") + QString::fromUtf8(e.what()));
        return;
    }
    app_._remember_output_dir(QFileInfo(path).absolutePath());
    Toast::show_message(app_.window_widget(), QStringLiteral("فایل متنی ذخیره شد"), Tone::Success);
}

void OcrToolPage::_ocr_save_docx() {
    if (!has_text())
        return;
    const QString path =
        save_path(QStringLiteral("ذخیره فایل ورد"), QStringLiteral("سند ورد (*.docx)"), QStringLiteral("docx"));
    if (path.isEmpty())
        return;
    try {
        write_file_atomic(path, ocr_docx_bytes(oc_text->toPlainText()));
    } catch (const std::exception& e) {
        warn(app_.window_widget(), QStringLiteral("ذخیره نشد:\n") + QString::fromUtf8(e.what()));
        return;
    }
    app_._remember_output_dir(QFileInfo(path).absolutePath());
    Toast::show_message(app_.window_widget(), QStringLiteral("فایل ورد ذخیره شد"), Tone::Success);
}

void OcrToolPage::_ocr_save_pdf() {
    // This export checks pages_ rather than the text box, because the PDF is built from the pages
    // read.
    if (pages_.isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("ابتدا متن را بخوانید"), Tone::Warn);
        return;
    }
    const QString path = save_path(QStringLiteral("ذخیره پی‌دی‌اف قابل جست‌وجو"),
                                   QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    // The wait cursor is restored on both the failure path and the success path.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        ocr_write_searchable_pdf(pages_, path);
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        warn(app_.window_widget(),
             QStringLiteral("پی‌دی‌اف ساخته نشد:\n") + QString::fromUtf8(e.what()));
        return;
    }
    QApplication::restoreOverrideCursor();
    app_._remember_output_dir(QFileInfo(path).absolutePath());
    Toast::show_message(app_.window_widget(),
                        QStringLiteral("پی‌دی‌اف قابل جست‌وجو ذخیره شد"), Tone::Success);
}

QWidget* create_ocr_tool(AppServices& app) {
    return new OcrToolPage(app);
}

} // namespace tavindo
