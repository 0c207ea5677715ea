// The PDF conversion pages: pages to pictures, pictures to PDF, compression.
#include "common/unicode.h"
#include "pdf/pages/images_to_pdf_tool_page.h"
#include "pdf/pages/pdf_compress_tool_page.h"
#include "pdf/pages/pdf_page_kit.h"
#include "pdf/pages/pdf_to_image_tool_page.h"
#include "pdf/pdf_ops.h"
#include "tests/pdf/pages/pdf_page_test_util.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QSpinBox>

using namespace tavindo;
using namespace tavindo::test;

namespace {

using PdfToImagePage = PdfPageTest<PdfToImageToolPage>;

// Picking a file reads its page count into the info line. Pages "۲-۳" are then rendered as PNG at
// the lowest resolution. That must write exactly two pictures with no warning. The page's status
// line must be echoed to the window, and the output folder must be offered once.
TEST_F(PdfToImagePage, ChosenFileShowsItsPageCountAndRendersTheChosenPages) {
    choose(page->pi_input, copy_fixture("ten.pdf"));
    EXPECT_EQ(page->_pdf_page_count, 10);
    EXPECT_TRUE(page->pi_info->text().startsWith(QStringLiteral("این فایل ۱۰ صفحه دارد — حجم: ")))
        << page->pi_info->text();
    page->pi_pages->edit->setText(QStringLiteral("۲-۳"));
    // Row 0 is the 72 dpi preset, which keeps the render fast.
    page->pi_dpi_combo->setCurrentIndex(0); // 72
    page->pi_format->setCurrentText(QStringLiteral("PNG"));
    page->pi_run_btn->click();
    ASSERT_TRUE(wait_idle(page->pi_runner));
    // shown_of("warn") collects warning dialogs, so an empty list means the run raised none.
    EXPECT_TRUE(shown_of("warn").isEmpty());
    const QStringList written = files_in(window->output_dir, "*.png");
    EXPECT_EQ(written.size(), 2) << written.join(", ").toStdString();
    EXPECT_TRUE(page->pi_status->text().startsWith(QStringLiteral("۲ صفحه با وضوح ۷۲ در «")))
        << page->pi_status->text();
    EXPECT_EQ(window->status, page->pi_status->text());
    EXPECT_EQ(window->offered_folders, QStringList{window->output_dir});
}

// For Persian, Latin-digit, keyword and empty text alike, the cursor must sit in the right half of
// the field both at the start and at the end. That shows the field keeps right alignment whatever
// direction its content has.
TEST(PageRangeFieldTest, TextSitsOnTheRightWhateverItIs) {
    PageRangeField field(QStringLiteral("مثلاً: ۱-۳"));
    field.resize(400, field.sizeHint().height());
    field.show();
    for (const QString& text :
         {QStringLiteral("۲-۴، ۹"), QStringLiteral("1-3"), QStringLiteral("همه"), QStringLiteral("فرد"), QString()}) {
        field.edit->setText(text);
        for (int position : {0, int(text.size())}) {
            field.edit->setCursorPosition(position);
            // The cursor rectangle is only current after a paint, and grab() forces one.
            field.edit->grab(); // the line edit places its text when it paints
            const QRect cursor = field.edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            EXPECT_GT(cursor.center().x(), field.edit->width() / 2) << text.toStdString() << " at " << position;
        }
    }
}

// The range is checked as it is typed, against the one-page file. "1-3" passes because the extra
// pages are trimmed, while "5" leaves no page at all. A run with a bad range must not start. It
// must show one warning holding a fixed prefix and then the parser's message, and it must write
// nothing.
TEST_F(PdfToImagePage, PageRangeErrorsShowInlineAndStopTheRun) {
    choose(page->pi_input, copy_fixture("persian.pdf")); // one page
    struct Case {
        const char* text;
        const char* error; // "" = accepted
    };
    const Case cases[] = {
        {"همه", ""},
        {"1-3", ""},
        {"5", "هیچ صفحه معتبری در محدوده این فایل انتخاب نشده است"},
        {"۱،x", "شماره صفحه «x» قابل خواندن نیست"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        page->pi_pages->edit->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(page->pi_pages->error_text(), QString::fromUtf8(c.error));
        // The error label must be visible exactly when an error message is expected.
        EXPECT_EQ(page->pi_pages->error->isVisible(), *c.error != 0);
    }
    // Earlier toasts and dialogs are cleared so the warning count below comes from the run alone.
    reset_feedback();
    page->pi_pages->edit->setText(QStringLiteral("5"));
    page->pi_run_btn->click();
    EXPECT_FALSE(page->pi_runner->busy());
    ASSERT_EQ(shown_of("warn").size(), 1);
    EXPECT_EQ(shown_of("warn")[0].text, QStringLiteral("انتخاب صفحه\u200cها درست نیست:\nهیچ صفحه معتبری در محدوده این "
                                                       "فایل انتخاب نشده است"));
    EXPECT_TRUE(files_in(window->output_dir).isEmpty());
}

// A cut file the reader can rebuild opens, and the page says it was rebuilt.
TEST_F(PdfToImagePage, RebuiltFileSaysSo) {
    QFile whole(fixture(QStringLiteral("ten.pdf")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString cut = window->path(QStringLiteral("cut.pdf"));
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Everything from the last "xref" keyword on is dropped, removing the final cross-reference
    // table. The reader has to rebuild the file to still find its 10 pages.
    out.write(bytes.left(bytes.lastIndexOf("xref")));
    out.close();
    choose(page->pi_input, cut);
    EXPECT_EQ(page->_pdf_page_count, 10);
    EXPECT_TRUE(page->pi_info->text().contains(QStringLiteral("بازسازی شد"))) << page->pi_info->text();
    // Choosing an intact file afterwards must clear the rebuilt note from the info line.
    choose(page->pi_input, copy_fixture(QStringLiteral("ten.pdf")));
    EXPECT_FALSE(page->pi_info->text().contains(QStringLiteral("بازسازی"))) << page->pi_info->text();
}

// A damaged file gives a page count of 0 and an "unreadable" info line, and the run then does
// nothing, not even a dialog. Once the input is cleared, the run warns with a toast asking for a
// valid PDF.
TEST_F(PdfToImagePage, DamagedFileSaysSoAndTheRunDoesNothing) {
    choose(page->pi_input, damaged_pdf());
    EXPECT_EQ(page->_pdf_page_count, 0);
    EXPECT_TRUE(page->pi_info->text().startsWith(QStringLiteral("این فایل خوانده نشد: "))) << page->pi_info->text();
    page->pi_run_btn->click();
    EXPECT_FALSE(page->pi_runner->busy());
    EXPECT_TRUE(dialog_seams::shown().isEmpty());
    page->pi_input->set_value(QString());
    page->pi_run_btn->click();
    EXPECT_EQ(last_toast(), std::make_pair(QStringLiteral("ابتدا یک فایل پی\u200cدی\u200cاف معتبر انتخاب کنید"),
                                           QStringLiteral("warn")));
}

TEST_F(PdfToImagePage, CustomResolutionRowShowsTheSpinBox) {
    // The last combo row is the custom resolution, and the spin box shown for it sets the DPI.
    const int custom = page->pi_dpi_combo->count() - 1;
    page->pi_dpi_combo->setCurrentIndex(custom);
    EXPECT_TRUE(page->pi_dpi_spin->isVisible());
    page->pi_dpi_spin->setValue(222);
    EXPECT_EQ(page->_current_pdf_dpi(), 222);
    page->pi_dpi_combo->setCurrentIndex(4); // 300
    EXPECT_FALSE(page->pi_dpi_spin->isVisible());
    // Choosing a preset hides the spin box but also moves it to 300, so the spin box and the combo
    // never disagree.
    EXPECT_EQ(page->pi_dpi_spin->value(), 300);
    EXPECT_EQ(page->_current_pdf_dpi(), 300);
}

// The run is cancelled right after it starts. Pictures written before the stop stay on disk, and
// there must be fewer than ten of them. The status then reports the cancel together with the count
// reached, never as if the whole run had finished.
TEST_F(PdfToImagePage, CancelledRunKeepsThePicturesWrittenSoFar) {
    choose(page->pi_input, copy_fixture("ten.pdf"));
    page->pi_dpi_combo->setCurrentIndex(4); // 300: slow enough to stop in the middle
    page->pi_run_btn->click();
    ASSERT_TRUE(page->pi_runner->busy());
    page->pi_runner->cancel();
    ASSERT_TRUE(wait_idle(page->pi_runner));
    const int written = files_in(window->output_dir, "*.jpg").size();
    EXPECT_LT(written, 10);
    EXPECT_TRUE(shown_of("warn").isEmpty());
    // Said as a cancel, with how far it got: never as the whole run.
    EXPECT_TRUE(page->pi_status->text().startsWith(QStringLiteral("لغو شد؛ ") + fa_number(written) +
                                                   QStringLiteral(" از ۱۰ صفحه با وضوح ۳۰۰")))
        << page->pi_status->text();
}

TEST_F(PdfToImagePage, OutputFolderThatCannotBeMadeIsAWarning) {
    choose(page->pi_input, copy_fixture("ten.pdf"));
    const QString blocker = window->path("blocker");
    // A plain file stands where the output folder's parent should be, so the folder cannot be
    // created.
    QFile(blocker).open(QIODevice::WriteOnly); // a file where the folder should go
    page->pi_output->set_value(blocker + QStringLiteral("/out"));
    // The run is refused before it starts, with a warning toast rather than a dialog.
    page->pi_run_btn->click();
    EXPECT_FALSE(page->pi_runner->busy());
    EXPECT_EQ(last_toast().second, QStringLiteral("warn"));
    EXPECT_TRUE(last_toast().first.startsWith(QStringLiteral("پوشهٔ خروجی ساخته نشد"))) << last_toast().first;
}

using ImagesToPdfPage = PdfPageTest<ImagesToPdfToolPage>;

// Adding a, b, a keeps one entry per path in the order first seen, and the toast counts the list.
// Moving row 1 up swaps the two. An existing سند.pdf is never overwritten: the new file gets "
// (1)" before the suffix, has one page per picture, and the old file keeps its bytes.
TEST_F(ImagesToPdfPage, BuildsOnePagePerPictureAndNeverReplacesAFile) {
    const QString a = picture("a.png", {300, 200}, Qt::red), b = picture("b.jpg", {200, 300}, Qt::blue);
    dialog_seams::set_next_open_paths({a, b, a});
    page->ip_add_btn->click();
    EXPECT_EQ(page->ip_list->paths(), (QStringList{a, b}));
    EXPECT_EQ(last_toast().first, QStringLiteral("۲ عکس در فهرست"));
    page->ip_list->setCurrentRow(1);
    page->ip_up_btn->click();
    EXPECT_EQ(page->ip_list->paths(), (QStringList{b, a}));

    const QString existing = QDir(window->output_dir).filePath(QStringLiteral("سند.pdf"));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();
    page->ip_output->set_value(QDir(window->output_dir).filePath(QStringLiteral("سند")));
    page->ip_run_btn->click();
    ASSERT_TRUE(wait_idle(page->ip_runner));
    const QString made = QDir(window->output_dir).filePath(QStringLiteral("سند (1).pdf"));
    ASSERT_TRUE(QFileInfo::exists(made)) << files_in(window->output_dir).join(", ").toStdString();
    EXPECT_EQ(pdf_page_count(made), 2);
    QFile kept(existing);
    kept.open(QIODevice::ReadOnly);
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
    EXPECT_TRUE(page->ip_status->text().startsWith(QStringLiteral("پی\u200cدی\u200cاف با ۲ صفحه ساخته شد — ")));
    // The path is wrapped with ltr_isolate so it keeps its left-to-right order inside the Persian
    // sentence.
    EXPECT_TRUE(page->ip_status->text().endsWith(ltr_isolate(made)));
}

// Running with no pictures warns. add_paths takes only pictures that exist, so a missing file and
// a PDF are both left out. An empty output path then warns without starting the run.
TEST_F(ImagesToPdfPage, MissingInputsAreWarnings) {
    page->ip_run_btn->click();
    EXPECT_EQ(last_toast(), std::make_pair(QStringLiteral("ابتدا عکس\u200cها را انتخاب کنید"), QStringLiteral("warn")));
    page->ip_list->add_paths(
        {picture("a.png", {50, 50}, Qt::green), window->path("missing.png"), copy_fixture("ten.pdf")});
    EXPECT_EQ(page->ip_list->count(), 1); // missing files and other kinds are not taken
    page->ip_output->set_value(QString());
    page->ip_run_btn->click();
    EXPECT_EQ(last_toast(), std::make_pair(QStringLiteral("مسیر فایل خروجی را انتخاب کنید"), QStringLiteral("warn")));
    EXPECT_FALSE(page->ip_runner->busy());
}

TEST_F(ImagesToPdfPage, SaveDialogAddsTheSuffix) {
    dialog_seams::set_next_save_path(window->path("گزارش"));
    // The save path chosen without a suffix comes back with ".pdf" added.
    page->_images_to_pdf_browse_output();
    EXPECT_EQ(page->ip_output->value(), window->path("گزارش.pdf"));
}

using PdfCompressPage = PdfPageTest<PdfCompressToolPage>;

// ten.pdf may not get smaller, yet the output is still written under the input's name plus
// "-فشرده". The result label then appears, and the success toast follows.
TEST_F(PdfCompressPage, TextOnlyFileThatDoesNotShrinkSaysSoAndKeepsTheOutput) {
    choose(page->pc_input, copy_fixture("ten.pdf"));
    EXPECT_TRUE(page->pc_info->text().startsWith(QStringLiteral("۱۰ صفحه — حجم فعلی: "))) << page->pc_info->text();
    EXPECT_TRUE(page->pc_result->isHidden());
    page->pc_run_btn->click();
    ASSERT_TRUE(wait_idle(page->pc_runner));
    EXPECT_TRUE(shown_of("warn").isEmpty());
    EXPECT_FALSE(page->pc_result->isHidden());
    const QStringList out = files_in(window->output_dir);
    ASSERT_EQ(out, QStringList{QStringLiteral("ten-فشرده.pdf")});
    const QString text = page->pc_result->text();
    // Either wording is accepted: "did not shrink" or a percentage saved, because the size change
    // depends on the file.
    EXPECT_TRUE(text.startsWith(QStringLiteral("حجم کم نشد (")) || text.contains(QStringLiteral("٪ کاهش حجم"))) << text;
    EXPECT_EQ(last_toast(), std::make_pair(QStringLiteral("فشرده\u200cسازی انجام شد"), QStringLiteral("success")));
}

// With no file the run warns through a toast. A damaged file shows only its size in the info line.
// Its run does start, then fails with exactly one warning dialog carrying the failure prefix.
TEST_F(PdfCompressPage, NoFileIsAWarning) {
    page->pc_run_btn->click();
    EXPECT_EQ(last_toast(),
              std::make_pair(QStringLiteral("ابتدا یک فایل پی\u200cدی\u200cاف انتخاب کنید"), QStringLiteral("warn")));
    choose(page->pc_input, damaged_pdf());
    EXPECT_TRUE(page->pc_info->text().startsWith(QStringLiteral("حجم فعلی: ")));
    page->pc_run_btn->click();
    ASSERT_TRUE(wait_idle(page->pc_runner));
    ASSERT_EQ(shown_of("warn").size(), 1);
    EXPECT_TRUE(shown_of("warn")[0].text.startsWith(QStringLiteral("فشرده\u200cسازی ناموفق بود:\n")));
}

} // namespace
