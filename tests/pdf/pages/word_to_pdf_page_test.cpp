// The Word to PDF page, with stand-in LibreOffice programs (the real one is exercised by word_to_pdf_tests).
#include "kit/widgets/cards.h"
#include "pdf/pages/pdf_page_kit.h"
#include "pdf/pages/word_to_pdf_tool_page.h"
#include "pdf/word_to_pdf.h"
#include "tests/pdf/pages/pdf_page_test_util.h"

#include <QLabel>
#include <QPushButton>

using namespace tavindo;
using namespace tavindo::test;

namespace {

// Fixture for the Word to PDF page; its helpers write small shell scripts into the window's
// temporary folder and hand their path to the page as the converter program.
class WordToPdfPage : public PdfPageTest<WordToPdfToolPage> {
protected:
    // Writes `body` as a /bin/sh script always named fake-soffice, so a second call replaces the
    // first; the owner-only read, write and execute bits are what let the page launch it as a
    // program.
    QString fake_program(const QString& body) {
        const QString path = window->path(QStringLiteral("fake-soffice"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
    // Writes a PDF for every document except those named "damaged…", like LibreOffice.
    QString converting_program() {
        // The script drops arguments until --outdir, takes the folder after it and then the
        // document's base name; a name starting with "damaged" exits with status 1, any other gets
        // `<stem>.pdf` in that folder, so "نامه.docx" becomes "نامه.pdf". `%%` is printf's escape
        // for one percent sign.
        return fake_program(QStringLiteral(R"(while [ "$1" != "--outdir" ]; do shift; done
outdir="$2"; shift 2; name=$(basename "$1")
case "$name" in damaged*) exit 1;; esac
printf '%%PDF-fake' > "$outdir/${name%.*}.pdf")"));
    }
};

// An empty list only warns. Three chosen paths go to the add button; the .txt one stays out of the
// list, so two documents run: one converts, one fails, and the status, the single warning toast
// and the offered folder each reflect that split.
TEST_F(WordToPdfPage, ConvertsEachDocumentAndListsTheOnesThatFailed) {
    page->wp_program = converting_program();
    // The banners follow wp_program only after this sync; assigning the field alone leaves them as
    // they were.
    page->_sync_word_to_pdf_program();
    EXPECT_TRUE(page->wp_banner->isVisible());
    EXPECT_FALSE(page->wp_missing_banner->isVisible());
    page->run_word_to_pdf();
    EXPECT_EQ(last_toast(), std::make_pair(QStringLiteral("ابتدا فایل ورد را انتخاب کنید"), QStringLiteral("warn")));

    const QString good = copy_fixture("persian.docx", "نامه.docx");
    const QString bad = window->path("damaged.docx");
    // Opening for writing creates an empty damaged.docx, so the path exists and it is the script's
    // name check that makes it fail.
    QFile(bad).open(QIODevice::WriteOnly);
    dialog_seams::set_next_open_paths({good, bad, window->path("notes.txt")});
    page->wp_add_btn->click();
    EXPECT_EQ(page->wp_list->paths(), (QStringList{good, bad}));
    page->wp_run_btn->click();
    // wait_idle polls until the runner is no longer busy, giving up after 60 seconds by default.
    ASSERT_TRUE(wait_idle(page->wp_runner));
    EXPECT_EQ(files_in(window->output_dir), QStringList{QStringLiteral("نامه.pdf")});
    EXPECT_TRUE(page->wp_status->text().startsWith(QStringLiteral("۱ فایل به پی\u200cدی\u200cاف تبدیل و در «")));
    EXPECT_TRUE(page->wp_status->text().endsWith(QStringLiteral(" — ۱ مورد خطا داشت"))) << page->wp_status->text();
    ASSERT_EQ(shown_of("warn").size(), 1);
    // The file name sits between U+2066 and U+2069, the Unicode left-to-right isolate marks, so a
    // Latin name keeps its order inside right-to-left text.
    EXPECT_TRUE(shown_of("warn")[0].text.startsWith(QStringLiteral("خطاها:\n\u2066damaged.docx\u2069: LibreOffice")));
    // The document that was converted is there: its folder is offered on the result's toast.
    EXPECT_EQ(window->offered_folders, QStringList{window->output_dir});
}

// With no program set, only the missing banner shows and names the install package; if a
// LibreOffice is found on this machine the rest is skipped, since the run would use it.
TEST_F(WordToPdfPage, MissingLibreOfficeSaysHowToInstallIt) {
    page->wp_program.clear();
    page->_sync_word_to_pdf_program();
    EXPECT_FALSE(page->wp_banner->isVisible());
    EXPECT_TRUE(page->wp_missing_banner->isVisible());
    EXPECT_TRUE(page->wp_missing_banner->text_label()->text().contains(QStringLiteral("libreoffice-writer-nogui")));
    if (!find_libreoffice().isEmpty())
        return; // the run would find the installed one
    page->wp_list->add_paths({copy_fixture("persian.docx")});
    page->wp_run_btn->click();
    ASSERT_EQ(shown_of("warn").size(), 1);
    // The hint toast comes straight from the click and the runner never starts, so no wait is
    // needed before checking busy().
    EXPECT_EQ(shown_of("warn")[0].text, libreoffice_install_hint());
    EXPECT_FALSE(page->wp_runner->busy());
}

// The script sleeps 300 seconds, so the runner is still busy right after the click; cancel must
// end it within the 30-second wait, leaving a "0 of 1" status, no output and no warning toast.
TEST_F(WordToPdfPage, CancelStopsTheRunningConversion) {
    page->wp_program = fake_program(QStringLiteral("sleep 300"));
    page->wp_list->add_paths({copy_fixture("persian.docx")});
    page->wp_run_btn->click();
    ASSERT_TRUE(page->wp_runner->busy());
    page->wp_panel->cancel_btn->click();
    ASSERT_TRUE(wait_idle(page->wp_runner, 30000));
    EXPECT_TRUE(page->wp_status->text().startsWith(QStringLiteral("لغو شد؛ ۰ از ۱ فایل به پی\u200cدی\u200cاف تبدیل")))
        << page->wp_status->text();
    EXPECT_TRUE(files_in(window->output_dir).isEmpty());
    EXPECT_TRUE(shown_of("warn").isEmpty());
}

} // namespace
