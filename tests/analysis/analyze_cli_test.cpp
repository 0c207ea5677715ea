// tavindo-cli analyze end to end.
#include "tests/analysis/analysis_test_util.h"

#include "common/json.h"

#include <QProcess>
#include <gtest/gtest.h>

using tavindo::testing::q;

namespace {

// Outcome of one CLI run. `out` stays raw bytes so tests can check exact endings such as the final
// newline, while `err` is decoded for failure messages.
struct CliRun {
    int exit_code = -1;
    QByteArray out;
    QString err;
};

// Starts the binary at TAVINDO_CLI with "analyze" put before `args`, feeds `input` on standard
// input, and collects the exit code, standard output and standard error. EXPECT is used rather
// than ASSERT because gtest's ASSERT macros only work in functions returning void.
CliRun run_cli(const QStringList& args, const QByteArray& input = QByteArray()) {
    QProcess process;
    process.start(QStringLiteral(TAVINDO_CLI), QStringList{"analyze"} + args);
    EXPECT_TRUE(process.waitForStarted());
    process.write(input);
    // Closing the write channel gives the program end of input. Without it, a run that reads
    // standard input would wait until the 60 s timeout.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    return CliRun{process.exitCode(), process.readAllStandardOutput(),
                  QString::fromUtf8(process.readAllStandardError())};
}

const QString NEWS = QStringLiteral(TAVINDO_TEST_DATA "/analysis/human_news.txt");

} // namespace

TEST(AnalyzeCommand, JsonOfAFile) {
    // A human-written article of more than 500 words must score 0 and give the "no notable sign"
    // verdict with no findings.
    const CliRun r = run_cli({"--json", NEWS});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    const auto json = tavindo::ordered_json::parse(r.out.toStdString());
    EXPECT_EQ(json["percent"], 0);
    EXPECT_GT(json["word_count"].get<int>(), 500);
    EXPECT_EQ(QString::fromStdString(json["verdict"].get<std::string>()),
              q("نشانه قابل\u200cتوجهی از نوشتار هوش مصنوعی مشاهده نشد"));
    EXPECT_TRUE(json["findings"].empty());
}

TEST(AnalyzeCommand, JsonFindingsFromStandardInput) {
    // There are 8 words: five "leverage", "robust", "Overall" and "fine". The buzzword count is 6
    // (five plus "robust"), but only four samples are listed. The 6.25 from the comment below is
    // reported as 6.
    const CliRun r = run_cli({"--json"}, "leverage leverage leverage leverage leverage robust. Overall, fine.");
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.endsWith("}\n"));
    const auto json = tavindo::ordered_json::parse(r.out.toStdString());
    ASSERT_EQ(json["findings"].size(), 2u);
    const auto& buzz = json["findings"][1];
    EXPECT_EQ(buzz["key"], "ai_buzzwords");
    EXPECT_EQ(buzz["count"], 6);
    EXPECT_EQ(buzz["matches"], tavindo::ordered_json::parse(R"(["leverage","leverage","leverage","leverage"])"));
    EXPECT_FALSE(buzz["label"].get<std::string>().empty());
    EXPECT_FALSE(buzz["advice"].get<std::string>().empty());
    EXPECT_EQ(json["findings"][0]["key"], "summary_filler");
    // 0.5×3×5×0.5 + 1.0×1×5×0.5 = 3.75 + 2.5
    EXPECT_EQ(json["percent"], 6);
    EXPECT_EQ(json["word_count"], 8);
}

TEST(AnalyzeCommand, PlainReport) {
    const CliRun r = run_cli({}, QByteArray("\xEF\xBB\xBF") + q("  بدون شک درست است.  \n").toUtf8());
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], q("گزارش بررسی نشانه\u200cهای نوشتار هوش مصنوعی"));
    EXPECT_TRUE(lines[1].startsWith(q("درصد تخمینی: 2٪ — ")));
    EXPECT_EQ(lines[2], q("تعداد کلمات بررسی\u200cشده: 4"));
    EXPECT_TRUE(lines[4].startsWith(q("▪ ادعاهای قطعی")));
    EXPECT_EQ(lines[5], q("  نمونه\u200cها: بدون شک"));
    EXPECT_TRUE(r.out.endsWith("\n"));
}

// Usage errors (an unknown option, or two files) exit 2, and a missing file exits 1. Each prints
// nothing on standard output and exactly one line on standard error. Bytes that are not valid
// UTF-8 on standard input also exit 1.
TEST(AnalyzeCommand, Errors) {
    const struct {
        QStringList args;
        int exit_code;
    } cases[] = {
        {{"--bogus"}, 2},
        {{"a.txt", "b.txt"}, 2},
        {{"/nonexistent/file.txt"}, 1},
    };
    for (const auto& c : cases) {
        const CliRun r = run_cli(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1);
    }
    const CliRun bad_utf8 = run_cli({}, QByteArray("\xff\xfe\xfa"));
    EXPECT_EQ(bad_utf8.exit_code, 1);
}

TEST(AnalyzeCommand, Help) {
    const CliRun r = run_cli({"--help"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral("--json")));
}
