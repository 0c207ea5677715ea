/*
 * Checks organising a folder. plan_organize reads the folder and returns an OrganizePlan of
 * source-to-destination moves under one target folder, with one subfolder per group.
 * apply_file_plan then moves or copies those files. Planning is tested for selection, name
 * cleaning and links; applying is tested for collisions, stopping, refusing links and keeping time
 * stamps. The lower-level _move_file and _copy_file_exclusive are tested for crossing volumes,
 * refusing to replace a file and cleaning up after a failed write.
 */
#include "common/user_error.h"
#include "files/file_organize.h"
#include "tests/files/files_test_util.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

using namespace tavindo;
using files_test::q;
using files_test::read;
using files_test::snapshot;
using files_test::write;

namespace {

// Group folder names as the planner writes them.
const QString IMAGES = q("تصاویر"), AUDIO = q("صوت"), OTHER = q("سایر"), DOCS = q("اسناد");

// Paths are made relative to the organised folder, so expectations don't depend on the temporary
// directory. The order follows the plan.
QStringList destinations(const OrganizePlan& plan, const QString& folder) {
    QStringList out;
    for (const FileMove& m : plan.moves)
        out << QDir(folder).relativeFilePath(m.destination);
    return out;
}

} // namespace

TEST(PlanOrganize, MissingFolderIsAPersianError) {
    try {
        // A missing folder raises UserError with a Persian message instead of returning an empty
        // plan.
        plan_organize("/nonexistent/folder");
        FAIL();
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), q("پوشه انتخابی وجود ندارد"));
    }
}

TEST(PlanOrganize, GroupsOtherFilesAndSelection) {
    QTemporaryDir dir;
    const QString d = dir.path();
    for (const char* name : {"song.MP3", "notes", "b.jpg", "A.txt", ".profile"})
        write(d + "/" + name, name);
    QDir(d).mkdir("sub");
    write(d + "/sub/deep.jpg", "deep");

    // Default call: sub/deep.jpg is not planned, so the search stays in the top folder. Moves come
    // in name order and go under the default target folder, one subfolder per group.
    const OrganizePlan all = plan_organize(d);
    const QString root = q("دسته\u200cبندی\u200cشده/");
    EXPECT_EQ(destinations(all, d),
              QStringList({root + OTHER + "/.profile", root + DOCS + "/A.txt", root + IMAGES + "/b.jpg",
                           root + OTHER + "/notes", root + AUDIO + "/song.MP3"}));

    // With the fourth argument false, notes and .profile, which only fit the other group, are left
    // out.
    const OrganizePlan no_other = plan_organize(d, false, {}, false);
    EXPECT_EQ(destinations(no_other, d),
              QStringList({root + DOCS + "/A.txt", root + IMAGES + "/b.jpg", root + AUDIO + "/song.MP3"}));

    // Recursive and images only: sub/deep.jpg joins the plan, and the typed target name is trimmed
    // of its spaces.
    const OrganizePlan images = plan_organize(d, true, {IMAGES}, false, q("  مرتب  "));
    EXPECT_EQ(destinations(images, d),
              QStringList({q("مرتب/") + IMAGES + "/b.jpg", q("مرتب/") + IMAGES + "/deep.jpg"}));

    // group_counts gives one pair per group in the plan, with its number of files. counts[1], the
    // images, is left unchecked.
    const auto counts = all.group_counts();
    ASSERT_EQ(counts.size(), 4u);
    // Code-point order: ا, ت, س, ص.
    EXPECT_EQ(counts[0], std::make_pair(DOCS, 1));
    EXPECT_EQ(counts[2], std::make_pair(OTHER, 2));
    EXPECT_EQ(counts[3], std::make_pair(AUDIO, 1));
}

// Whatever is typed, the target is a single folder directly inside the chosen one. A blank name
// falls back to the default, slashes and backslashes are removed, a name of only dots gives the
// no-name folder, and a reserved device name gets a leading underscore.
TEST(PlanOrganize, TargetFolderNameStaysOneFolderInside) {
    QTemporaryDir dir;
    write(dir.path() + "/a.pdf", "a");
    struct Case {
        const char* typed;
        const char* folder;
    };
    const std::vector<Case> cases = {
        {"", "دسته\u200cبندی\u200cشده"},
        {"   ", "دسته\u200cبندی\u200cشده"},
        {"../x", "x"},
        {"..", "بی\u200cنام"},
        {"a/b\\c", "abc"},
        {"CON", "_CON"},
    };
    for (const Case& c : cases) {
        const OrganizePlan plan = plan_organize(dir.path(), false, {}, true, q(c.typed));
        EXPECT_EQ(plan.target_root, dir.path() + "/" + q(c.folder)) << c.typed;
    }
}

TEST(ApplyFilePlan, OrganizingTwiceNeverNestsAndNeverOverwrites) {
    QTemporaryDir dir;
    const QString d = dir.path();
    write(d + "/a/x.jpg", "first");
    write(d + "/b/x.jpg", "second");
    write(d + "/x.JPG", "third");
    const OrganizePlan plan = plan_organize(d, true);
    ASSERT_EQ(plan.moves.size(), 3u);
    const FilePlanResult result = apply_file_plan(plan);
    EXPECT_EQ(result.done, 3);
    EXPECT_TRUE(result.errors.isEmpty());
    const QString images = d + q("/دسته\u200cبندی\u200cشده/") + IMAGES;
    EXPECT_EQ(read(images + "/x.jpg"), "first");
    EXPECT_EQ(read(images + "/x (1).jpg"), "second");
    EXPECT_EQ(read(images + "/x.JPG"), "third");

    // The target folder is never searched, so a second run finds nothing. A new x.jpg then takes
    // the next free number, (2), and leaves the earlier files untouched.
    EXPECT_TRUE(plan_organize(d, true).moves.empty());
    write(d + "/x.jpg", "fourth");
    const OrganizePlan again = plan_organize(d, true);
    ASSERT_EQ(again.moves.size(), 1u);
    EXPECT_EQ(apply_file_plan(again).done, 1);
    EXPECT_EQ(read(images + "/x (2).jpg"), "fourth");
    EXPECT_EQ(read(images + "/x.jpg"), "first");
}

TEST(ApplyFilePlan, CopyKeepsOriginalsAndTimeStamps) {
    QTemporaryDir dir;
    const QString d = dir.path();
    write(d + "/old.txt", "old");
    const QDateTime stamp = QDateTime::fromString("2020-05-06T07:08:09", Qt::ISODate);
    {
        QFile f(d + "/old.txt");
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    // The second argument false copies instead of moving. The original stays, and the copy gets
    // the same modification time.
    const FilePlanResult result = apply_file_plan(plan_organize(d), false);
    EXPECT_EQ(result.done, 1);
    const QString copy = d + q("/دسته\u200cبندی\u200cشده/") + DOCS + "/old.txt";
    EXPECT_EQ(read(copy), "old");
    EXPECT_EQ(read(d + "/old.txt"), "old");
    EXPECT_EQ(QFileInfo(copy).lastModified(), stamp);
}

// Progress is recorded as done*10+total, so 13 and 23 mean files one and two of three. The stop
// callback is asked between files and says yes after two reports, so 3.pdf stays.
TEST(ApplyFilePlan, StopsBetweenFilesAndReportsEveryItem) {
    QTemporaryDir dir;
    for (const char* name : {"1.pdf", "2.pdf", "3.pdf"})
        write(dir.path() + "/" + name, name);
    std::vector<int> reported;
    const FilePlanResult result = apply_file_plan(
        plan_organize(dir.path()), true,
        [&](int done, int total, const QString&) { reported.push_back(done * 10 + total); },
        [&] { return reported.size() == 2; });
    EXPECT_EQ(result.done, 2);
    EXPECT_EQ(reported, std::vector<int>({13, 23}));
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/3.pdf"));
}

// A symbolic link to a folder, a link to a file and a hidden folder are all skipped while
// planning, so only near.jpg is planned.
TEST(ApplyFilePlan, LinksAndHiddenFoldersAreNeverEntered) {
    QTemporaryDir dir;
    const QString inside = dir.path() + "/inside", outside = dir.path() + "/outside";
    write(outside + "/far.jpg", "far");
    write(inside + "/.git/objects.txt", "hidden");
    write(inside + "/near.jpg", "near");
    ASSERT_TRUE(QFile::link(outside, inside + "/linked"));
    ASSERT_TRUE(QFile::link(outside + "/far.jpg", inside + "/far-link.jpg"));
    const OrganizePlan plan = plan_organize(inside, true);
    ASSERT_EQ(plan.moves.size(), 1u);
    EXPECT_EQ(plan.moves[0].source, inside + "/near.jpg");

    // A target folder that is a link to somewhere else is refused outright; a group folder that becomes one
    // is refused per file.
    ASSERT_TRUE(QFile::link(outside, inside + "/elsewhere"));
    // A target folder name that is a link is refused while planning.
    EXPECT_THROW(plan_organize(inside, true, {}, true, "elsewhere"), UserError);
    const auto before = snapshot(outside);
    QDir(inside).mkpath(q("دسته\u200cبندی\u200cشده"));
    ASSERT_TRUE(QFile::link(outside, inside + q("/دسته\u200cبندی\u200cشده/") + IMAGES));
    // The group folder became a link after planning. Applying refuses that one file with an error
    // that starts with its name. Nothing outside changes, and the source stays.
    const FilePlanResult result = apply_file_plan(plan);
    EXPECT_EQ(result.done, 0);
    ASSERT_EQ(result.errors.size(), 1);
    EXPECT_TRUE(result.errors[0].startsWith("near.jpg: "));
    EXPECT_EQ(snapshot(outside), before);
    EXPECT_EQ(read(inside + "/near.jpg"), "near");
}

TEST(MoveFile, AcrossVolumesCopiesThenRemoves) {
    QTemporaryDir dir;
    // A second volume is needed. /dev/shm is tried, and the test is skipped when st_dev shows that
    // both folders are on the same device.
    QTemporaryDir other(QStringLiteral("/dev/shm/tavindo-files-XXXXXX"));
    struct stat a {
    }, b{};
    if (!other.isValid() || ::stat(QFile::encodeName(dir.path()).constData(), &a) != 0 ||
        ::stat(QFile::encodeName(other.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second volume";
    write(dir.path() + "/a.txt", "content");
    write(other.path() + "/a.txt", "already there");
    QString error;
    // The destination name is taken, so the file goes to "a (1).txt", which is the returned path.
    // The original is removed after the copy.
    const QString used = _move_file(dir.path() + "/a.txt", other.path() + "/a.txt", false, &error);
    EXPECT_EQ(used, other.path() + "/a (1).txt") << error.toStdString();
    EXPECT_EQ(read(used), "content");
    EXPECT_EQ(read(other.path() + "/a.txt"), "already there");
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/a.txt"));
}

TEST(CopyFileExclusive, NeverReplacesAndLeavesNoPartialCopy) {
    QTemporaryDir dir;
    const QString d = dir.path();
    write(d + "/big", QByteArray(64 * 1024, 'x'));
    write(d + "/taken", "keep");
    QString error;
    // The destination already exists, so the exclusive copy fails and leaves it as it was.
    EXPECT_FALSE(_copy_file_exclusive(d + "/big", d + "/taken", &error));
    EXPECT_EQ(read(d + "/taken"), "keep");

    // A write that fails half-way (file size limit) removes what was written.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored so that writing past the file size limit fails with an error instead of
    // ending the process. With the limit at 4096 bytes, the 64 KiB copy breaks part-way.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool copied = _copy_file_exclusive(d + "/big", d + "/copy", &error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(copied);
    // The part already written is removed, and an error text is given.
    EXPECT_FALSE(QFileInfo::exists(d + "/copy"));
    EXPECT_FALSE(error.isEmpty());
}

// Three hidden files sit in the group folder before a copy run. Two follow the temporary pattern
// with a tail after the marker: the one older than the run is removed, and the one with a later
// time is kept. The third, with nothing after the marker, is kept although it is an hour old.
TEST(ApplyFilePlan, ARerunRemovesCopiesAKilledRunLeftHalfWritten) {
    QTemporaryDir dir;
    const QString d = dir.path();
    write(d + "/report.txt", "report");
    const QString group = d + q("/دسته\u200cبندی\u200cشده/") + DOCS;
    ASSERT_TRUE(QDir().mkpath(group));
    const QString stale = group + "/.report.txt.tavindo-tmp.k1ll3d";
    const QString fresh = group + "/.other.txt.tavindo-tmp.w0rk1n";
    const QString users = group + "/.notes.tavindo-tmp";
    write(stale, "half");
    write(fresh, "being written");
    write(users, "the user's own hidden file");
    auto set_mtime = [](const QString& path, const QDateTime& when) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    };
    set_mtime(stale, QDateTime::currentDateTime().addSecs(-5));
    set_mtime(users, QDateTime::currentDateTime().addSecs(-3600));
    set_mtime(fresh, QDateTime::currentDateTime().addSecs(3600)); // a writer at work keeps it newer than the run
    const FilePlanResult result = apply_file_plan(plan_organize(d), false);
    EXPECT_EQ(result.done, 1);
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(fresh));
    EXPECT_TRUE(QFileInfo::exists(users));
    EXPECT_EQ(read(group + "/report.txt"), "report");
}
