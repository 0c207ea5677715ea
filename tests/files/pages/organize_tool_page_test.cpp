/*
 * Tests for the organize page choose the scratch folder through the folder row, tick groups and
 * options, and check the summary text, the plan, the confirmation question and where each file
 * ends up below the target folder. Every option change is expected to redo the preview, and runs
 * wait until the page's runner is idle before the disk is checked. Failing inputs are made by
 * removing files between the preview and the run, and one test fills the runner with a blocking
 * job to show that a second run is refused.
 */
#include "files/file_groups.h"
#include "files/file_organize.h"
#include "files/pages/organize_tool_page.h"
#include "kit/jobs/jobs.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "tests/files/pages/files_page_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

using namespace tavindo;

namespace {

// The summary expected when no usable folder is chosen, and the default name of the target folder.
const QString NO_FOLDER = QStringLiteral("پوشه\u200cای انتخاب نشده است");
const QString TARGET = QStringLiteral("دسته\u200cبندی\u200cشده");

class OrganizeToolPageTest : public test::FilesPageTest<OrganizeToolPage> {
protected:
    // Chooses the scratch folder through the folder row, as a user does.
    void choose_folder(const QString& path) {
        dialog_seams::set_next_dir(path);
        page->org_folder_row->button->click();
    }
    // Finds a group's box by its label; gives nullptr when no box has that text, so callers pass
    // only known group names.
    QCheckBox* group_check(const QString& group) {
        for (QCheckBox* check : page->org_group_checks)
            if (check->text() == group)
                return check;
        return nullptr;
    }
    // Answers the question, runs and waits for the job to end.
    void run(bool yes = true) {
        dialog_seams::set_next_answer(yes);
        page->org_run_btn->click();
        ASSERT_TRUE(test::wait_until([this] { return !page->org_runner->busy(); }));
    }
    // Four top-level files, one each for images, audio and PDF and one with no extension counted
    // as other, plus a PNG in a subfolder that only a recursive preview reaches.
    void make_sample() {
        make_file(QStringLiteral("photo.JPG"));
        make_file(QStringLiteral("song.mp3"));
        make_file(QStringLiteral("report.pdf"));
        make_file(QStringLiteral("notes"));
        make_file(QStringLiteral("sub/deep.png"));
    }
};

// One box per FILE_TYPE_GROUPS entry, in that order and all ticked, and exactly one runner
// registered with the window.
TEST_F(OrganizeToolPageTest, StartsWithAllGroupsAndNoFolder) {
    EXPECT_EQ(page->org_summary->text(), NO_FOLDER);
    EXPECT_EQ(page->org_target_name->text(), TARGET);
    ASSERT_EQ(page->org_group_checks.size(), int(FILE_TYPE_GROUPS.size()));
    for (int i = 0; i < page->org_group_checks.size(); ++i) {
        EXPECT_EQ(page->org_group_checks[i]->text(), FILE_TYPE_GROUPS[size_t(i)].first);
        EXPECT_TRUE(page->org_group_checks[i]->isChecked());
    }
    EXPECT_TRUE(page->org_groups_card->is_expanded());
    EXPECT_FALSE(page->org_recursive->isChecked());
    EXPECT_FALSE(page->org_copy->isChecked());
    EXPECT_TRUE(page->org_include_other->isChecked());
    EXPECT_EQ(window->runners.size(), 1);
}

// The cases accumulate: recursion adds sub/deep.png (5 files, 2 images), dropping other leaves 4,
// unticking images leaves 2, clearing every group finds nothing, and allowing other again leaves
// only notes; a plan exists even when it is empty.
TEST_F(OrganizeToolPageTest, PreviewFollowsTheOptions) {
    make_sample();
    choose_folder(root());
    struct Case {
        const char* what;
        std::function<void()> change;
        QString summary;
    };
    const Case cases[] = {
        {"direct files", [] {},
         QStringLiteral("۴ فایل آماده جابه\u200cجایی است\nتصاویر: ۱   •   سایر: ۱   •   صوت: ۱   •   "
                        "پی\u200cدی\u200cاف: ۱")},
        {"below too", [this] { page->org_recursive->setChecked(true); },
         QStringLiteral("۵ فایل آماده جابه\u200cجایی است\nتصاویر: ۲   •   سایر: ۱   •   صوت: ۱   •   "
                        "پی\u200cدی\u200cاف: ۱")},
        {"no unknown files", [this] { page->org_include_other->setChecked(false); },
         QStringLiteral("۴ فایل آماده جابه\u200cجایی است\nتصاویر: ۲   •   صوت: ۱   •   پی\u200cدی\u200cاف: ۱")},
        {"images unticked", [this] { group_check(QStringLiteral("تصاویر"))->setChecked(false); },
         QStringLiteral("۲ فایل آماده جابه\u200cجایی است\nصوت: ۱   •   پی\u200cدی\u200cاف: ۱")},
        {"nothing left",
         [this] {
             for (QCheckBox* check : page->org_group_checks)
                 check->setChecked(false);
         },
         QStringLiteral("فایل قابل دسته\u200cبندی\u200cای در این پوشه پیدا نشد")},
        {"only unknown files", [this] { page->org_include_other->setChecked(true); },
         QStringLiteral("۱ فایل آماده جابه\u200cجایی است\nسایر: ۱")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(page->org_summary->text(), c.summary);
        ASSERT_TRUE(page->org_plan().has_value());
    }
}

// A file named like the target folder blocks the plan until another name is given; the new name is
// trimmed, so the folder is مرتب, and after the folder itself is removed, checking again falls
// back to the no-folder summary.
TEST_F(OrganizeToolPageTest, PreviewReportsAFolderThatCannotBeUsed) {
    make_file(QStringLiteral("a.txt"));
    make_file(TARGET); // a file where the target folder would go
    choose_folder(root());
    EXPECT_EQ(page->org_summary->text(),
              QStringLiteral("«%1» در این پوشه هست ولی پوشه نیست؛ نام دیگری برای پوشه مقصد بدهید.").arg(TARGET));
    EXPECT_FALSE(page->org_plan().has_value());

    page->org_target_name->setText(QStringLiteral("  مرتب  "));
    // Two files: a.txt and the file named like the old target, now counted as other.
    EXPECT_EQ(page->org_summary->text(), QStringLiteral("۲ فایل آماده جابه\u200cجایی است\nاسناد: ۱   •   سایر: ۱"));
    EXPECT_EQ(page->org_plan()->target_root, QDir(root()).filePath(QStringLiteral("مرتب")));

    QDir(root()).removeRecursively();
    page->org_check_btn->click();
    EXPECT_EQ(page->org_summary->text(), NO_FOLDER);
    EXPECT_FALSE(page->org_plan().has_value());
}

// Answered no, nothing moves; answered yes, the four top-level files go into their group folders
// while sub/deep.png stays because the run is not recursive.
TEST_F(OrganizeToolPageTest, MovesTheFilesAfterTheQuestion) {
    make_sample();
    choose_folder(root());
    run(false);
    ASSERT_EQ(test::shown_of("ask").size(), 1);
    EXPECT_EQ(test::shown_of("ask").first().title, QStringLiteral("تأیید مرتب\u200cسازی"));
    EXPECT_EQ(test::shown_of("ask").first().text, QStringLiteral("۴ فایل جابه\u200cجا می\u200cشوند. ادامه؟"));
    EXPECT_TRUE(exists(QStringLiteral("photo.JPG")));

    run(true);
    for (const char* moved : {"تصاویر/photo.JPG", "صوت/song.mp3", "پی\u200cدی\u200cاف/report.pdf", "سایر/notes"}) {
        SCOPED_TRACE(moved);
        EXPECT_TRUE(exists(TARGET + QLatin1Char('/') + QString::fromUtf8(moved)));
    }
    EXPECT_FALSE(exists(QStringLiteral("photo.JPG")));
    EXPECT_TRUE(exists(QStringLiteral("sub/deep.png"))); // not below: not recursive
    const QString done = QStringLiteral("۴ فایل دسته\u200cبندی شد");
    EXPECT_EQ(page->org_summary->text(), done);
    EXPECT_EQ(test::last_toast(), std::make_pair(done, QStringLiteral("success")));
    EXPECT_EQ(window->status, done);
    EXPECT_EQ(window->offered_folders, QStringList{QDir(root()).absolutePath()});
    EXPECT_FALSE(page->org_plan().has_value());
    EXPECT_TRUE(test::shown_of("warn").isEmpty());

    // A second run finds nothing new: the result folder is left alone.
    page->org_check_btn->click();
    // A second check finds nothing: files already inside the target folder are not counted again,
    // so the run only gives an info toast.
    EXPECT_EQ(page->org_summary->text(), QStringLiteral("فایل قابل دسته\u200cبندی\u200cای در این پوشه پیدا نشد"));
    page->org_run_btn->click();
    EXPECT_EQ(test::last_toast(),
              std::make_pair(QStringLiteral("فایلی برای مرتب\u200cسازی پیدا نشد"), QStringLiteral("info")));
}

// In copy mode the original stays, the copy already in the target keeps its "old" content, and the
// new copy takes the name "a (1).txt".
TEST_F(OrganizeToolPageTest, CopiesKeepTheOriginalsAndNeverReplace) {
    make_file(QStringLiteral("a.txt"), "new");
    make_file(TARGET + QStringLiteral("/اسناد/a.txt"), "old");
    page->org_copy->setChecked(true);
    choose_folder(root());
    run(true);
    EXPECT_EQ(test::shown_of("ask").last().text, QStringLiteral("۱ فایل کپی می\u200cشوند. ادامه؟"));
    EXPECT_EQ(read(QStringLiteral("a.txt")), QByteArray("new"));
    EXPECT_EQ(read(TARGET + QStringLiteral("/اسناد/a.txt")), QByteArray("old"));
    EXPECT_EQ(read(TARGET + QStringLiteral("/اسناد/a (1).txt")), QByteArray("new"));
}

// b.txt is removed after the preview: the other two are moved, the error names b.txt, and the
// folder is still offered once.
TEST_F(OrganizeToolPageTest, FilesThatFailAreReportedAndTheRestGoOn) {
    make_file(QStringLiteral("a.txt"));
    make_file(QStringLiteral("b.txt"));
    make_file(QStringLiteral("c.txt"));
    choose_folder(root());
    QFile::remove(folder.filePath(QStringLiteral("b.txt"))); // gone after the preview
    run(true);
    const QString done = QStringLiteral("۲ فایل دسته\u200cبندی شد — ۱ مورد خطا داشت");
    EXPECT_EQ(page->org_summary->text(), done);
    EXPECT_EQ(test::last_toast(), std::make_pair(done, QStringLiteral("warn")));
    const auto warnings = test::shown_of("warn");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.first().title, QStringLiteral("گزارش خطا"));
    EXPECT_TRUE(warnings.first().text.startsWith(QStringLiteral("خطاها:\nb.txt: ")))
        << warnings.first().text.toStdString();
    EXPECT_EQ(window->offered_folders.size(), 1);
}

// The blocker loops every 5 ms until cancelled; the run click must be refused with a warning, and
// the job is cancelled and awaited before the test ends, leaving a.txt untouched.
TEST_F(OrganizeToolPageTest, ABusyRunnerStartsNothing) {
    make_file(QStringLiteral("a.txt"));
    choose_folder(root());
    // Occupy the page's runner with a job that waits to be cancelled.
    auto blocker = std::make_shared<SingleJob>([](SingleJob& job) {
        while (!job.should_stop())
            QThread::msleep(5);
        return QVariant();
    });
    ASSERT_TRUE(page->org_runner->start(blocker, 1, {}));
    dialog_seams::set_next_answer(true);
    page->org_run_btn->click();
    EXPECT_EQ(test::last_toast(), std::make_pair(QStringLiteral("یک کار دیگر در جریان است"), QStringLiteral("warn")));
    page->org_runner->cancel();
    ASSERT_TRUE(test::wait_until([this] { return !page->org_runner->busy(); }));
    EXPECT_TRUE(exists(QStringLiteral("a.txt")));
}

} // namespace
