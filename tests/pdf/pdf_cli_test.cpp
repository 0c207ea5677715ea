// tavindo-cli pdf end to end, as a separate process.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Exit code, standard output as written, and standard error with surrounding whitespace trimmed.
struct Result {
    int code;
    QString out;
    QString err;
};

// Plain concatenation onto the fixture folder, so `name` may also be a relative path below it.
QString fixture(const QString& name) {
    return QStringLiteral(TAVINDO_TEST_DATA "/pdf/") + name;
}

// Each test gets its own QTemporaryDir, removed when the test ends; out() only names a path inside
// it and creates nothing.
class PdfCli : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString out(const QString& name) const { return dir.filePath(name); }

    // Prepends the "pdf" operation and starts TAVINDO_CLI with LC_ALL=C.UTF-8 so Persian paths and
    // messages pass through as UTF-8. `input` is written and standard input then closed, so a
    // command that reads a password sees end of input instead of waiting. Waits up to 120 seconds;
    // only standard error is trimmed, so tests comparing output keep its exact trailing newlines.
    Result run(QStringList args, const QByteArray& input = {}) {
        args.prepend(QStringLiteral("pdf"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", "C.UTF-8");
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TAVINDO_CLI), args);
        EXPECT_TRUE(p.waitForStarted());
        p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError()).trimmed()};
    }
};

// The general help must name all thirteen operations and each operation's own help must begin with
// "tavindo-cli pdf <op>". Exit code 2 marks usage errors: an unknown operation, an unknown option,
// and an option the operation does not take, such as --pages on merge.
TEST_F(PdfCli, HelpForEveryOperation) {
    const Result all = run({"--help"});
    EXPECT_EQ(all.code, 0);
    for (const char* op : {"to-images", "from-images", "compress", "merge", "extract", "remove", "rotate", "split",
                           "text", "protect", "unprotect", "watermark", "from-word"}) {
        EXPECT_TRUE(all.out.contains(QLatin1String(op))) << op;
        const Result one = run({op, "--help"});
        EXPECT_EQ(one.code, 0) << op;
        EXPECT_TRUE(one.out.startsWith(QStringLiteral("tavindo-cli pdf ") + op)) << op;
    }
    EXPECT_EQ(run({"nonsense"}).code, 2);
    EXPECT_EQ(run({"merge", "--bogus"}).code, 2);
    EXPECT_EQ(run({"merge", "--pages", "1", fixture("ten.pdf"), fixture("ten.pdf"), "-o", out("m.pdf")}).code, 2);
}

// Without --out, or with --pages, from-word is a usage error (2). With a folder given, a missing
// document fails with 1, naming either the document or the install package depending on whether
// LibreOffice is present, and prints no output paths.
TEST_F(PdfCli, FromWordNeedsAnOutputFolderAndReportsEachFailure) {
    EXPECT_EQ(run({"from-word", fixture("persian.docx")}).code, 2);
    EXPECT_EQ(run({"from-word", "--pages", "1", fixture("persian.docx"), "--out", out("w")}).code, 2);
    ASSERT_TRUE(QDir().mkpath(out("w")));
    // A missing document fails alone (or, without LibreOffice, the run says how to install it).
    const Result missing = run({"from-word", out("نیست.docx"), "--out", out("w")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("نیست.docx")) ||
                missing.err.contains(QStringLiteral("libreoffice-writer-nogui")))
        << missing.err.toStdString();
    EXPECT_TRUE(missing.out.isEmpty());
}

// A cut file (its cross-reference table lost) is rebuilt by the reader: the operation goes on and says so; a
// whole file gets no such warning.
TEST_F(PdfCli, ARepairedFileIsReported) {
    QFile whole(fixture("ten.pdf"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(out("cut.pdf"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Keeps only the bytes before the last "xref" keyword, dropping the cross-reference table and
    // everything after it.
    cut.write(bytes.left(bytes.lastIndexOf("xref")));
    cut.close();
    const Result repaired = run({"text", out("cut.pdf")});
    EXPECT_EQ(repaired.code, 0) << repaired.err.toStdString();
    // The rebuild notice goes to standard error while the text still reaches standard output and
    // the exit code stays 0.
    EXPECT_TRUE(repaired.err.contains(QStringLiteral("بازسازی شد"))) << repaired.err.toStdString();
    EXPECT_TRUE(repaired.out.contains(QStringLiteral("Page 1"))) << repaired.out.toStdString();
    const Result fine = run({"text", fixture("ten.pdf")});
    EXPECT_EQ(fine.code, 0);
    EXPECT_FALSE(fine.err.contains(QStringLiteral("بازسازی"))) << fine.err.toStdString();
}

TEST_F(PdfCli, PagesOperationsAndExistingOutput) {
    const Result merged = run({"merge", fixture("ten.pdf"), fixture("links.pdf"), "-o", out("m.pdf")});
    EXPECT_EQ(merged.code, 0) << merged.err.toStdString();
    // On success the written path is the only thing printed.
    EXPECT_EQ(merged.out.trimmed(), out("m.pdf"));
    // An existing output is refused without --force, replaced with it; the input never.
    const Result again = run({"extract", fixture("ten.pdf"), "--pages", "۲-۳", "-o", out("m.pdf")});
    EXPECT_EQ(again.code, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("--force"))) << again.err.toStdString();
    const Result forced = run({"extract", fixture("ten.pdf"), "--pages", "۲-۳", "-o", out("m.pdf"), "--force"});
    EXPECT_EQ(forced.code, 0) << forced.err.toStdString();
    // Pages are separated by a blank line, so two pages give "Page 2\n\nPage 3\n".
    EXPECT_EQ(run({"text", out("m.pdf")}).out, QStringLiteral("Page 2\n\nPage 3\n"));
    // --force replaces the named file instead of choosing a numbered name beside it.
    EXPECT_FALSE(QFileInfo::exists(out("m (1).pdf")));
    QFile::copy(fixture("ten.pdf"), out("src.pdf"));
    // Output equal to input fails with 1 even with --force.
    EXPECT_EQ(run({"rotate", out("src.pdf"), "--angle", "90", "-o", out("src.pdf"), "--force"}).code, 1);

    const Result bad_pages = run({"remove", fixture("ten.pdf"), "--pages", "x", "-o", out("r.pdf")});
    EXPECT_EQ(bad_pages.code, 1);
    // An unreadable page list is a failure (1), not a usage error, and its message quotes the
    // value given.
    EXPECT_EQ(bad_pages.err, QStringLiteral("شماره صفحه «x» قابل خواندن نیست"));

    const Result split = run({"split", fixture("ten.pdf"), "--out", out("parts"), "--every", "5"});
    EXPECT_EQ(split.code, 0);
    // Ten pages every five make two parts, one path per line; the parts folder did not exist
    // beforehand, and split creates it.
    EXPECT_EQ(split.out.split('\n', Qt::SkipEmptyParts).size(), 2);
}

// Passwords are read as a line from standard input. A wrong one fails with 1 without echoing what
// was typed; no input at all is a usage error (2), and --password is refused as an unknown option
// (2), so a password never has to appear among the arguments.
TEST_F(PdfCli, PasswordsComeFromStandardInputOnly) {
    const QByteArray secret = "s3cret-pass\n";
    const Result locked = run({"protect", fixture("ten.pdf"), "-o", out("l.pdf"), "--no-copy"}, secret);
    EXPECT_EQ(locked.code, 0) << locked.err.toStdString();
    const Result wrong = run({"unprotect", out("l.pdf"), "-o", out("u.pdf")}, "nope\n");
    EXPECT_EQ(wrong.code, 1);
    EXPECT_EQ(wrong.err, QStringLiteral("رمز این فایل درست نیست"));
    EXPECT_FALSE(wrong.err.contains("nope"));
    const Result open = run({"unprotect", out("l.pdf"), "-o", out("u.pdf")}, secret);
    EXPECT_EQ(open.code, 0) << open.err.toStdString();
    EXPECT_EQ(run({"text", out("u.pdf"), "--pages", "1"}).out, QStringLiteral("Page 1\n"));
    const Result missing = run({"protect", fixture("ten.pdf"), "-o", out("x.pdf")});
    EXPECT_EQ(missing.code, 2);
    EXPECT_EQ(run({"protect", fixture("ten.pdf"), "-o", out("y.pdf"), "--password", "x"}).code, 2);
}

TEST_F(PdfCli, PicturesCompressionAndWatermark) {
    ASSERT_TRUE(QDir().mkpath(out("pics")));
    // The "فرد" page keyword picks five of the ten pages; their paths come back one per line and
    // are fed straight to from-images.
    const Result images = run(
        {"to-images", fixture("ten.pdf"), "--out", out("pics"), "--pages", "فرد", "--dpi", "40", "--format", "png"});
    EXPECT_EQ(images.code, 0) << images.err.toStdString();
    const QStringList pictures = images.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(pictures.size(), 5);
    const Result pdf =
        run(QStringList{"from-images"} + pictures + QStringList{"-o", out("p.pdf"), "--page-size", "a5"});
    EXPECT_EQ(pdf.code, 0) << pdf.err.toStdString();
    const Result small = run({"compress", out("p.pdf"), "-o", out("c.pdf"), "--mode", "raster", "--level", "3"});
    EXPECT_EQ(small.code, 0) << small.err.toStdString();
    // The summary line shows its numbers in Persian digits.
    const QString summary = small.out.section('\n', 1, 1);
    EXPECT_TRUE(summary.contains(QStringLiteral("بایت"))) << small.out.toStdString();
    EXPECT_FALSE(summary.contains(QRegularExpression("[0-9]"))) << small.out.toStdString();
    const Result marked = run({"watermark", fixture("ten.pdf"), "-o", out("w.pdf"), "--text", "محرمانه", "--position",
                               "tile", "--pages", "1-2", "--color", "#aa0000"});
    EXPECT_EQ(marked.code, 0) << marked.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(out("w.pdf")));
    // A file that is not a PDF at all fails with 1 and a read-failure message.
    const Result damaged = run({"text", fixture("make_fixtures.py")});
    EXPECT_EQ(damaged.code, 1);
    EXPECT_TRUE(damaged.err.contains(QStringLiteral("خوانده نشد"))) << damaged.err.toStdString();
}

TEST_F(PdfCli, ALinkIsFollowedToItsFileAndMissingFoldersAreRefused) {
    // --force through a symbolic link replaces the file it leads to; the link stays a link.
    ASSERT_TRUE(QFile::copy(fixture("ten.pdf"), out("real.pdf")));
    // QFile::link(target, name) creates link.pdf as a symbolic link to real.pdf.
    ASSERT_TRUE(QFile::link(out("real.pdf"), out("link.pdf")));
    const Result forced = run({"extract", fixture("ten.pdf"), "--pages", "2", "-o", out("link.pdf"), "--force"});
    EXPECT_EQ(forced.code, 0) << forced.err.toStdString();
    EXPECT_TRUE(QFileInfo(out("link.pdf")).isSymLink());
    EXPECT_EQ(run({"text", out("real.pdf")}).out, QStringLiteral("Page 2\n"));
    // A link that leads nowhere is not written through.
    ASSERT_TRUE(QFile::link(out("nowhere.pdf"), out("dangling.pdf")));
    EXPECT_EQ(run({"extract", fixture("ten.pdf"), "--pages", "2", "-o", out("dangling.pdf"), "--force"}).code, 1);
    EXPECT_FALSE(QFileInfo::exists(out("nowhere.pdf")));

    // Missing output folders are named and never created; split makes its own folder.
    const Result merged = run({"merge", fixture("ten.pdf"), "-o", out("missing/m.pdf")});
    EXPECT_EQ(merged.code, 1);
    EXPECT_TRUE(merged.err.contains(out("missing"))) << merged.err.toStdString();
    const Result pictures = run({"to-images", fixture("ten.pdf"), "--out", out("pics"), "--pages", "1"});
    EXPECT_EQ(pictures.code, 1);
    EXPECT_TRUE(pictures.err.contains(out("pics"))) << pictures.err.toStdString();
    // The refusals above did not create either folder as a side effect.
    EXPECT_FALSE(QFileInfo::exists(out("missing")));
    EXPECT_FALSE(QFileInfo::exists(out("pics")));
    // Unlike merge and to-images, split with a missing parts folder succeeds.
    EXPECT_EQ(run({"split", fixture("ten.pdf"), "--out", out("parts")}).code, 0);

    // A long typed value is quoted cut to 80 characters.
    const Result long_value = run({"to-images", fixture("ten.pdf"), "--out", dir.path(), "--dpi", QString(300, 'x')});
    EXPECT_EQ(long_value.code, 2);
    EXPECT_TRUE(long_value.err.contains(QString(80, 'x') + QStringLiteral("…"))) << long_value.err.toStdString();
    EXPECT_FALSE(long_value.err.contains(QString(81, 'x')));

    // Negative numbers are values like any other: out of range, never taken as "not given".
    for (const QStringList& option :
         {QStringList{"--dpi", "-5"}, QStringList{"--quality", "-5"}, QStringList{"--quality", "101"}}) {
        // Each bad option is appended after --out, so its value can only be read as that option's
        // value.
        const Result bad = run(QStringList{"to-images", fixture("ten.pdf"), "--out", dir.path()} + option);
        EXPECT_EQ(bad.code, 2) << option.join(' ').toStdString();
        EXPECT_TRUE(bad.err.contains(QStringLiteral("باید بین"))) << bad.err.toStdString();
    }
}

} // namespace

// A protected file is refused with the words of the tool that reads it, also when --pages is given (the page
// count is read under the same rule).
TEST_F(PdfCli, ProtectedFilesAreRefusedInEachToolsWords) {
    // A file protected with password "pw" (fed on standard input) serves every case below.
    const Result locked = run({"protect", fixture("ten.pdf"), "-o", out("l.pdf")}, "pw\n");
    ASSERT_EQ(locked.code, 0) << locked.err.toStdString();
    const QString edit = QStringLiteral("این فایل رمز دارد؛ اول با ابزار «رمز پی\u200cدی\u200cاف» رمزش را بردارید");
    const QString text = QStringLiteral("این فایل رمز دارد؛ اول رمزش را بردارید");
    const QString file = out("l.pdf");
    const struct {
        QStringList args;
        QString message;
    } cases[] = {
        {{"text", file}, text},
        {{"text", file, "--pages", "1-2"}, text},
        {{"extract", file, "--pages", "1", "-o", out("e.pdf")}, edit},
        {{"remove", file, "--pages", "1", "-o", out("r.pdf")}, edit},
        {{"rotate", file, "--angle", "90", "--pages", "2", "-o", out("t.pdf")}, edit},
        {{"rotate", file, "--angle", "90", "-o", out("t.pdf")}, edit},
        {{"watermark", file, "--text", "x", "--pages", "1", "-o", out("w.pdf")}, edit},
        {{"watermark", file, "--text", "x", "-o", out("w.pdf")}, edit},
        {{"split", file, "--out", out("parts")}, edit},
    };
    // Each case must fail with 1 and exactly its tool's message: the text tool's message names no
    // other tool, while the editing tools point to the password tool.
    for (const auto& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.code, 1) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.err, c.message) << c.args.join(' ').toStdString();
    }
}
