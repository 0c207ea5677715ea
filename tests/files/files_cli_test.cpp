// End-to-end runs of tavindo-cli files: plans without touching anything, runs, and a run killed between the
// two phases of a rename.
#include "tests/files/files_test_util.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using files_test::q;
using files_test::read;
using files_test::snapshot;
using files_test::write;

namespace {

// exit_code stays -1 unless the process result is filled in.
struct CliRun {
    int exit_code = -1;
    QString out;
    QString err;
};

// Prepends the files subcommand and waits up to 120000 ms; a timeout fails the test but still
// returns whatever output was read.
CliRun run_cli(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(TAVINDO_CLI_PATH), QStringList{"files"} + args);
    EXPECT_TRUE(process.waitForFinished(120000));
    return CliRun{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                  QString::fromUtf8(process.readAllStandardError())};
}

// This is the destination folder that organize creates under the scanned directory when no
// --target is given.
const QString ROOT = q("دسته\u200cبندی\u200cشده");

} // namespace

TEST(FilesCommand, OrganizeDryRunTouchesNothingThenTheRunSorts) {
    QTemporaryDir dir;
    const QString d = dir.path();
    write(d + "/a.JPG", "1");
    write(d + "/sub/a.jpg", "2");
    write(d + "/notes", "3");
    const auto before = snapshot(d);
    const CliRun plan = run_cli({"organize", d, "--recursive", "--dry-run"});
    EXPECT_EQ(plan.exit_code, 0) << plan.err.toStdString();
    // The snapshot after the dry run must equal the one taken before it, so no file was moved or
    // created.
    EXPECT_EQ(snapshot(d), before);
    // The dry run prints one tab-separated source and target line per file, in source-path order.
    // a.JPG and sub/a.jpg share a category despite the case of their extensions, and the
    // extensionless file goes to a catch-all folder.
    EXPECT_EQ(plan.out, d + "/a.JPG\t" + d + "/" + ROOT + q("/تصاویر/a.JPG\n") + d + "/notes\t" + d + "/" + ROOT +
                            q("/سایر/notes\n") + d + "/sub/a.jpg\t" + d + "/" + ROOT + q("/تصاویر/a.jpg\n"));

    const CliRun run = run_cli({"organize", d, "--recursive", "--json"});
    EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("\"done\":3")) << run.out.toStdString();
    // sub/a.jpg and a.JPG land in the same folder without clashing, because their names differ in
    // case.
    EXPECT_EQ(read(d + "/" + ROOT + q("/تصاویر/a.jpg")), "2");
    // Without --copy, the source is gone after the run.
    EXPECT_FALSE(QFileInfo::exists(d + "/a.JPG"));
    // A second run finds nothing new (its own result is never taken in again).
    const CliRun again = run_cli({"organize", d, "--recursive", "--dry-run", "--json"});
    EXPECT_TRUE(again.out.contains("\"moves\":[]")) << again.out.toStdString();
}

TEST(FilesCommand, OrganizeCopiesIntoANamedFolder) {
    QTemporaryDir dir;
    const QString d = dir.path();
    write(d + "/a.JPG", "1");
    write(d + "/notes", "2");
    // --copy leaves the sources in place, and --no-other leaves the uncategorised file where it
    // was.
    const CliRun copy = run_cli({"organize", d, "--copy", "--target", "copies", "--no-other"});
    EXPECT_EQ(copy.exit_code, 0) << copy.err.toStdString();
    EXPECT_EQ(copy.out, q("۱ فایل دسته\u200cبندی شد\n"));
    EXPECT_EQ(read(d + q("/copies/تصاویر/a.JPG")), "1");
    EXPECT_EQ(read(d + "/a.JPG"), "1");
    // The three entries are a.JPG, notes and the single copy, so nothing else was written.
    EXPECT_EQ(snapshot(d).size(), 3u);
}

TEST(FilesCommand, RenameDryRunThenRun) {
    QTemporaryDir dir;
    const QString d = dir.path();
    write(d + "/b.JPG", "b");
    write(d + "/a.png", "a");
    const auto before = snapshot(d);
    const QStringList args = {"rename", d + "/b.JPG", d + "/a.png", "--base", q("سفر"), "--sort", "name"};
    const CliRun plan = run_cli(args + QStringList{"--dry-run"});
    EXPECT_EQ(plan.exit_code, 0) << plan.err.toStdString();
    // --sort name puts a.png first; numbering uses two digits starting at 01, and the JPG
    // extension is lowercased.
    EXPECT_EQ(plan.out, d + "/a.png\t" + d + q("/سفر-01.png\n") + d + "/b.JPG\t" + d + q("/سفر-02.jpg\n"));
    EXPECT_EQ(snapshot(d), before);

    const CliRun run = run_cli(args);
    EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, q("۲ فایل تغییر نام یافت\n"));
    EXPECT_EQ(read(d + q("/سفر-01.png")), "a");
    EXPECT_EQ(read(d + q("/سفر-02.jpg")), "b");
}

TEST(FilesCommand, BadInputAndUsage) {
    QTemporaryDir dir;
    write(dir.path() + "/a.txt", "a");
    struct Case {
        QStringList args;
        int exit_code;
    };
    // Exit code 1 marks input the command rejects: a path inside an extension, a slash as
    // separator, a directory given to rename, or a missing folder. Exit code 2 marks bad usage: an
    // unknown case, too many digits, no files, an unknown flag or an unknown subcommand.
    const std::vector<Case> cases = {
        {{"rename", dir.path() + "/a.txt", "--extension", "../x"}, 1},
        {{"rename", dir.path() + "/a.txt", "--separator", "/"}, 1},
        {{"rename", dir.path()}, 1},
        {{"rename", dir.path() + "/a.txt", "--case", "sideways"}, 2},
        {{"rename", dir.path() + "/a.txt", "--digits", "40"}, 2},
        {{"rename"}, 2},
        {{"organize", dir.path() + "/missing"}, 1},
        {{"organize", dir.path(), "--bogus"}, 2},
        {{"shuffle"}, 2},
    };
    for (const Case& c : cases) {
        const CliRun r = run_cli(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    // None of the failing runs may create or remove a file.
    EXPECT_EQ(snapshot(dir.path()).size(), 1u);
}

TEST(FilesCommand, AKilledRenameLeavesEveryFileUnderAKnownName) {
    QTemporaryDir dir;
    const QString d = dir.path();
    // A swap, a chain and a case-only change.
    const QStringList names = {"a", "b", "c", "Low.txt"};
    for (const QString& name : names)
        write(d + "/" + name, name.toUtf8());
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // This variable makes the command stop between its two rename phases and report a recovery
    // token on stderr.
    env.insert("TAVINDO_TEST_HOLD_BETWEEN_RENAME_PHASES", "1");
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TAVINDO_CLI_PATH), {"files", "rename", d + "/c", d + "/b", d + "/a", d + "/Low.txt",
                                                     "--base", "b", "--no-numbering", "--case", "lower"});
    process.setReadChannel(QProcess::StandardError);
    QString err;
    // Reads stderr until the pause message appears, or until 60 seconds pass with no data.
    while (!err.contains("between phases") && process.waitForReadyRead(60000))
        err += QString::fromUtf8(process.readAllStandardError());
    process.kill();
    process.waitForFinished();
    ASSERT_TRUE(err.contains("between phases")) << err.toStdString();

    // The token is eight lowercase hex digits, and it names both the journal and the temporary
    // file names.
    const QRegularExpressionMatch token = QRegularExpression("--recover ([0-9a-f]{8})").match(err);
    ASSERT_TRUE(token.hasMatch()) << err.toStdString();
    // Planned: c -> b, b -> b_2, a -> b_3, Low.txt -> b.txt.
    const std::map<QString, QStringList> allowed = {
        {"a", {"a", "b_3"}}, {"b", {"b", "b_2"}}, {"c", {"c", "b"}}, {"Low.txt", {"Low.txt", "b.txt"}}};
    // While a rename is in progress, files sit under names beginning with this marker.
    const QString marker = ".tavindo-rename." + token.captured(1) + ".";
    const auto after = snapshot(d);
    // Killing the process must neither lose nor duplicate a file.
    ASSERT_EQ(after.size(), names.size());
    // Each file's content is its original name, so each file can be traced back. It must sit under
    // its old name, its planned name, or a temporary marker name.
    for (const auto& file : after) {
        const QString old_name = QString::fromUtf8(file.second);
        EXPECT_TRUE(allowed.at(old_name).contains(file.first) || file.first.startsWith(marker))
            << file.first.toStdString();
    }

    // The cut-off run is finished from its journal.
    const CliRun recovered = run_cli({"rename", "--recover", token.captured(1)});
    EXPECT_EQ(recovered.exit_code, 0) << recovered.err.toStdString();
    const auto done = snapshot(d);
    ASSERT_EQ(done.size(), names.size());
    for (const auto& file : done)
        EXPECT_EQ(file.first, allowed.at(QString::fromUtf8(file.second)).last());
    const CliRun again = run_cli({"rename", "--recover", token.captured(1)});
    // A second recovery with the same token fails with exit code 1 and names the token, because
    // the journal has already been used up.
    EXPECT_EQ(again.exit_code, 1);
    EXPECT_TRUE(again.err.contains(token.captured(1))) << again.err.toStdString();
}

TEST(FilesCommand, DryRunNamesFilesAsTheRunDoes) {
    QTemporaryDir dir;
    const QString d = dir.path();
    // trip.jpg is not part of the rename, but it already takes the name trip.jpg.
    for (const QString name : {"trip.jpg", "x.jpg", "y.jpg"})
        write(d + "/" + name, name.toUtf8());
    const QStringList args = {"rename", d + "/x.jpg", d + "/y.jpg", "--base", "trip", "--no-numbering", "--json"};
    const CliRun plan = run_cli(args + QStringList{"--dry-run"});
    ASSERT_EQ(plan.exit_code, 0) << plan.err.toStdString();
    const CliRun run = run_cli(args);
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    const QJsonArray planned = QJsonDocument::fromJson(plan.out.toUtf8()).object()["plan"].toArray();
    const QJsonArray placed = QJsonDocument::fromJson(run.out.toUtf8()).object()["placed"].toArray();
    ASSERT_EQ(planned.size(), 2);
    ASSERT_EQ(placed.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(planned[i].toObject()["target"], placed[i].toObject()["target"]) << i;
    // The clashes are expected to be resolved as "trip (1)" for the first file and "trip_2" for
    // the second.
    EXPECT_EQ(read(d + "/trip (1).jpg"), "x.jpg");
    EXPECT_EQ(read(d + "/trip_2.jpg"), "y.jpg");
}

TEST(FilesCommand, LongNamesAreRenamed) {
    QTemporaryDir dir;
    const QString d = dir.path();
    // 127 two-byte characters plus "x" make 254 + 1 = 255 bytes.
    const QString longest = QString(127, QChar(0x0633)) + "x"; // 255 bytes: the longest name the system takes
    write(d + "/" + longest, "long");
    // "a" + 255 bytes would be too long: the stem is shortened (to 200 bytes in all), also without cleaning.
    const CliRun run = run_cli({"rename", d + "/" + longest, "--keep-name", "--prefix", "a", "--separator", "",
                                "--no-numbering", "--no-sanitize"});
    EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
    // 1 byte for "a" plus 99 two-byte characters makes 199 bytes; a 100th character would make 201
    // and pass the 200-byte limit, and the trailing "x" is cut off as well.
    const QString shortened = "a" + QString(99, QChar(0x0633));
    EXPECT_EQ(read(d + "/" + shortened), "long");
    const CliRun again =
        run_cli({"rename", d + "/" + shortened, "--base", QString(127, QChar(0x0645)) + "y", "--no-numbering"});
    EXPECT_EQ(again.exit_code, 0) << again.err.toStdString();
    // The new base is 255 bytes, so it is cut to 100 two-byte characters, exactly 200 bytes, and
    // the "y" is dropped.
    EXPECT_EQ(read(d + "/" + QString(100, QChar(0x0645))), "long");
    // Both runs renamed the single file rather than making copies of it.
    EXPECT_EQ(snapshot(d).size(), 1u);
}
