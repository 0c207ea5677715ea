// End-to-end runs of tavindo-cli finglish.
#include "tests/support/qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Decodes UTF-8 literals so the Persian expectations compare as QString.
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Holds one run's exit code together with its standard output and error, decoded from UTF-8.
struct FinglishRun {
    int exit_code = -1;
    QString out;
    QString err;
};

// Runs with a private application-data folder so the user's own dictionary is never read.
FinglishRun finglish(const QStringList& args, const QByteArray& input = {}, const QString& data_home = {}) {
    // One static empty folder is shared by every run that names no data home, so default runs find
    // no stored dictionary.
    static QTemporaryDir empty_home;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // APPDATA is dropped and XDG_DATA_HOME is pointed at data_home, or at the shared empty folder
    // when none is given.
    env.remove(QStringLiteral("APPDATA"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), data_home.isEmpty() ? empty_home.path() : data_home);
    process.setProcessEnvironment(env);
    // TAVINDO_CLI_PATH is a build-time macro naming the executable. "finglish" is always the first
    // argument.
    process.start(QStringLiteral(TAVINDO_CLI_PATH), QStringList{QStringLiteral("finglish")} + args);
    EXPECT_TRUE(process.waitForStarted());
    // Closing the write channel after the input gives the command end of file on standard input.
    // Without it, a run reading standard input would wait until the time limit.
    process.write(input);
    process.closeWriteChannel();
    // Waits at most 60000 ms. A timeout fails the test, but the streams are still read.
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// ASSERT_TRUE inside a void helper returns from the helper only, so the calling test continues
// after a failed open.
void write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// The separate arguments come out as one line joined by spaces.
TEST(FinglishCommand, ConvertsArguments) {
    const FinglishRun r = finglish({"salam", "chetori?", "khoobi?"});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, q("سلام چطوری؟ خوبی؟\n"));
}

TEST(FinglishCommand, StandardInputLineByLine) {
    // Output line N answers input line N (CR LF and blank lines included).
    const FinglishRun r = finglish({"-"}, "be\r\nsorate\n\nbarname rizi\nPDF 123, USB");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, QStringLiteral("به\nصورت\n\nبرنامه\u200cریزی\nPDF ۱۲۳، USB\n"));
    // With no arguments the command reads standard input, as it does with "-". Here "ketab i"
    // becomes a single word.
    EXPECT_EQ(finglish({}, "ketab i\n").out, q("کتبی\n"));
}

TEST(FinglishCommand, StandardInputKeepsTheWordBeforeAcrossLines) {
    // "sorat" after "ba" is speed, also when a line break sits between them, as in one argument.
    EXPECT_EQ(finglish({"ba", "sorat"}).out, q("با سرعت\n"));
    const FinglishRun r = finglish({"-"}, "ba\nsorat\n");
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, q("با\nسرعت\n"));
}

TEST(FinglishCommand, ConvertsAFileAsOneText) {
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("chat.txt"));
    // The file starts with a UTF-8 byte order mark. The expected output shows that the mark is
    // dropped, the two lines are converted, and a final newline is added.
    write_file(path, "\xEF\xBB\xBF"
                     "be\nsorate");
    const FinglishRun r = finglish({path});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, q("به\nصورت\n"));
}

// An explicit --user-dict replaces built-in words for cores too, so "ketabha" becomes the user's
// word plus the plural ending.
TEST(FinglishCommand, UserDictionary) {
    QTemporaryDir tmp;
    const QString dict = tmp.filePath(QStringLiteral("words.json"));
    write_file(dict, q("{\"salam\": \"درود\", \"ketab\": \"کتابچه\"}").toUtf8());
    const FinglishRun r = finglish({"--user-dict", dict, "salam ketabha be sorat"});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("درود کتابچه\u200cها به صورت\n"));

    // The program's own dictionary is used when none is named.
    const QString app_dir = tmp.filePath(QStringLiteral("data/Ornavet/Tavindo"));
    ASSERT_TRUE(QDir().mkpath(app_dir));
    write_file(app_dir + QStringLiteral("/user_finglish_dict.json"), q("{\"salam\": \"سلامتی\"}").toUtf8());
    // Passing the "data" folder as XDG_DATA_HOME makes the command find user_finglish_dict.json in
    // the application folder beneath it.
    EXPECT_EQ(finglish({"salam"}, {}, tmp.filePath(QStringLiteral("data"))).out, q("سلامتی\n"));

    // A damaged dictionary of the program is reported and skipped, and left as it was.
    write_file(app_dir + QStringLiteral("/user_finglish_dict.json"), "{oops");
    const FinglishRun damaged = finglish({"salam"}, {}, tmp.filePath(QStringLiteral("data")));
    EXPECT_EQ(damaged.exit_code, 0);
    EXPECT_EQ(damaged.out, q("سلام\n"));
    EXPECT_FALSE(damaged.err.isEmpty());
}

// Exit code 1 means an unusable named dictionary, whether missing or starting with a byte order
// mark, and nothing is printed. Exit code 2 means an unknown option, or "-" mixed with words.
// --help exits 0, and its text lists --user-dict.
TEST(FinglishCommand, BadDictionaryAndUsage) {
    QTemporaryDir tmp;
    EXPECT_EQ(finglish({"--user-dict", tmp.filePath("missing.json"), "salam"}).exit_code, 1);
    const QString bom = tmp.filePath(QStringLiteral("bom.json"));
    write_file(bom, "\xEF\xBB\xBF{}");
    const FinglishRun r = finglish({"--user-dict", bom, "salam"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(finglish({"--frobnicate"}).exit_code, 2);
    EXPECT_EQ(finglish({"-", "salam"}).exit_code, 2);
    const FinglishRun help = finglish({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("--user-dict")));
}
