// `tavindo-cli clean` run as a separate process.
#include "text_test_util.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavindo::testing_util;

namespace {

// Result of one command run: exit_code's -1 default is always overwritten by run_clean, out stays
// raw bytes so a test can see a byte-order mark or trailing newline, and err is decoded UTF-8.
struct CliRun {
    int exit_code = -1;
    QByteArray out;
    QString err;
};

// Starts TAVINDO_CLI with "clean" put before args, writes input to its standard input and closes
// that channel so the command sees end of input. EXPECT rather than ASSERT means a failed start or
// a 30-second timeout still returns whatever was read.
CliRun run_clean(const QStringList& args, const QByteArray& input = QByteArray()) {
    QProcess process;
    process.start(QStringLiteral(TAVINDO_CLI), QStringList{QStringLiteral("clean")} + args);
    EXPECT_TRUE(process.waitForStarted());
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    CliRun run;
    run.exit_code = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The input for every preset case. It holds a link, a space before a comma, ASCII digits, four
// newlines in a row, a kasra, a double space and an emoji, so each expected output shows which of
// these a preset changes.
const char* const SAMPLE = "اين كتاب ها را از https://example.com/page دانلود كنيد ،قيمت آن 250 هزار تومان است.\n\n\n\n"
                           "م\u0650ي خواهم  بيشتر بدانم 😀";

} // namespace

// The default preset keeps the kasra and emoji that "full" removes. "none" returns SAMPLE
// unchanged. latinize_digits keeps ASCII digits. "none" plus two --set keys only drops the link,
// leaving a double space, and fixes the letter forms. persian_digits with remove_links=0 changes
// only the digits.
TEST(CleanCommand, CleansStandardInputAndFiles) {
    struct CCase {
        QStringList args;
        const char* expected;
    };
    const CCase cases[] = {
        {{}, "این کتاب\u200cها را از دانلود کنید، قیمت آن ۲۵۰ هزار تومان است.\n\nم\u0650ی خواهم بیشتر بدانم 😀"},
        {{"--preset", "full"},
         "این کتاب\u200cها را از دانلود کنید، قیمت آن ۲۵۰ هزار تومان است.\n\nمی\u200cخواهم بیشتر بدانم"},
        {{"--preset=none"}, SAMPLE},
        {{"--set", "latinize_digits=1"},
         "این کتاب\u200cها را از دانلود کنید، قیمت آن 250 هزار تومان است.\n\nم\u0650ی خواهم بیشتر بدانم 😀"},
        {{"--preset", "none", "--set", "remove_links=1", "--set=fix_yeh_kaf=1"},
         "این کتاب ها را از  دانلود کنید ،قیمت آن 250 هزار تومان است.\n\n\n\nم\u0650ی خواهم  بیشتر بدانم 😀"},
        {{"--set", "remove_links=0", "--preset", "persian_digits"},
         "اين كتاب ها را از https://example.com/page دانلود كنيد ،قيمت آن ۲۵۰ هزار تومان است.\n\n\n\n"
         "م\u0650ي خواهم  بيشتر بدانم 😀"},
    };
    // The joined args label a failing case; stderr is added so a nonzero exit shows its message.
    for (const CCase& c : cases) {
        const CliRun run = run_clean(c.args, QByteArray(SAMPLE));
        EXPECT_EQ(run.exit_code, 0) << c.args.join(' ').toStdString() << run.err.toStdString();
        EXPECT_EQ(visible(QString::fromUtf8(run.out)), visible(u8(c.expected))) << c.args.join(' ').toStdString();
    }

    // A file argument is read instead of standard input; the leading byte-order mark and the
    // surrounding spaces are gone from the output.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\xEF\xBB\xBF") + u8("  يك 12  ").toUtf8());
    file.close();
    const CliRun run = run_clean({path});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(QString::fromUtf8(run.out), u8("یک ۱۲")); // no added newline, no byte-order mark

    // A NUL in the input is dropped; the text after it is kept.
    const CliRun nul = run_clean({}, QByteArray("a\0b [x](http://y)", 17));
    // The explicit length 17 keeps the NUL inside the input; without it the byte array would end
    // at the NUL. The bracketed link is left as it is.
    EXPECT_EQ(nul.exit_code, 0);
    EXPECT_EQ(QString::fromUtf8(nul.out), QStringLiteral("ab [x](http://y)"));
}

// Usage errors exit 2: an unknown key, a bad value, a missing value, an unknown preset, a missing
// preset, an unknown flag or two input files. A missing file exits 1. In every case standard
// output stays empty.
TEST(CleanCommand, BadUsageAndBadInput) {
    struct UCase {
        QStringList args;
        int exit_code;
    };
    const UCase cases[] = {
        {{"--set", "no_such=1"}, 2}, {{"--set", "fix_zwnj=2"}, 2},
        {{"--set", "fix_zwnj"}, 2},  {{"--preset", "everything"}, 2},
        {{"--preset"}, 2},           {{"--colour"}, 2},
        {{"a.txt", "b.txt"}, 2},     {{"/no/such/file.txt"}, 1},
    };
    for (const UCase& c : cases) {
        const CliRun run = run_clean(c.args, QByteArray("x"));
        EXPECT_EQ(run.exit_code, c.exit_code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        // One Persian line on standard error.
        EXPECT_TRUE(run.err.contains(QRegularExpression(QStringLiteral("[\\x{0600}-\\x{06FF}]"), QRegularExpression::UseUnicodePropertiesOption)))
            << run.err.toStdString();
    }
    // Undecodable input bytes exit 1, the same code as an unreadable file.
    EXPECT_EQ(run_clean({}, QByteArray("\xC3\x28")).exit_code, 1);
}

// --help exits 0 and its text names every listed option key, preset and flag.
TEST(CleanCommand, HelpListsOptionsAndPresets) {
    const CliRun run = run_clean({QStringLiteral("--help")});
    EXPECT_EQ(run.exit_code, 0);
    const QString help = QString::fromUtf8(run.out);
    for (const char* word : {"remove_links", "collapse_blank_lines", "standard", "full", "hyperlinks", "persian_digits",
                             "none", "--preset", "--set"})
        EXPECT_TRUE(help.contains(QLatin1String(word))) << word;
}
