/*
 * Drives the OCR tool page through the PdfPageTest fixture and checks what the page hands back:
 * toasts, the clipboard, the window's sent texts and the files it writes. The first case clicks
 * every output button while no text exists. The second case builds a short Persian scan and feeds
 * it in through the open-dialog seam. It runs recognition, then copies, sends and saves the result
 * in each format. Each save takes its path from dialog_seams, set just before the click, so no
 * real dialog opens.
 */
#include "ocr/pages/ocr_tool_page.h"
#include "tests/ocr/ocr_scans.h"
#include "tests/pdf/pages/pdf_page_test_util.h"

#include "kit/widgets/dialogs.h"
#include "pdf/pages/pdf_page_kit.h"

#include <KZip>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

using namespace tavindo;
using namespace tavindo::test;

namespace {

using OcrPageTest = PdfPageTest<OcrToolPage>;

// Every output button, and then the run button with no scan added, must only warn. The window must
// receive no text.
TEST_F(OcrPageTest, ButtonsWarnBeforeAnyText) {
    for (QPushButton* button :
         {page->oc_copy_btn, page->oc_send_btn, page->oc_txt_btn, page->oc_docx_btn, page->oc_pdf_btn}) {
        button->click();
        EXPECT_EQ(last_toast(), std::make_pair(QStringLiteral("ابتدا متن را بخوانید"), QStringLiteral("warn")));
    }
    page->oc_run_btn->click();
    EXPECT_EQ(last_toast().second, QStringLiteral("warn"));
    EXPECT_TRUE(window->sent_texts.isEmpty());
}

TEST_F(OcrPageTest, ReadsAScanThenCopiesSendsAndSavesEveryKind) {
    const QString scan = window->path(QStringLiteral("نامه.png"));
    // With crop the page is only as tall as the passage, which keeps the recognition run short.
    ASSERT_TRUE(ocr_typed_page(ocr_short_text(), 300, {}, /*crop=*/true).save(scan));
    dialog_seams::set_next_open_paths({scan});
    page->oc_add_btn->click();
    page->oc_run_btn->click();
    // The wait limit is very large because recognising even a short page can be slow.
    ASSERT_TRUE(wait_idle(page->oc_runner, 300000));
    const QString text = page->oc_text->toPlainText();
    // Recognition is not exact, so word accuracy of at least 0.85 is required rather than equal
    // text. The text that was read is printed on failure.
    EXPECT_GE(ocr_word_accuracy(ocr_short_text(), text), 0.85) << text;
    EXPECT_EQ(page->pages().size(), 1);

    page->oc_copy_btn->click();
    EXPECT_EQ(clipboard_text(), text);
    page->oc_send_btn->click();
    EXPECT_EQ(window->sent_texts, QStringList{text});

    // The save path is given without a suffix, and the page is expected to add ".txt".
    dialog_seams::set_next_save_path(window->path("متن"));
    page->oc_txt_btn->click();
    QFile txt(window->path("متن.txt"));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    // The text file must hold a UTF-8 byte order mark, the text, then one trailing newline.
    EXPECT_EQ(txt.readAll(), QByteArray("\xEF\xBB\xBF") + text.toUtf8() + "\n");

    dialog_seams::set_next_save_path(window->path("سند"));
    page->oc_docx_btn->click();
    KZip zip(window->path("سند.docx"));
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    // A .docx is a zip archive, so the body is read from its word/document.xml entry.
    const auto* entry = dynamic_cast<const KArchiveFile*>(zip.directory()->entry(QStringLiteral("word/document.xml")));
    ASSERT_NE(entry, nullptr);
    // Finding one Persian word from the passage in the XML shows the recognised text reached the
    // document.
    EXPECT_TRUE(QString::fromUtf8(entry->data()).contains(QStringLiteral("پیمانکاران")));

    dialog_seams::set_next_save_path(window->path("searchable"));
    page->oc_pdf_btn->click();
    QFile pdf(window->path("searchable.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // Only the "%PDF-" header is checked, not whether the text is searchable.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_EQ(last_toast().first, QStringLiteral("پی\u200cدی\u200cاف قابل جست\u200cوجو ذخیره شد"));
}

} // namespace
