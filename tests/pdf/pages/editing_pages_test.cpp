// The PDF editing pages: merge, pages, text, password, watermark.
#include "common/unicode.h"
#include "pdf/pages/pdf_merge_tool_page.h"
#include "pdf/pages/pdf_page_kit.h"
#include "pdf/pages/pdf_pages_tool_page.h"
#include "pdf/pages/pdf_password_tool_page.h"
#include "pdf/pages/pdf_text_tool_page.h"
#include "pdf/pages/pdf_watermark_tool_page.h"
#include "pdf/pdf_ops.h"
#include "tests/pdf/pages/pdf_page_test_util.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>

using namespace tavindo;
using namespace tavindo::test;

namespace {

using PdfMergePage = PdfPageTest<PdfMergeToolPage>;

// Adding b twice keeps one entry. Up on the first row and down on the last both leave the order
// unchanged. Up on the last row moves it to row 1, and the selection follows it. Removing several
// selected rows changes only the list.
TEST_F(PdfMergePage, ListKeepsOneEntryPerFileAndMovesWithinItsEnds) {
    const QString a = copy_fixture("ten.pdf"), b = copy_fixture("persian.pdf"), c = copy_fixture("links.pdf");
    dialog_seams::set_next_open_paths({a, b});
    page->pm_add_btn->click();
    dialog_seams::set_next_open_paths({b, c});
    page->pm_add_btn->click();
    EXPECT_EQ(page->pm_list->paths(), (QStringList{a, b, c}));
    EXPECT_EQ(last_toast().first, QStringLiteral("۳ فایل در فهرست"));

    page->pm_list->setCurrentRow(0);
    page->pm_up_btn->click();
    EXPECT_EQ(page->pm_list->paths(), (QStringList{a, b, c}));
    page->pm_list->setCurrentRow(2);
    page->pm_down_btn->click();
    EXPECT_EQ(page->pm_list->paths(), (QStringList{a, b, c}));
    page->pm_up_btn->click();
    EXPECT_EQ(page->pm_list->paths(), (QStringList{a, c, b}));
    EXPECT_EQ(page->pm_list->currentRow(), 1);

    page->pm_list->clearSelection();
    page->pm_list->item(0)->setSelected(true);
    page->pm_list->item(2)->setSelected(true);
    page->pm_remove_btn->click();
    EXPECT_EQ(page->pm_list->paths(), QStringList{c});
    EXPECT_TRUE(QFileInfo::exists(a) && QFileInfo::exists(b)); // nothing on disk is touched
}

// An empty name falls back to the default file name. A typed name is trimmed, "/" and ":" become
// "-", and "؟" is kept. Both runs write to the same folder under different names.
TEST_F(PdfMergePage, MergesInListOrderUnderACleanName) {
    struct Case {
        const char* typed;
        const char* file;
    };
    const Case cases[] = {{"", "ادغام\u200cشده.pdf"}, {"  گزارش/نهایی:؟  ", "گزارش-نهایی-؟.pdf"}};
    page->pm_list->add_paths({copy_fixture("persian.pdf"), copy_fixture("ten.pdf")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        page->pm_name->setText(QString::fromUtf8(c.typed));
        page->pm_run_btn->click();
        ASSERT_TRUE(wait_idle(page->pm_runner));
        EXPECT_TRUE(shown_of("warn").isEmpty());
        const QString out = QDir(window->output_dir).filePath(QString::fromUtf8(c.file));
        ASSERT_TRUE(QFileInfo::exists(out)) << files_in(window->output_dir).join(", ").toStdString();
        // persian.pdf has one page and ten.pdf has ten, so 11 pages in total.
        EXPECT_EQ(pdf_page_count(out), 11);
        // Page 1 holding "سلام" shows persian.pdf came first, as it does in the list.
        EXPECT_EQ(pdf_extract_text(out, {1}).contains(QStringLiteral("سلام")), true);
        EXPECT_EQ(last_toast().first, QStringLiteral("فایل ادغام\u200cشده: ") + ltr_isolate(out));
    }
}

// A single file is refused by a toast before any run. With an encrypted second file the run does
// start, then fails with one merge-failed dialog and leaves no output behind.
TEST_F(PdfMergePage, FewerThanTwoFilesOrAnEncryptedOneIsRefused) {
    page->pm_list->add_paths({copy_fixture("ten.pdf")});
    page->pm_run_btn->click();
    EXPECT_EQ(last_toast(),
              std::make_pair(QStringLiteral("حداقل دو فایل پی\u200cدی\u200cاف اضافه کنید"), QStringLiteral("warn")));
    const QString locked = protect_pdf(copy_fixture("persian.pdf"), window->path("locked.pdf"), "secret-1");
    page->pm_list->add_paths({locked});
    page->pm_run_btn->click();
    ASSERT_TRUE(wait_idle(page->pm_runner));
    ASSERT_EQ(shown_of("warn").size(), 1);
    EXPECT_TRUE(shown_of("warn")[0].text.startsWith(QStringLiteral("ادغام ممکن نشد:\n")));
    EXPECT_TRUE(files_in(window->output_dir).isEmpty());
}

using PdfPagesPage = PdfPageTest<PdfPagesToolPage>;

// Going by the cases in the tests that follow, actions 0, 1 and 2 extract, remove and rotate
// pages, and action 3 splits. The page range row shows only for the first three, the angle only
// for rotate, and the "every" count only for split.
TEST_F(PdfPagesPage, RowsFollowTheAction) {
    struct Case {
        int action;
        bool pages, angle, every;
    };
    const Case cases[] = {
        {0, true, false, false}, {1, true, false, false}, {2, true, true, false}, {3, false, false, true}};
    for (const Case& c : cases) {
        page->pp_action->setCurrentIndex(c.action);
        EXPECT_EQ(page->pp_pages->isVisible(), c.pages) << c.action;
        EXPECT_EQ(page->pp_angle->isVisible(), c.angle) << c.action;
        EXPECT_EQ(page->pp_every->isVisible(), c.every) << c.action;
    }
}

// Ten pages split every 3 gives files of 3, 3, 3 and 1 pages, so four files. The progress bar is
// looked for before waiting, while the run is still going.
TEST_F(PdfPagesPage, SplittingTenPagesEveryThreeMakesFourFiles) {
    choose(page->pp_input, copy_fixture("ten.pdf"));
    EXPECT_TRUE(page->pp_info->text().startsWith(QStringLiteral("۱۰ صفحه — حجم: "))) << page->pp_info->text();
    page->pp_action->setCurrentIndex(3);
    page->pp_every->setValue(3);
    page->pp_run_btn->click();
    EXPECT_EQ(page->pp_panel->findChild<QProgressBar*>() != nullptr, true);
    ASSERT_TRUE(wait_idle(page->pp_runner));
    EXPECT_EQ(files_in(window->output_dir).size(), 4);
    EXPECT_EQ(last_toast(), std::make_pair(QStringLiteral("۴ فایل ساخته شد"), QStringLiteral("success")));
}

// Each action writes a copy named from the input plus its own suffix. Extracting 2-4 keeps 3
// pages. Removing the odd pages of 10 leaves 5. Rotating page 1 keeps all 10.
TEST_F(PdfPagesPage, ExtractRemoveRotateWriteNamedCopies) {
    choose(page->pp_input, copy_fixture("ten.pdf"));
    struct Case {
        int action;
        const char* pages;
        const char* file;
        int count;
    };
    const Case cases[] = {{0, "2-4", "ten-صفحه\u200cهای انتخابی.pdf", 3},
                          {1, "فرد", "ten-حذف صفحه.pdf", 5},
                          {2, "1", "ten-چرخانده.pdf", 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        page->pp_action->setCurrentIndex(c.action);
        page->pp_pages->edit->setText(QString::fromUtf8(c.pages));
        page->pp_run_btn->click();
        ASSERT_TRUE(wait_idle(page->pp_runner));
        const QString out = QDir(window->output_dir).filePath(QString::fromUtf8(c.file));
        ASSERT_TRUE(QFileInfo::exists(out)) << files_in(window->output_dir).join(", ").toStdString();
        EXPECT_EQ(pdf_page_count(out), c.count);
        EXPECT_EQ(last_toast().first, QStringLiteral("ساخته شد: ") + ltr_isolate(out));
    }
}

// Both the inline error and the warning dialog hold only the parser's message, with no prefix
// added.
TEST_F(PdfPagesPage, BadRangeIsAWarningHoldingJustItsMessage) {
    choose(page->pp_input, copy_fixture("ten.pdf"));
    page->pp_pages->edit->setText(QStringLiteral("3-x"));
    EXPECT_EQ(page->pp_pages->error_text(), QStringLiteral("بازه «3-x» قابل خواندن نیست"));
    page->pp_run_btn->click();
    EXPECT_FALSE(page->pp_runner->busy());
    ASSERT_EQ(shown_of("warn").size(), 1);
    EXPECT_EQ(shown_of("warn")[0].text, QStringLiteral("بازه «3-x» قابل خواندن نیست"));
}

// A protected file chosen on the pages page is refused, before any page text is read, with the words the run
// itself would use.
TEST_F(PdfPagesPage, ProtectedFileIsRefusedInTheToolsWords) {
    // "secret-1" is the password protect_pdf sets on the copy, and it is never given to the page.
    const QString locked = protect_pdf(copy_fixture("ten.pdf"), window->path("locked.pdf"), "secret-1");
    choose(page->pp_input, locked);
    page->pp_pages->edit->setText(QStringLiteral("1-2"));
    page->pp_run_btn->click();
    EXPECT_FALSE(page->pp_runner->busy());
    ASSERT_EQ(shown_of("warn").size(), 1);
    EXPECT_EQ(shown_of("warn")[0].text,
              QStringLiteral("این فایل رمز دارد؛ اول با ابزار «رمز پی\u200cدی\u200cاف» رمزش را بردارید"));
}

using PdfTextPage = PdfPageTest<PdfTextToolPage>;

// Sending before any extraction warns and sends nothing. After extracting persian.pdf, the toast
// ends with the count of characters. Copy and send then pass the same text on.
TEST_F(PdfTextPage, ExtractsCopiesSendsAndSavesWithAByteOrderMark) {
    page->_send_pdf_text_to_page();
    EXPECT_EQ(last_toast(), std::make_pair(QStringLiteral("ابتدا متن را استخراج کنید"), QStringLiteral("warn")));
    EXPECT_TRUE(window->sent_texts.isEmpty());

    choose(page->pt_input, copy_fixture("persian.pdf"));
    page->pt_run_btn->click();
    ASSERT_TRUE(wait_idle(page->pt_runner));
    const QString text = page->pt_text->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("سلام دنیا"))) << text;
    EXPECT_TRUE(last_toast().first.endsWith(QStringLiteral(" نویسه استخراج شد")));

    page->pt_copy_btn->click();
    EXPECT_EQ(clipboard_text(), text);
    page->pt_send_btn->click();
    EXPECT_EQ(window->sent_texts, QStringList{text});

    dialog_seams::set_next_save_path(window->path("متن"));
    page->pt_save_btn->click();
    QFile saved(window->path("متن.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The saved file starts with a byte order mark but, unlike the OCR page's, gets no trailing
    // newline.
    EXPECT_EQ(saved.readAll(), QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    EXPECT_EQ(last_toast().first, QStringLiteral("فایل متنی ذخیره شد"));
}

// Copy and save with no text each warn with their own message.
TEST_F(PdfTextPage, EmptyTextButtonsWarn) {
    const std::pair<QPushButton*, const char*> cases[] = {{page->pt_copy_btn, "متنی برای کپی نیست"},
                                                          {page->pt_save_btn, "متنی برای ذخیره نیست"}};
    for (const auto& [button, message] : cases) {
        button->click();
        EXPECT_EQ(last_toast(), std::make_pair(QString::fromUtf8(message), QStringLiteral("warn")));
    }
    // The clipboard must still equal UNTOUCHED, showing copy wrote nothing.
    EXPECT_EQ(clipboard_text(), UNTOUCHED);
}

TEST_F(PdfTextPage, ProtectedFileIsRefusedInTheToolsWords) {
    const QString locked = protect_pdf(copy_fixture("ten.pdf"), window->path("locked.pdf"), "secret-1");
    choose(page->pt_input, locked);
    page->pt_run_btn->click();
    EXPECT_FALSE(page->pt_runner->busy());
    ASSERT_EQ(shown_of("warn").size(), 1);
    // This page's refusal does not name a tool, unlike the one on the pages page.
    EXPECT_EQ(shown_of("warn")[0].text, QStringLiteral("این فایل رمز دارد؛ اول رمزش را بردارید"));
}

using PdfPasswordPage = PdfPageTest<PdfPasswordToolPage>;

// The "show" box switches the echo of both password fields. A run with no password warns, and
// typing one fills the strength label. An empty or differing repeat warns without starting the
// run. Removing the password asks for it once, a wrong one fails inside the run, and the right one
// writes the open copy. At the end the secret must not appear in anything shown or reported.
TEST_F(PdfPasswordPage, AddsAndRemovesAPasswordThatIsNeverShown) {
    const QString secret = QStringLiteral("رمز-خیلی-محرمانه-42");
    EXPECT_EQ(page->pw_password->echoMode(), QLineEdit::Password);
    page->pw_show->setChecked(true);
    EXPECT_EQ(page->pw_password->echoMode(), QLineEdit::Normal);
    page->pw_show->setChecked(false);
    EXPECT_EQ(page->pw_password->echoMode(), QLineEdit::Password);

    choose(page->pw_input, copy_fixture("ten.pdf"));
    page->pw_run_btn->click();
    EXPECT_EQ(last_toast(), std::make_pair(QStringLiteral("رمز را وارد کنید"), QStringLiteral("warn")));
    page->pw_password->setText(secret);
    EXPECT_TRUE(page->pw_strength->text().startsWith(QStringLiteral("قدرت رمز: "))) << page->pw_strength->text().toStdString();
    // Set only after the same password was typed twice: a typo would lock the file for good.
    const std::pair<QString, const char*> repeats[] = {
        {QString(), "رمز را یک بار دیگر در «تکرار رمز» بنویسید"},
        {secret + QStringLiteral("x"), "رمز و تکرار آن یکی نیستند"}};
    for (const auto& [repeat, message] : repeats) {
        page->pw_repeat->setText(repeat);
        page->pw_run_btn->click();
        EXPECT_EQ(last_toast(), std::make_pair(QString::fromUtf8(message), QStringLiteral("warn")));
        EXPECT_FALSE(page->pw_runner->busy());
    }
    page->pw_show->setChecked(true);
    // The same box also reveals the repeat field.
    EXPECT_EQ(page->pw_repeat->echoMode(), QLineEdit::Normal);
    page->pw_show->setChecked(false);
    page->pw_repeat->setText(secret);
    page->pw_run_btn->click();
    ASSERT_TRUE(wait_idle(page->pw_runner));
    const QString locked = QDir(window->output_dir).filePath(QStringLiteral("ten-رمزدار.pdf"));
    ASSERT_TRUE(QFileInfo::exists(locked));

    // Removing with a wrong password fails in the dialog; the right one writes an open copy.
    page->pw_action->setCurrentIndex(1);
    // Once action 1 is chosen, the password field asks for the file's current password instead.
    EXPECT_EQ(page->pw_password->placeholderText(), QStringLiteral("رمز فعلی فایل"));
    EXPECT_FALSE(page->pw_allow_print->isVisible());
    EXPECT_FALSE(page->pw_repeat->isVisible()) << "the current password is asked once";
    // The repeat field is hidden and cleared, so removal works without it.
    page->pw_repeat->clear();
    choose(page->pw_input, locked);
    page->pw_password->setText(QStringLiteral("wrong"));
    page->pw_run_btn->click();
    ASSERT_TRUE(wait_idle(page->pw_runner));
    ASSERT_EQ(shown_of("warn").size(), 1);
    EXPECT_TRUE(shown_of("warn")[0].text.startsWith(QStringLiteral("انجام نشد:\n")));
    EXPECT_TRUE(shown_of("warn")[0].text.contains(QStringLiteral("رمز این فایل درست نیست")))
        << shown_of("warn")[0].text;
    page->pw_password->setText(secret);
    page->pw_run_btn->click();
    ASSERT_TRUE(wait_idle(page->pw_runner));
    // The open copy's name is the locked file's name with "-بدون رمز" added.
    const QString open = QDir(window->output_dir).filePath(QStringLiteral("ten-رمزدار-بدون رمز.pdf"));
    ASSERT_TRUE(QFileInfo::exists(open)) << files_in(window->output_dir).join(", ").toStdString();
    EXPECT_EQ(pdf_page_count(open), 10);

    // The password appears in nothing the page showed or reported.
    QStringList seen{window->status, last_toast().first};
    // dialog_seams::shown() holds every dialog shown so far, so their titles and texts are
    // searched as well.
    for (const auto& s : dialog_seams::shown())
        seen << s.title << s.text;
    for (const QString& s : seen)
        EXPECT_FALSE(s.contains(secret)) << s;
}

using PdfWatermarkPage = PdfPageTest<PdfWatermarkToolPage>;

// Text of spaces only counts as empty and warns. Page 20 of ten gives an inline error and one
// warning dialog. Pages 1-2 are then stamped into a copy that still has 10 pages, and the output
// folder is offered once.
TEST_F(PdfWatermarkPage, StampsTheChosenPages) {
    choose(page->wm_input, copy_fixture("ten.pdf"));
    page->wm_text->setText(QStringLiteral("   "));
    page->wm_run_btn->click();
    EXPECT_EQ(last_toast(), std::make_pair(QStringLiteral("متن واترمارک را وارد کنید"), QStringLiteral("warn")));
    page->wm_text->setText(QStringLiteral("محرمانه"));
    page->wm_pages->edit->setText(QStringLiteral("20"));
    EXPECT_FALSE(page->wm_pages->error_text().isEmpty());
    page->wm_run_btn->click();
    // Only one dialog is expected, because the blank-text warning was a toast.
    EXPECT_EQ(shown_of("warn").size(), 1);
    page->wm_pages->edit->setText(QStringLiteral("1-2"));
    page->wm_run_btn->click();
    ASSERT_TRUE(wait_idle(page->wm_runner));
    const QString out = QDir(window->output_dir).filePath(QStringLiteral("ten-واترمارک.pdf"));
    ASSERT_TRUE(QFileInfo::exists(out));
    EXPECT_EQ(pdf_page_count(out), 10);
    EXPECT_EQ(last_toast().first, QStringLiteral("ساخته شد: ") + ltr_isolate(out));
    EXPECT_EQ(window->offered_folders, QStringList{window->output_dir});
}

// The cancel can arrive after the run has already finished. Only when nothing was written must the
// toast report a cancel, and in either case no warning may appear.
TEST_F(PdfWatermarkPage, CancelledRunLeavesNothingAndSaysSo) {
    choose(page->wm_input, copy_fixture("ten.pdf"));
    page->wm_run_btn->click();
    ASSERT_TRUE(page->wm_runner->busy());
    page->wm_runner->cancel();
    ASSERT_TRUE(wait_idle(page->wm_runner));
    EXPECT_TRUE(shown_of("warn").isEmpty());
    // Stopped before the end: nothing written and the toast says it was cancelled; a run that won the race
    // finished normally.
    if (files_in(window->output_dir).isEmpty()) {
        EXPECT_TRUE(last_toast().first.startsWith(QStringLiteral("لغو شد"))) << last_toast().first;
    }
}

} // namespace
