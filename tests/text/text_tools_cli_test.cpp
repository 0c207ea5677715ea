// `tavindo-cli lines`, `replace`, `diff` and `count` run as separate processes.
#include "common/json.h"
#include "text_test_util.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavindo;
using namespace tavindo::testing_util;

namespace {

struct CliRun {
    // -1 stays only if the CliRun isn't filled from a process.
    int exit_code = -1;
    QString out;
    QString err;
};

// Runs the binary at the TAVINDO_CLI path, sends input on stdin, waits up to 30 seconds, and
// decodes stdout and stderr as UTF-8.
CliRun cli(const QStringList& args, const QByteArray& input = QByteArray()) {
    QProcess process;
    process.start(QStringLiteral(TAVINDO_CLI), args);
    EXPECT_TRUE(process.waitForStarted());
    process.write(input);
    // Closing stdin signals end of input, so a command that reads to the end of input can finish
    // even when input is empty.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Writes the text as UTF-8. QFile closes the file in its destructor, so the content is on disk
// once the path is returned.
QString write_temp(const QTemporaryDir& dir, const QString& name, const QString& text) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    return path;
}

} // namespace

// Alpha sort puts آ before ا, blank lines are dropped and CRLF input comes out as LF.
// --sort=reverse reverses input order after the number prefixes are stripped.
TEST(TextToolsCli, Lines) {
    struct Case {
        QStringList args;
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {{"lines", "--sort", "alpha"}, "ب\nآ\nپ\nا\n", "آ\nا\nب\nپ\n"},
        {{"lines", "--sort", "alpha-desc", "--unique"}, "ب\nآ\nب\n\n", "ب\nآ\n"},
        {{"lines", "--number", "--latin-digits", "--separator", ") "}, "x\r\ny\r\n", "1) x\n2) y\n"},
        {{"lines", "--remove-numbers", "--sort=reverse"}, "1. الف\n2. ب\n", "ب\nالف\n"},
        {{"lines"}, "\n\n", ""},
    };
    for (const Case& c : cases) {
        const CliRun run = cli(c.args, QByteArray(c.input));
        EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
        EXPECT_EQ(visible(run.out), visible(u8(c.expected))) << c.args.join(' ').toStdString();
    }
    // Three input lines, the empty one included, leave one output line after one duplicate and one
    // empty line are removed.
    const CliRun json = cli({"lines", "--unique", "--json"}, "سیب\n\nسیب");
    const ordered_json stats = ordered_json::parse(json.out.toStdString());
    EXPECT_EQ(stats["input"], 3);
    EXPECT_EQ(stats["output"], 1);
    EXPECT_EQ(stats["removed_duplicates"], 1);
    EXPECT_EQ(stats["removed_empty"], 1);
    // An unknown sort value is a usage error with exit code 2.
    EXPECT_EQ(cli({"lines", "--sort", "random"}).exit_code, 2);
}

// Rows show the replace rules. --whole-word skips "کتاب" inside "کتابها". A plain find treats "."
// literally and "\n" in the replacement as literal text. Regex mode supports \1 and \2. Matching
// ignores case unless --case is given, so --count on "aAa" prints 3. With no --replace, matches
// are deleted.
TEST(TextToolsCli, Replace) {
    struct Case {
        QStringList args;
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {{"replace", "--find", "کتاب", "--replace", "X", "--whole-word"}, "کتابها کتاب", "کتابها X"},
        {{"replace", "--find", "a.b", "--replace", "\\n"}, "a.b axb", "\\n axb"},
        {{"replace", "--regex", "--find", "(\\w+) (\\w+)", "--replace", "\\2 \\1"}, "علی رضا", "رضا علی"},
        {{"replace", "--find", "A", "--replace", "b", "--case"}, "aA", "ab"},
        {{"replace", "--find", "a", "--count"}, "aAa", "3\n"},
        {{"replace", "--find", "x"}, "axbx", "ab"},
    };
    for (const Case& c : cases) {
        const CliRun run = cli(c.args, QByteArray(c.input));
        EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
        EXPECT_EQ(visible(run.out), visible(u8(c.expected))) << c.args.join(' ').toStdString();
    }
    const CliRun bad = cli({"replace", "--regex", "--find", "("}, "abc");
    // An invalid pattern or replacement escape gives exit code 1 and a one-line error, while a
    // missing --find gives 2.
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_TRUE(bad.err.startsWith(u8("عبارت باقاعده نامعتبر است:")));
    EXPECT_EQ(bad.err.count(QLatin1Char('\n')), 1);
    EXPECT_EQ(cli({"replace", "--regex", "--find", "a", "--replace", "\\q"}, "abc").exit_code, 1);
    EXPECT_EQ(cli({"replace", "--replace", "x"}, "abc").exit_code, 2);
}

// Word mode compares the two files and reports removed, added, same and similarity counts. "-"
// reads the second side from stdin, and identical text in char mode reports 100. A usage error
// gives 2 and a missing file gives 1.
TEST(TextToolsCli, Diff) {
    QTemporaryDir dir;
    const QString a = write_temp(dir, QStringLiteral("a.txt"), u8("سلام دنیا"));
    const QString b = write_temp(dir, QStringLiteral("b.txt"), u8("سلام دنیای من"));
    const CliRun json = cli({"diff", a, b, "--json"});
    ASSERT_EQ(json.exit_code, 0) << json.err.toStdString();
    const ordered_json out = ordered_json::parse(json.out.toStdString());
    EXPECT_EQ(out["removed"], 1);
    EXPECT_EQ(out["added"], 3);
    EXPECT_EQ(out["same"], 2);
    EXPECT_EQ(out["similarity"], 50);
    const CliRun plain = cli({"diff", a, "-", "--mode", "char"}, u8("سلام دنیا").toUtf8());
    EXPECT_EQ(plain.exit_code, 0);
    EXPECT_TRUE(plain.out.startsWith(u8("سلام دنیا\n"))) << plain.out.toStdString();
    EXPECT_TRUE(plain.out.contains(QStringLiteral("100"))) << plain.out.toStdString();
    EXPECT_EQ(cli({"diff", a}).exit_code, 2);
    EXPECT_EQ(cli({"diff", a, b, "--mode", "paragraph"}).exit_code, 2);
    EXPECT_EQ(cli({"diff", a, dir.filePath(QStringLiteral("missing.txt"))}).exit_code, 1);
}

TEST(TextToolsCli, Count) {
    // Three marked sentences plus the unterminated tail make 4 sentences. Only "کتاب", seen three
    // times, is listed as frequent.
    const CliRun run = cli({"count", "--json"}, u8("یک. دو! سه؟ کتاب کتاب کتاب").toUtf8());
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    const ordered_json out = ordered_json::parse(run.out.toStdString());
    EXPECT_EQ(out["words"], 6);
    EXPECT_EQ(out["sentences"], 4);
    EXPECT_EQ(out["frequent"], ordered_json::parse(u8("[[\"کتاب\", 3]]").toStdString()));
    // Empty input still succeeds and prints a dash for frequent words.
    const CliRun plain = cli({"count"}, QByteArray());
    EXPECT_EQ(plain.exit_code, 0);
    EXPECT_TRUE(plain.out.contains(u8("پرتکرارترین کلمات: —"))) << plain.out.toStdString();
}
