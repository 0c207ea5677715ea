/*
 * Tests for the batch-rename page drive its widgets as a user would, through the fixture's fake
 * window and the dialog seams, which queue the next chosen paths, answer or typed text before the
 * click that reads them. Each test picks files in the scratch folder, changes controls and checks
 * the preview table's two columns, the status line, toasts and recorded boxes, and after a run the
 * names left on disk. Runs end asynchronously, so run() waits until the page's runner is no longer
 * busy before anything on disk is checked. The last test stops apply_rename between its phases to
 * leave a journal that the page is expected to finish.
 */
#include "common/digits.h"
#include "files/file_rename.h"
#include "files/pages/batch_rename_tool_page.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/digit_spin_box.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/preset_row.h"
#include "persian/calendars.h"
#include "tests/files/pages/files_page_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace tavindo;

namespace {

// Builds the status line the preview is expected to show for `files` chosen and `changing` that
// get a new name, with its digits made Persian; for example (3, 0) is the text expected once no
// option changes any name.
QString changes_text(int files, int changing) {
    return persianize_digits(QStringLiteral("%1 فایل — %2 مورد تغییر نام پیدا می\u200cکند").arg(files).arg(changing));
}

// Takes a full path, unlike the fixture's read, which resolves its argument below the scratch
// folder; it is used for the presets file, which lives outside that folder.
QByteArray read_back(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each helper queues a seam value before the click that uses it; queuing after the click would
// leave that dialog without the intended answer or paths.
class BatchRenameToolPageTest : public test::FilesPageTest<BatchRenameToolPage> {
protected:
    void choose_files(const QStringList& paths) {
        dialog_seams::set_next_open_paths(paths);
        page->rn_files_row->button->click();
    }
    // The three files of most tests, chosen in this order.
    void choose_sample() {
        // The order b, a, c is deliberate: the default order follows the selection, so b is
        // numbered first, and sorting by name later visibly moves a to the front.
        choose_files({make_file(QStringLiteral("b.JPG")), make_file(QStringLiteral("a.png")),
                      make_file(QStringLiteral("c d.txt"))});
    }
    // Reads column c of every preview row; item() is dereferenced for each row, so it is only
    // called while the table holds rows.
    QStringList column(int c) {
        QStringList out;
        for (int r = 0; r < page->rn_table->rowCount(); ++r)
            out << page->rn_table->item(r, c)->text();
        return out;
    }
    // The answer is queued before the click because a run first asks for confirmation; with
    // yes=false nothing should change. The ASSERT ends the test if the runner is still busy when
    // wait_until gives up.
    void run(bool yes = true) {
        dialog_seams::set_next_answer(yes);
        page->rn_run_btn->click();
        ASSERT_TRUE(test::wait_until([this] { return !page->rn_runner->busy(); }));
    }
    // Only regular, non-hidden files directly in the scratch folder, sorted by name, so
    // comparisons do not depend on directory order.
    QStringList names() { return QDir(root()).entryList(QDir::Files, QDir::Name); }
};

// Comparing through to_dict checks every option a default RenameOptions holds against the
// controls, besides the spin-box ranges, the collapsed advanced card and the two column headers.
TEST_F(BatchRenameToolPageTest, ControlsStartWithTheDefaults) {
    const RenameOptions defaults;
    const RenameOptions shown = page->rename_options();
    EXPECT_EQ(shown.to_dict(), defaults.to_dict());
    EXPECT_EQ(page->rn_start->minimum(), 0);
    EXPECT_EQ(page->rn_start->maximum(), 1000000);
    EXPECT_EQ(page->rn_step->minimum(), 1);
    EXPECT_EQ(page->rn_digits->maximum(), 8);
    EXPECT_EQ(page->rn_date_position->count(), 2);
    EXPECT_FALSE(page->rn_advanced_card->is_expanded());
    EXPECT_EQ(page->rn_table->columnCount(), 2);
    EXPECT_EQ(page->rn_table->horizontalHeaderItem(0)->text(), QStringLiteral("نام فعلی"));
    EXPECT_EQ(page->rn_table->horizontalHeaderItem(1)->text(), QStringLiteral("نام جدید"));
    EXPECT_TRUE(page->rn_status->text().isEmpty());
}

// The cases apply in order and accumulate, so each expected list includes every earlier change; in
// the first case each file keeps its own stem, gets a two-digit number and a lower-case extension,
// so b.JPG becomes b-01.jpg.
TEST_F(BatchRenameToolPageTest, PreviewFollowsEveryOption) {
    choose_sample();
    EXPECT_EQ(column(0), (QStringList{"b.JPG", "a.png", "c d.txt"}));
    struct Case {
        const char* what;
        std::function<void()> change; // applied on top of the cases before
        QStringList names;
        int changing;
    };
    const Case cases[] = {
        {"selection only: numbers after the own names", [] {}, {"b-01.jpg", "a-02.png", "c d-03.txt"}, 3},
        {"base name, trimmed",
         [this] { page->rn_base_name->setText(QStringLiteral("  سفر ")); },
         {"سفر-01.jpg", "سفر-02.png", "سفر-03.txt"},
         3},
        {"sorted by name",
         [this] { page->rn_sort_by->setCurrentText(QStringLiteral("نام فایل")); },
         {"سفر-01.png", "سفر-02.jpg", "سفر-03.txt"},
         3},
        {"start, step, digits",
         [this] {
             // Numbers begin at 9 and rise by 5, padded to three digits: 009, 014, 019.
             page->rn_start->setValue(9);
             page->rn_step->setValue(5);
             page->rn_digits->setValue(3);
         },
         {"سفر-009.png", "سفر-014.jpg", "سفر-019.txt"},
         3},
        {"prefix, suffix, separator as typed",
         [this] {
             // The prefix, base name, number and suffix are joined by the separator in that order,
             // giving P, سفر, 009 and S around each " _ ".
             page->rn_prefix->setText(QStringLiteral(" P "));
             page->rn_suffix->setText(QStringLiteral("S"));
             page->rn_separator->setText(QStringLiteral(" _ "));
         },
         {"P _ سفر _ 009 _ S.png", "P _ سفر _ 014 _ S.jpg", "P _ سفر _ 019 _ S.txt"},
         3},
        {"spaces replaced, upper case, new extension",
         [this] {
             // Every space in the name, including those of the separator, becomes "+"; the
             // extension comes out as "md" because the lower-extension box is still ticked.
             page->rn_space_replacement->setText(QStringLiteral("+"));
             page->rn_case->setCurrentText(QStringLiteral("همه حروف بزرگ"));
             page->rn_new_extension->setText(QStringLiteral(" .MD "));
         },
         {"P+_+سفر+_+009+_+S.md", "P+_+سفر+_+014+_+S.md", "P+_+سفر+_+019+_+S.md"},
         3},
        {"nothing changes a name",
         [this] {
             // Undoing every naming option makes each new name equal its current one, so the count
             // of changes drops to 0 while the plan still exists.
             for (QLineEdit* edit : {page->rn_base_name, page->rn_prefix, page->rn_suffix, page->rn_space_replacement,
                                     page->rn_new_extension})
                 edit->clear();
             page->rn_case->setCurrentIndex(0);
             page->rn_numbering->setChecked(false);
             page->rn_lower_ext->setChecked(false);
             page->rn_sort_by->setCurrentIndex(0);
         },
         {"b.JPG", "a.png", "c d.txt"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(column(1), c.names);
        // The status must count all three files and only those whose name changes.
        EXPECT_EQ(page->rn_status->text(), changes_text(3, c.changing));
        ASSERT_TRUE(page->rn_plan().has_value());
    }
    // With no name changing, the run is expected to stop at an info toast without asking anything.
    page->rn_run_btn->click();
    EXPECT_EQ(test::last_toast(),
              std::make_pair(QStringLiteral("هیچ فایلی تغییر نام پیدا نمی\u200cکند"), QStringLiteral("info")));
    EXPECT_TRUE(test::shown_of("ask").isEmpty());
}

// Each refused value empties the table and the plan and shows the same message in the status line
// and, on run, as a warning toast; restoring the earlier text must bring back the three rows, so
// every case starts from a valid state.
TEST_F(BatchRenameToolPageTest, UnsafeOptionsGiveNoPlan) {
    choose_sample();
    struct Case {
        QLineEdit* edit;
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {page->rn_base_name, "../up", "«نام پایه» نمی\u200cتواند «/»، «\\» یا نویسهٔ کنترلی داشته باشد."},
        {page->rn_separator, "\\", "«جداکننده» نمی\u200cتواند «/»، «\\» یا نویسهٔ کنترلی داشته باشد."},
        {page->rn_new_extension, "tar.gz", "پسوند جدید باید ۱ تا ۱۶ حرف، رقم، «_» یا «-» باشد."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Kept so the next case starts from valid options; left in place, this error would hide
        // the next one.
        const QString before = c.edit->text();
        c.edit->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(page->rn_status->text(), QString::fromUtf8(c.message));
        EXPECT_EQ(page->rn_table->rowCount(), 0);
        EXPECT_FALSE(page->rn_plan().has_value());
        page->rn_run_btn->click();
        EXPECT_EQ(test::last_toast(), std::make_pair(QString::fromUtf8(c.message), QStringLiteral("warn")));
        c.edit->setText(before);
        EXPECT_EQ(page->rn_table->rowCount(), 3);
    }
    // None of the refused runs asked a question or renamed a file.
    EXPECT_TRUE(test::shown_of("ask").isEmpty());
    EXPECT_EQ(names(), (QStringList{"a.png", "b.JPG", "c d.txt"}));
}

// A first run answered no records one question and leaves the disk as it was; the second, answered
// yes, renames and then clears the selection, table, plan and panel.
TEST_F(BatchRenameToolPageTest, RenamesAfterTheQuestionAndClearsTheSelection) {
    choose_sample();
    page->rn_base_name->setText(QStringLiteral("سفر"));
    run(false);
    ASSERT_EQ(test::shown_of("ask").size(), 1);
    EXPECT_EQ(test::shown_of("ask").first().title, QStringLiteral("تأیید تغییر نام"));
    EXPECT_EQ(test::shown_of("ask").first().text,
              QStringLiteral("نام ۳ فایل تغییر می\u200cکند. این کار روی خود فایل\u200cهای اصلی انجام می\u200cشود و "
                             "برگرداندنش خودکار نیست. ادامه؟"));
    EXPECT_EQ(names(), (QStringList{"a.png", "b.JPG", "c d.txt"}));

    run(true);
    // The default order keeps the selection, so b.JPG is number 01 and its extension is lowered.
    EXPECT_EQ(names(), (QStringList{"سفر-01.jpg", "سفر-02.png", "سفر-03.txt"}));
    const QString done = QStringLiteral("۳ فایل تغییر نام یافت");
    EXPECT_EQ(page->rn_status->text(), done);
    EXPECT_EQ(test::last_toast(), std::make_pair(done, QStringLiteral("success")));
    EXPECT_EQ(window->status, done);
    // The folder of the renamed files is offered once, as an absolute path.
    EXPECT_EQ(window->offered_folders, QStringList{QDir(root()).absolutePath()});
    EXPECT_TRUE(page->rn_files_row->paths.isEmpty());
    EXPECT_TRUE(page->rn_files_row->value().isEmpty());
    EXPECT_EQ(page->rn_table->rowCount(), 0);
    EXPECT_FALSE(page->rn_plan().has_value());
    EXPECT_TRUE(test::shown_of("warn").isEmpty());
    EXPECT_FALSE(page->rn_panel->isVisible());
}

// n-01.txt exists but is not selected, so the first planned name becomes "n-01 (1).txt" instead of
// overwriting it; y.txt is chosen first and so takes number 1, and the contents prove which file
// went where.
TEST_F(BatchRenameToolPageTest, ATakenNameIsNeverReplaced) {
    const QString a = make_file(QStringLiteral("x.txt"), "first");
    const QString b = make_file(QStringLiteral("y.txt"), "second");
    make_file(QStringLiteral("n-01.txt"), "bystander");
    choose_files({b, a});
    page->rn_base_name->setText(QStringLiteral("n"));
    // The preview already names the file as the run will: the bystander keeps its name.
    EXPECT_EQ(column(1), (QStringList{"n-01 (1).txt", "n-02.txt"}));
    run(true);
    EXPECT_EQ(read(QStringLiteral("n-01.txt")), QByteArray("bystander"));
    EXPECT_EQ(read(QStringLiteral("n-01 (1).txt")), QByteArray("second"));
    EXPECT_EQ(read(QStringLiteral("n-02.txt")), QByteArray("first"));
}

// a.png is removed after the preview: the other two still get their planned numbers 01 and 03, so
// k-02 never appears, and the error report names the missing file.
TEST_F(BatchRenameToolPageTest, AFileGoneSinceThePreviewIsReported) {
    choose_sample();
    page->rn_base_name->setText(QStringLiteral("k"));
    QFile::remove(folder.filePath(QStringLiteral("a.png")));
    run(true);
    const QString done = QStringLiteral("۲ فایل تغییر نام یافت — ۱ مورد خطا داشت");
    EXPECT_EQ(page->rn_status->text(), done);
    EXPECT_EQ(test::last_toast(), std::make_pair(done, QStringLiteral("warn")));
    const auto warnings = test::shown_of("warn");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.first().title, QStringLiteral("گزارش خطا"));
    EXPECT_TRUE(warnings.first().text.startsWith(QStringLiteral("خطاها:\na.png: ")))
        << warnings.first().text.toStdString();
    EXPECT_EQ(names(), (QStringList{"k-01.jpg", "k-03.txt"}));
}

// The modification time is set to 21 March 2025 at noon; _creation_time reports through
// from_modification whether it fell back to that time, and the expected stamp is built from the
// same value in the Jalali calendar, so the check holds on either kind of file system.
TEST_F(BatchRenameToolPageTest, ADateTakenFromTheModificationTimeIsShown) {
    const QString path = make_file(QStringLiteral("scan.pdf"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2025, 3, 21), QTime(12, 0)), QFileDevice::FileModificationTime));
    }
    bool from_modification = false;
    const QDateTime created = _creation_time(path, &from_modification);
    choose_files({path});
    page->rn_numbering->setChecked(false);
    page->rn_date_position->setCurrentText(QStringLiteral("ابتدا"));
    page->rn_date_source->setCurrentText(QStringLiteral("تاریخ ساخت فایل (شمسی)"));
    const QDate day = created.toLocalTime().date();
    const Ymd jalali = gregorian_to_jalali(day.year(), day.month(), day.day());
    const QString stamp = QStringLiteral("%1-%2-%3")
                              .arg(jalali.year, 4, 10, QLatin1Char('0'))
                              .arg(jalali.month, 2, 10, QLatin1Char('0'))
                              .arg(jalali.day, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(column(1), QStringList{stamp + QStringLiteral("-scan.pdf")});
    const QString note = QStringLiteral("تاریخ ساخت ۱ فایل در دسترس نبود");
    // Only when the creation time was not kept is the fallback reported in the status line and the
    // row's tooltip; then the stamp is 1404-01-01.
    if (from_modification) { // this file system keeps no creation time
        EXPECT_EQ(stamp, QStringLiteral("1404-01-01"));
        EXPECT_TRUE(page->rn_status->text().contains(note)) << page->rn_status->text().toStdString();
        EXPECT_FALSE(page->rn_table->item(0, 1)->toolTip().isEmpty());
    } else {
        EXPECT_FALSE(page->rn_status->text().contains(note));
        EXPECT_TRUE(page->rn_table->item(0, 1)->toolTip().isEmpty());
    }
}

// The preset is saved under the queued name, the controls are changed, then the preset is loaded
// back: the options must equal the saved ones and the preview must follow, with sorting by name
// putting a first and the unlowered extension keeping "JPG".
TEST_F(BatchRenameToolPageTest, APresetRestoresTheNamingAndThePreviewFollows) {
    choose_sample();
    page->rn_base_name->setText(QStringLiteral("سفر"));
    page->rn_digits->setValue(3);
    page->rn_separator->setText(QStringLiteral("_"));
    page->rn_sort_by->setCurrentText(QStringLiteral("نام فایل"));
    page->rn_lower_ext->setChecked(false);
    const RenameOptions saved = page->rename_options();
    dialog_seams::set_next_text_input(QStringLiteral("سفرها"));
    page->rn_preset_row->save_btn->click();
    ASSERT_EQ(page->rn_preset_row->combo->count(), 1);

    page->rn_base_name->clear();
    page->rn_digits->setValue(1);
    page->rn_separator->setText(QStringLiteral("-"));
    page->rn_sort_by->setCurrentIndex(0);
    page->rn_lower_ext->setChecked(true);
    // With the defaults back except one digit, numbers run 1 to 3 in selection order.
    EXPECT_EQ(column(1), (QStringList{"b-1.jpg", "a-2.png", "c d-3.txt"}));

    page->rn_preset_row->combo->setCurrentIndex(0);
    page->rn_preset_row->load_btn->click();
    EXPECT_EQ(page->rename_options().to_dict(), saved.to_dict());
    EXPECT_EQ(column(1), (QStringList{"سفر_001.png", "سفر_002.JPG", "سفر_003.txt"}));
    // The stored JSON is searched for the exact key text, so this also depends on how the presets
    // file is formatted.
    EXPECT_TRUE(read_back(window->path(QStringLiteral("presets.json"))).contains("\"rn_lower_ext\": false"));
}

} // namespace

namespace {

// An empty type thrown from a hook to stop apply_rename midway; being its own type, EXPECT_THROW
// cannot mistake a rename error for it.
struct CutOff {};

// A run cut off between its phases (as when the program is killed) leaves its journal: the page offers to
// finish it, and the button gives every file its new name; afterwards the offer is gone.
TEST_F(BatchRenameToolPageTest, ARunCutOffEarlierIsFinishedFromThePage) {
    EXPECT_TRUE(page->rn_recover_card->isHidden());
    const QString a = make_file(QStringLiteral("a.txt")), b = make_file(QStringLiteral("b.txt"));
    RenameHooks hooks;
    hooks.between_phases = [] { throw CutOff{}; };
    // The hook throws after the files left their old names and before they get the new ones,
    // leaving one unfinished run behind.
    EXPECT_THROW(apply_rename({{a, root() + "/x.txt"}, {b, root() + "/y.txt"}}, hooks), CutOff);
    // names() skips hidden files, so an empty list means both files sit under hidden names.
    EXPECT_EQ(names().size(), 0) << names().join(' ').toStdString(); // both under hidden temporary names
    ASSERT_EQ(unfinished_rename_runs().size(), 1);
    // Called explicitly because the unfinished run was left after the page was built.
    page->refresh_unfinished_runs();
    EXPECT_FALSE(page->rn_recover_card->isHidden());
    page->rn_recover_btn->click();
    EXPECT_EQ(names(), (QStringList{"x.txt", "y.txt"}));
    EXPECT_TRUE(unfinished_rename_runs().isEmpty());
    EXPECT_TRUE(page->rn_recover_card->isHidden());
    EXPECT_EQ(test::last_toast().second, QStringLiteral("success")) << test::last_toast().first.toStdString();
}

} // namespace
