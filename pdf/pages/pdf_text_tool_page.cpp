/*
 * Builds the page that pulls plain text out of chosen pages of a PDF and passes it on by
 * clipboard, by a text file or to the text page. Choosing a file counts its pages to size the page
 * range field. Running counts them again under PdfUse::text, so a password refusal appears before
 * any job starts, then runs pdf_extract_text in a SingleJob and puts the result in pt_text.
 * pt_text is the state the three output buttons share: each reads whatever it holds at that
 * moment, including the user's own edits, and refuses when it is empty.
 */
#include "pdf/pages/pdf_text_tool_page.h"

#include "common/output_files.h"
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

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tavindo {

PdfTextToolPage::PdfTextToolPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    QVBoxLayout* layout = pdf_page_layout(this);

    auto* file_card = new Card(QStringLiteral("فایل"));
    pt_input = pdf_input_row();
    pt_pages = new PageRangeField(QStringLiteral("مثلاً: ۱-۵ یا همه"));
    pt_run_btn = make_button(QStringLiteral("📝 استخراج متن"), ButtonKind::Filled);
    // The progress panel and its runner come as a pair; the panel goes in the file card under the
    // run button.
    std::tie(pt_panel, pt_runner) = app._new_progress();
    file_card->add({pt_input, field_row(QStringLiteral("صفحه\u200cها:"), {pt_pages}),
                    new Banner(QStringLiteral("فقط پی\u200cدی\u200cاف\u200cهای متنی متن دارند. اگر فایل شما اسکن کاغذ "
                                              "است، متنی داخلش نیست و خروجی خالی می\u200cماند (تشخیص نویسه از تصویر در "
                                              "این برنامه نیست)."),
                               Tone::Info),
                    row({pt_run_btn, nullptr}), pt_panel});
    layout->addWidget(file_card);

    auto* text_card = new Card(QStringLiteral("متن استخراج\u200cشده"));
    pt_text = new QTextEdit;
    // Keeps pasted content plain, so the text that is copied, sent or saved is exactly what
    // toPlainText returns.
    pt_text->setAcceptRichText(false);
    pt_text->setLayoutDirection(Qt::RightToLeft);
    pt_text->setMinimumHeight(260);
    pt_text->setPlaceholderText(QStringLiteral("متن پی\u200cدی\u200cاف اینجا نمایش داده می\u200cشود..."));
    pt_send_btn = make_button(QStringLiteral("✨ ارسال به پردازش متن"), ButtonKind::Filled,
                              QStringLiteral("متن را در صفحه پاک\u200cسازی متن باز می\u200cکند"));
    pt_copy_btn = make_button(QStringLiteral("📋 کپی متن"), ButtonKind::Success);
    pt_save_btn = make_button(QStringLiteral("💾 ذخیره در فایل متنی"), ButtonKind::Outlined);
    text_card->add({pt_text, row({pt_send_btn, pt_copy_btn, pt_save_btn, nullptr})});
    // Gives the editor the card's spare height, and the card gets the page's spare height below.
    text_card->body()->setStretchFactor(pt_text, 1);
    layout->addWidget(text_card, 1);

    connect(pt_input, &PathRow::changed, this, &PdfTextToolPage::_on_pdf_text_selected);
    connect(pt_run_btn, &QPushButton::clicked, this, &PdfTextToolPage::run_pdf_extract_text);
    connect(pt_send_btn, &QPushButton::clicked, this, &PdfTextToolPage::_send_pdf_text_to_page);
    connect(pt_copy_btn, &QPushButton::clicked, this, &PdfTextToolPage::_copy_pdf_text);
    connect(pt_save_btn, &QPushButton::clicked, this, &PdfTextToolPage::_save_pdf_text);
}

// The count stays 0 when no file exists or it can't be read, and set_page_count(0) is still
// called, so the range field never keeps the previous file's page count.
void PdfTextToolPage::_on_pdf_text_selected() {
    int count = 0;
    const QString path = existing_input(pt_input);
    if (!path.isEmpty()) {
        try {
            count = pdf_page_count(path);
        } catch (const std::exception&) {
            // checked again when the text is asked for
        }
    }
    pt_pages->set_page_count(count);
}

// Checks run in order: a busy runner, the file, MuPDF, a fresh page count, then the page range.
// Each failure warns and stops before any job is made.
void PdfTextToolPage::run_pdf_extract_text() {
    if (runner_busy(app_, pt_runner))
        return;
    const QString path = existing_input(pt_input);
    if (path.isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("ابتدا یک فایل پی\u200cدی\u200cاف انتخاب کنید"),
                            Tone::Warn);
        return;
    }
    if (!require_mupdf(window()))
        return;
    int count = 0;
    try {
        // PdfUse::text asks for text access, so a locked file fails here. Its own handler comes
        // before the general one, which shows its message unchanged instead of under the "could
        // not read" prefix.
        count = pdf_page_count(path, PdfUse::text);
    } catch (const PdfPasswordRequired& e) {
        warn(app_.window_widget(), e.message()); // the tool's own refusal, as the run would give it
        return;
    } catch (const std::exception& e) {
        warn(app_.window_widget(), QStringLiteral("این فایل خوانده نشد:\n") + QString::fromUtf8(e.what()));
        return;
    }
    // Recounts even if selecting the file already did, so the range is checked against the file as
    // it is now.
    pt_pages->set_page_count(count);
    const auto pages = pt_pages->pages();
    if (!pages) {
        warn(app_.window_widget(), pt_pages->error_text());
        return;
    }
    // path and chosen are copied into the job, so it needs nothing from the page's widgets while
    // it runs.
    const QList<int> chosen = *pages;
    auto job = std::make_shared<SingleJob>(
        [=](SingleJob& j) { return QVariant(pdf_extract_text(path, chosen, PdfCallbacks::from_job(j))); });
    pt_runner->start(
        job, chosen.size(),
        [this](int, int, const QVariant& result) {
            // A result that isn't a string becomes empty text and so takes the "no text found"
            // branch below.
            const QString text = result.type() == QVariant::String ? result.toString() : QString();
            pt_text->setPlainText(text);
            // trimmed() makes text of only spaces and line breaks count as empty. code_point_count
            // counts characters outside the BMP once: an emoji is two QChars but one code point.
            if (!text.trimmed().isEmpty())
                Toast::show_message(app_.window_widget(),
                                    QStringLiteral("%1 نویسه استخراج شد").arg(fa_number(code_point_count(text))),
                                    Tone::Success);
            else
                Toast::show_message(app_.window_widget(),
                                    QStringLiteral("متنی پیدا نشد — این فایل احتمالاً اسکن تصویری است"), Tone::Warn);
        },
        [this](const QString& message) { show_job_failure(app_, QStringLiteral("استخراج متن ممکن نشد:"), message); },
        {}, QStringLiteral("در حال خواندن صفحه\u200cها..."));
}

void PdfTextToolPage::_copy_pdf_text() {
    const QString text = pt_text->toPlainText();
    if (text.isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("متنی برای کپی نیست"), Tone::Warn);
        return;
    }
    QApplication::clipboard()->setText(text);
    Toast::show_message(app_.window_widget(), QStringLiteral("متن کپی شد"), Tone::Success);
}

void PdfTextToolPage::_send_pdf_text_to_page() {
    const QString text = pt_text->toPlainText();
    if (text.isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("ابتدا متن را استخراج کنید"), Tone::Warn);
        return;
    }
    app_.send_to_text_page(text, QStringLiteral("متن به صفحه پردازش متن منتقل شد"));
}

// Suggests a name from the input's complete base name ("report.v2.pdf" gives "report.v2.txt"), or
// "متن.txt" with no input, in the default output folder. A cancelled dialog gives an empty path
// and saves nothing.
void PdfTextToolPage::_save_pdf_text() {
    const QString text = pt_text->toPlainText();
    if (text.isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("متنی برای ذخیره نیست"), Tone::Warn);
        return;
    }
    // Uses value() and not existing_input, because only the name is needed and the PDF does not
    // have to still exist.
    const QString input = pt_input->value();
    const QString stem = input.isEmpty() ? QStringLiteral("متن") : QFileInfo(input).completeBaseName();
    const QString start = QDir(app_._default_output_dir()).filePath(stem + QStringLiteral(".txt"));
    const QString path = save_file_name(window(), QStringLiteral("ذخیره متن"), start,
                                        QStringLiteral("فایل متنی (*.txt)"), QStringLiteral("txt"));
    if (path.isEmpty())
        return;
    try {
        write_text_file_with_bom(path, text);
    } catch (const std::exception& e) {
        warn(app_.window_widget(), QStringLiteral("ذخیره نشد:\n") + QString::fromUtf8(e.what()));
        return;
    }
    // Remembered only after the write succeeds, so a failed save doesn't change the default
    // folder.
    app_._remember_output_dir(QFileInfo(path).absolutePath());
    Toast::show_message(app_.window_widget(), QStringLiteral("فایل متنی ذخیره شد"), Tone::Success);
}

QWidget* create_pdf_text_tool(AppServices& app) {
    return new PdfTextToolPage(app);
}

} // namespace tavindo
