/*
 * Checks the background jobs that organize and rename files, and the status texts built around
 * them. Each job test connects lambdas to the job's progress and finished signals, calls cancel
 * from inside every progress callback, and then runs the job synchronously, so the recorded
 * progress shows how far cancellation lets the job get.
 */
#include "files/file_tasks.h"
#include "tests/files/files_test_util.h"

#include <QTemporaryDir>
#include <QVariantMap>

using namespace tavindo;
using files_test::q;
using files_test::read;
using files_test::write;

TEST(FileTasks, OrganizeJobReportsEachFileAndStopsWhenCancelled) {
    QTemporaryDir dir;
    for (const char* name : {"1.pdf", "2.pdf", "3.pdf"})
        write(dir.path() + "/" + name, name);
    const auto job = make_organize_job(plan_organize(dir.path()), true);
    QList<int> progress;
    QVariant result;
    QObject::connect(job->job_signals(), &JobSignals::progress, [&](int done, int total, const QString&) {
        // Progress is packed as done*10+total, so 13 means step 1 of 3; this reading holds only
        // while both numbers stay below 10.
        progress << done * 10 + total;
        job->cancel();
    });
    QObject::connect(job->job_signals(), &JobSignals::finished,
                     [&](int, int, const QVariant& value) { result = value; });
    job->run();
    // The cancel issued in the first callback stops the organize job after its first file, so
    // exactly one report and one placed file remain.
    EXPECT_EQ(progress, QList<int>({13}));
    const QVariantMap map = result.toMap();
    EXPECT_EQ(map.value("done").toInt(), 1);
    EXPECT_TRUE(map.value("errors").toStringList().isEmpty());
    // The placed list holds destination paths, and the first one holds the content "1.pdf", so the
    // file moved first was 1.pdf.
    EXPECT_EQ(read(map.value("placed").toStringList().value(0)), "1.pdf");
}

TEST(FileTasks, RenameJobIsNotStoppedHalfWay) {
    QTemporaryDir dir;
    const QString d = dir.path();
    write(d + "/a", "a");
    write(d + "/b", "b");
    // The two pairs swap a and b, which cannot be done with two direct moves.
    const auto job = make_rename_job({{d + "/a", d + "/b"}, {d + "/b", d + "/a"}});
    QList<int> progress;
    QVariant result;
    QObject::connect(job->job_signals(), &JobSignals::progress, [&](int done, int total, const QString&) {
        progress << done * 10 + total;
        job->cancel();
    });
    QObject::connect(job->job_signals(), &JobSignals::finished,
                     [&](int, int, const QVariant& value) { result = value; });
    job->run();
    // Two files take four steps (14, 24, 34, 44), and every cancel is ignored, since stopping
    // between steps could leave the swap half done.
    EXPECT_EQ(progress, QList<int>({14, 24, 34, 44}));
    EXPECT_EQ(result.toMap().value("done").toInt(), 2);
    // After the swap, a holds the content that b had.
    EXPECT_EQ(read(d + "/a"), "b");
}

TEST(FileTasks, Texts) {
    OrganizePlan plan;
    // An empty plan is expected to produce its own message rather than a zero count.
    EXPECT_EQ(organize_summary_text(plan), q("فایل قابل دسته\u200cبندی\u200cای در این پوشه پیدا نشد"));
    plan.moves = {{"/f/x.mp3", "", q("صوت")}, {"/f/y.jpg", "", q("تصاویر")}, {"/f/z.mp3", "", q("صوت")}};
    EXPECT_EQ(organize_summary_text(plan), q("۳ فایل آماده جابه\u200cجایی است\nتصاویر: ۱   •   صوت: ۲"));
    // The second pair maps a path to itself, and the expected text counts it apart from the pair
    // that really changes name.
    EXPECT_EQ(rename_status_text({{"/f/a", "/f/b"}, {"/f/c", "/f/c"}}),
              q("۲ فایل — ۱ مورد تغییر نام پیدا می\u200cکند"));
    EXPECT_EQ(organize_finished_text(12, 0), q("۱۲ فایل دسته\u200cبندی شد"));
    EXPECT_EQ(rename_finished_text(3, 2), q("۳ فایل تغییر نام یافت — ۲ مورد خطا داشت"));
}
