// Random plans on real folders: whatever the names, collisions, swaps, chains and files appearing mid-run,
// no file content is ever lost or doubled (copies: exactly twice) and nothing outside the folder is touched.
#include "common/user_error.h"
#include "files/file_groups.h"
#include "files/file_organize.h"
#include "files/file_rename.h"
#include "tests/files/files_test_util.h"

#include <QTemporaryDir>
#include <random>

using namespace tavindo;
using files_test::q;
using files_test::snapshot;
using files_test::write;

namespace {

using Counts = std::map<QByteArray, int>;

// A scratch area on a memory file system when there is one (these tests make many thousands of files).
QString scratch_base() {
    // The XXXXXX tail is the part QTemporaryDir replaces to make each scratch folder unique.
    // /dev/shm is used only when it is writable.
    return QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm/tavindo-files-XXXXXX")
                                                              : QString();
}

// A seeded generator, so every run of a test sees the same sequence and a failure repeats at the
// same iteration.
class Random {
public:
    explicit Random(unsigned seed) : engine_(seed) {}
    // Uniform over 0..n-1; n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }
    // True with probability p; for example, chance(0.3) is true on about three draws in ten.
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(engine_) < p; }
    // Both pick overloads index through below, so the list must not be empty.
    template <typename T> const T& pick(const std::vector<T>& items) { return items[size_t(below(int(items.size())))]; }
    QString pick(const QStringList& items) { return items[below(items.size())]; }

private:
    std::mt19937 engine_;
};

// Writes a new file at `path` only when nothing is there; its content is counted in `appeared`.
void appear(const QString& path, Counts& appeared, int& serial) {
    // Does nothing when the path exists or is a link; QFileInfo::exists follows links and reports
    // false for a dangling one. Opening with NewOnly also fails if the file was created first by
    // someone else. Each content is unique through serial, so the counts can tell every appeared
    // file apart.
    QFile f(path);
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink() || !f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return;
    const QByteArray content = "appeared-" + QByteArray::number(++serial);
    f.write(content);
    ++appeared[content];
}

// Adds b's counts into a copy of a. Used to build the expected multiset of contents.
Counts plus(Counts a, const Counts& b) {
    for (const auto& c : b)
        a[c.first] += c.second;
    return a;
}

// Names chosen to collide with the planner's and the run's own forms: case variants, "_2" and "
// (1)" suffixes, numbered names like those plan_rename gives, a reserved device name, a double
// extension, a trailing dot, a hidden file and Persian names.
const QStringList RENAME_POOL = {
    "a.txt",         "A.TXT",  "b.txt",   "a_2.txt",   "c",        "C",           "x y.txt", "x  y.txt",
    "d.JPG",         "d.jpg",  "con.txt", "a (1).txt", "e.tar.gz", "f.",          ".h",      q("سفر.txt"),
    q("سفر-01.txt"), "01.txt", "02.txt",  "a-01.txt",  "b-02.txt", "p-a-01-s.txt"};

// Every option is drawn at random. This includes values the planner must clean up or refuse, a
// step and digits of 0, and extensions with and without a dot.
RenameOptions random_options(Random& r) {
    RenameOptions o;
    o.base_name = r.pick(QStringList{"", "", "a", "A", "b", "CON", "a:b", "...", "x y", q("سفر"), "p-a"});
    o.keep_original_name = r.chance(0.3);
    o.prefix = r.pick(QStringList{"", "", "a", "p"});
    o.suffix = r.pick(QStringList{"", "", "s", "1"});
    o.numbering = r.chance(0.6);
    o.start_number = r.below(3);
    o.step = r.below(3);
    o.digits = r.below(3);
    o.separator = r.pick(QStringList{"-", "", "_", " ", "."});
    // Mostly the first date source, which gives no stamp, so numbering and collisions are
    // exercised more often than dates.
    o.date_source = r.chance(0.2) ? r.pick(RENAME_DATE_SOURCES) : RENAME_DATE_SOURCES[0];
    o.date_position = r.pick(RENAME_DATE_POSITIONS);
    o.case_mode = r.pick(RENAME_CASES);
    o.sanitize = r.chance(0.7);
    o.space_replacement = r.pick(QStringList{"", "", "_", "-"});
    o.sort_by = r.pick(RENAME_SORTS);
    o.new_extension = r.pick(QStringList{"", "", "", "txt", "TXT", "jpg", ".b"});
    o.lowercase_extension = r.chance(0.7);
    return o;
}

} // namespace

// Runs 2000 seeded iterations, each in its own root. Each root has an inside folder to rename and
// an outside folder that must stay untouched. Random plans run while files appear under names the
// run needs.
TEST(FilePlanProperty, RenamingNeverLosesOrDoublesAFile) {
    QTemporaryDir scratch(scratch_base());
    ASSERT_TRUE(scratch.isValid());
    Random r(20261214);
    int serial = 0, renamed = 0, plans = 0;
    for (int iteration = 0; iteration < 2000; ++iteration) {
        SCOPED_TRACE(iteration);
        const QString root = scratch.path() + "/" + QString::number(iteration);
        const QString inside = root + "/inside", outside = root + "/outside";
        write(outside + "/a.txt", "outside-a");
        write(outside + "/b.txt", "outside-b");
        QDir().mkpath(inside);
        QStringList files;
        // One to seven files. A pool name already written is skipped, so files holds distinct
        // paths, and the first pick always succeeds.
        const int count = 1 + r.below(7);
        for (int i = 0; i < count; ++i) {
            const QString name = r.pick(RENAME_POOL);
            if (!QFileInfo::exists(inside + "/" + name)) {
                write(inside + "/" + name, "file-" + QByteArray::number(++serial));
                files << inside + "/" + name;
            }
        }
        const auto before = snapshot(inside);
        const auto outside_before = snapshot(outside);

        RenamePlan plan;
        if (iteration % 2 == 0) {
            // Options through the planner: collisions inside the plan, names that clean up alike, case-only changes.
            QStringList chosen;
            // One pick more than there are files forces at least one path to repeat, and the
            // planner must count it once.
            for (int i = 0; i < files.size() + 1; ++i)
                chosen << r.pick(files);
            try {
                // A fixed date keeps the generated names the same on every run.
                plan = plan_rename(chosen, random_options(r), QDate(2025, 3, 21));
            } catch (const UserError&) {
                // Options the planner refuses are not counted as plans.
                continue;
            }
        } else {
            // Raw plans: swaps, chains, cycles, repeated targets, targets that are other files' names.
            for (const QString& source : files) {
                if (r.chance(0.8))
                    plan.push_back(
                        {source,
                         inside + "/" + (r.chance(0.5) ? QFileInfo(r.pick(files)).fileName() : r.pick(RENAME_POOL))});
            }
        }
        ++plans;
        Counts appeared;
        RenameHooks hooks;
        // During the run a file sometimes appears under a pool name, possibly one that a target
        // needs.
        hooks.progress = [&](int, int, const QString&) {
            if (r.chance(0.1))
                appear(inside + "/" + r.pick(RENAME_POOL), appeared, serial);
        };
        // Between phases the sources sit under temporary names, so a target name or even a source
        // name can be taken here. The run must give the file another free name rather than
        // overwrite.
        hooks.between_phases = [&] {
            if (r.chance(0.3))
                appear(plan.empty() ? inside + "/z" : r.pick(plan).target, appeared, serial);
            if (r.chance(0.1) && !plan.empty())
                appear(r.pick(plan).source, appeared, serial);
        };
        const RenameResult result = apply_rename(plan, hooks);
        renamed += result.renamed;

        const auto after = snapshot(inside);
        // Contents are compared as a multiset: every original content plus every appeared one,
        // each exactly once.
        ASSERT_EQ(files_test::contents(after), plus(files_test::contents(before), appeared));
        ASSERT_EQ(snapshot(outside), outside_before);
        for (const auto& file : after) {
            // A file carrying this run's marker and token must be among the reported leftovers,
            // and each reported leftover must exist.
            if (file.first.contains(RENAME_TEMP_MARKER + result.token)) {
                ASSERT_TRUE(result.left_temporaries.contains(inside + "/" + file.first)) << file.first.toStdString();
            }
        }
        for (const QString& left : result.left_temporaries)
            ASSERT_TRUE(QFileInfo::exists(left));
        // The journal stays exactly as long as a file is left under a temporary name.
        ASSERT_EQ(QFileInfo::exists(rename_journal_path(rename_journal_folder(), result.token)),
                  !result.left_temporaries.isEmpty());
        QDir(root).removeRecursively();
    }
    // These floors show that most iterations really planned and renamed something, so the checks
    // above were not passed with nothing to check.
    EXPECT_GT(plans, 1300);
    EXPECT_GT(renamed, 1300);
}

// Runs 1000 seeded iterations. Files sit in plain, nested and hidden subfolders, next to links to
// an outside folder and earlier output in the target folder, and files appear at destinations
// during the run. The run must move or copy each planned file exactly once.
TEST(FilePlanProperty, OrganizingMovesOrCopiesEveryFileExactlyOnce) {
    QTemporaryDir scratch(scratch_base());
    ASSERT_TRUE(scratch.isValid());
    Random r(1404);
    const QStringList names = {"a.jpg",    "A.JPG",    "b.pdf", "c.txt",     "notes",     "d.mp3",
                               "e.tar.gz", ".profile", "f.ts",  "x (1).jpg", q("عکس.png")};
    const QStringList folders = {"", "", "s1/", "s1/s2/", ".hid/", "s3/"};
    const QStringList targets = {"", "", q("دسته\u200cبندی\u200cشده"), "out", "s1", "../x", ".."};
    int serial = 0, done_total = 0, copies = 0;
    for (int iteration = 0; iteration < 1000; ++iteration) {
        SCOPED_TRACE(iteration);
        const QString root = scratch.path() + "/" + QString::number(iteration);
        const QString inside = root + "/inside", outside = root + "/outside";
        write(outside + "/a.jpg", "outside-a");
        write(outside + "/s1/b.pdf", "outside-b");
        const int count = 1 + r.below(10);
        for (int i = 0; i < count; ++i)
            write(inside + "/" + r.pick(folders) + r.pick(names), "file-" + QByteArray::number(++serial));
        const QString target_name = r.pick(targets);
        // _organize_folder_name gives the cleaned target name. That lets earlier output be placed
        // where the planner puts its own, and tells the exclusion checks below which folder to
        // look for.
        const QString root_name = _organize_folder_name(target_name);
        if (r.chance(0.3))
            write(inside + "/" + root_name + "/" + r.pick(ALL_GROUP_NAMES) + "/" + r.pick(names),
                  "earlier-" + QByteArray::number(++serial));
        QFile::link(outside, inside + "/linked-folder");
        QFile::link(outside + "/a.jpg", inside + "/linked.jpg");
        const auto before = snapshot(inside);
        const auto outside_before = snapshot(outside);

        QStringList groups;
        if (r.chance(0.3)) {
            for (const QString& g : ALL_GROUP_NAMES) {
                if (r.chance(0.5))
                    groups << g;
            }
        }
        const bool recursive = r.chance(0.5), include_other = r.chance(0.7), move = r.chance(0.5);
        const OrganizePlan plan = plan_organize(inside, recursive, groups, include_other, target_name);
        for (const FileMove& m : plan.moves) {
            const QString relative = QDir(inside).relativeFilePath(m.source);
            // No planned source lies in the hidden folder, in the target folder or behind a link.
            // Without recursion, only top-level files are planned.
            ASSERT_FALSE(relative.startsWith(".hid/") || relative.startsWith(root_name + "/") ||
                         relative.startsWith("linked"))
                << relative.toStdString();
            ASSERT_TRUE(recursive || !relative.contains('/'));
        }
        Counts appeared;
        // In one iteration out of five, the run stops after 0 to all moves; otherwise the value is
        // -1, which processed never equals. For example, stop_after 0 ends the run before its
        // first file, so done is 0.
        const int stop_after = r.chance(0.2) ? r.below(int(plan.moves.size()) + 1) : -1;
        int processed = 0;
        const FilePlanResult result = apply_file_plan(
            plan, move,
            [&](int done, int, const QString&) {
                processed = done;
                // Someone else writes the next file's name in the meantime.
                if (size_t(done) < plan.moves.size() && r.chance(0.3))
                    appear(plan.moves[size_t(done)].destination, appeared, serial);
            },
            [&] { return processed == stop_after; });
        ASSERT_TRUE(result.errors.isEmpty()) << result.errors.join("\n").toStdString();
        ASSERT_EQ(result.done, stop_after < 0 ? int(plan.moves.size()) : stop_after);
        done_total += result.done;

        Counts copied;
        // When copying, the original content of each done file, looked up in the snapshot by
        // relative path, is expected once more.
        for (int i = 0; !move && i < result.done; ++i)
            ++copied[before.at(QDir(inside).relativeFilePath(plan.moves[size_t(i)].source))];
        copies += int(copied.size());
        const auto after = snapshot(inside);
        ASSERT_EQ(files_test::contents(after), plus(plus(files_test::contents(before), appeared), copied));
        for (int i = 0; i < result.done; ++i) {
            const FileMove& m = plan.moves[size_t(i)];
            // A moved source is gone; a copied one is still there.
            ASSERT_EQ(QFileInfo::exists(m.source), !move);
        }
        ASSERT_EQ(snapshot(outside), outside_before);
        QDir(root).removeRecursively();
    }
    EXPECT_GT(done_total, 2000);
    EXPECT_GT(copies, 500);
}
