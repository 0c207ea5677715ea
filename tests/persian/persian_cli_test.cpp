// End-to-end runs of tavindo-cli's date, words, number and units commands.
#include "tests/support/qstring_printer.h"
#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Short wrapper for UTF-8 literals holding Persian text.
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Result of one CLI run, with both output streams decoded as UTF-8.
struct CliRun {
    int exit_code = -1;
    QString out;
    QString err;
};

// Starts the CLI built at TAVINDO_CLI_PATH, writes input to its stdin and closes the channel so
// commands reading "-" see end of input, then waits up to 300000 ms, which is five minutes.
CliRun run_cli(const QStringList& args, const QByteArray& input = QByteArray()) {
    QProcess process;
    process.start(QStringLiteral(TAVINDO_CLI_PATH), args);
    // EXPECT rather than ASSERT: a failed start is recorded, but the function still returns a
    // result.
    EXPECT_TRUE(process.waitForStarted());
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(300000));
    return CliRun{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                  QString::fromUtf8(process.readAllStandardError())};
}

// Splits on newlines and drops the one empty piece a trailing newline leaves, so the count equals
// the number of output lines.
QStringList lines(const QString& out) {
    QStringList l = out.split(QLatin1Char('\n'));
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

} // namespace

TEST(DateCommand, ConvertsToJson) {
    // Two dates in one call, one in ASCII with slashes and one in Persian digits with dashes; each
    // gives one JSON line with all three calendars and the weekday name.
    const CliRun r = run_cli({"date", "convert", "--from", "jalali", "1404/1/1", "۱۴۰۳-۱۲-۳۰", "--json"});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, q("{\"jalali\":[1404,1,1],\"gregorian\":[2025,3,21],\"hijri\":[1446,9,21],\"weekday\":\"جمعه\"}\n"
                       "{\"jalali\":[1403,12,30],\"gregorian\":[2025,3,20],\"hijri\":[1446,9,20],"
                       "\"weekday\":\"پنج\u200cشنبه\"}\n"));
}

TEST(DateCommand, AcceptsPersianCalendarNames) {
    // The source calendar may be given by its Persian name.
    const CliRun r = run_cli({"date", "convert", "--from", q("قمری"), "1446/9/21", "--json"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(r.out.startsWith(q("{\"jalali\":[1404,1,1],\"gregorian\":[2025,3,21]")));
}

TEST(DateCommand, BadDatesInABatchGiveErrorLines) {
    const CliRun r =
        run_cli({"date", "convert", "--from", "jalali", "-", "--json"}, "1404/1/1\n1404/12/30\nabc\r\n1403/12/30\n");
    EXPECT_EQ(r.exit_code, 1);
    const QStringList out = lines(r.out);
    ASSERT_EQ(out.size(), 4);
    EXPECT_TRUE(out[0].startsWith(q("{\"jalali\":[1404,1,1]")));
    // 1404 is not a leap year, so day 30 of its last month is refused, while 1403/12/30 converts
    // later in the batch.
    EXPECT_EQ(out[1], q("{\"error\":\"ماه اسفند در سال ۱۴۰۴ فقط ۲۹ روز دارد.\"}"));
    EXPECT_TRUE(out[2].startsWith(q("{\"error\":")));
    EXPECT_TRUE(out[3].startsWith(q("{\"jalali\":[1403,12,30]")));

    // A Hijri date past Gregorian 9999 is an error line, never a row with an empty weekday.
    const CliRun far = run_cli({"date", "convert", "--from", "hijri", "9999/12/29", "--json"});
    EXPECT_EQ(far.exit_code, 1);
    EXPECT_TRUE(far.out.startsWith("{\"error\":"));
}

TEST(DateCommand, ConvertsACenturyInOneRun) {
    QByteArray input;
    int count = 0;
    // Feeds every Gregorian day of 1900–1999 (36,524 lines) through one process; QDate supplies
    // the dates, so leap years come out right.
    for (QDate d(1900, 1, 1); d.year() < 2000; d = d.addDays(1), ++count)
        input += QStringLiteral("%1-%2-%3\n").arg(d.year()).arg(d.month()).arg(d.day()).toLatin1();
    const CliRun r = run_cli({"date", "convert", "--from", "gregorian", "-", "--json"}, input);
    EXPECT_EQ(r.exit_code, 0);
    const QStringList out = lines(r.out);
    ASSERT_EQ(out.size(), count);
    EXPECT_EQ(out.first(),
              q("{\"jalali\":[1278,10,11],\"gregorian\":[1900,1,1],\"hijri\":[1317,8,28],\"weekday\":\"دوشنبه\"}"));
    EXPECT_TRUE(out.last().startsWith(q("{\"jalali\":[1378,10,10],\"gregorian\":[1999,12,31]")));
}

TEST(DateCommand, TextOutputShowsAllCalendars) {
    // Without --json the output is one line joined by bullets. An invalid date prints nothing on
    // stdout and a message on stderr.
    const CliRun r = run_cli({"date", "convert", "--from", "gregorian", "2025/3/21"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out,
              q("شمسی: ۱ فروردین ۱۴۰۴   •   میلادی: ۲۱ مارس ۲۰۲۵   •   قمری: ۲۱ رمضان ۱۴۴۶   •   روز هفته: جمعه\n"));
    const CliRun bad = run_cli({"date", "convert", "--from", "gregorian", "2025/2/30"});
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_TRUE(bad.out.isEmpty());
    EXPECT_EQ(bad.err, q("خطا: ماه فوریه در سال ۲۰۲۵ فقط ۲۸ روز دارد.\n"));
}

TEST(DateCommand, Span) {
    // A later first date still gives a positive span of 29 days. The text form ends without a
    // newline, an invalid date exits 1, and a missing second date is a usage error (2).
    CliRun r = run_cli({"date", "span", "2025-03-01", "2025-01-31", "--calendar", "gregorian", "--json"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, q("{\"total_days\":29,\"years\":0,\"months\":0,\"days\":29}\n"));
    r = run_cli({"date", "span", "1403/1/1", "1404/1/1"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, q("۳۶۶ روز اختلاف\n۱ سال و ۰ ماه و ۱ روز\n(۵۲ هفته و ۲ روز)"));
    r = run_cli({"date", "span", "1404/12/30", "1404/1/1"});
    EXPECT_EQ(r.exit_code, 1);
    r = run_cli({"date", "span", "1404/1/1"});
    EXPECT_EQ(r.exit_code, 2);
}

TEST(DateCommand, DatesInText) {
    // in-text rewrites only the dates it recognizes, so "12.5.3" is left alone.
    CliRun r = run_cli({"date", "in-text", "--from", "jalali", "--to", "gregorian"},
                       q("جلسه 1404/6/12 و نسخه 12.5.3").toUtf8());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, q("جلسه ۲۰۲۵/۰۹/۰۳ و نسخه 12.5.3"));

    // QTemporaryDir removes the folder and the file when it goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dates.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(q("2025-03-21\n").toUtf8());
    file.close();
    // This run reads a file path instead of stdin, and --spelled writes the month by name.
    r = run_cli({"date", "in-text", "--from", "gregorian", "--to", "hijri", "--spelled", path});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, q("۲۱ رمضان ۱۴۴۶\n"));
}

TEST(DateCommand, UsageErrors) {
    // Exit code 2 marks usage errors: an unknown calendar, a missing --from, a missing --to and an
    // unknown subcommand; --help exits 0.
    EXPECT_EQ(run_cli({"date", "convert", "--from", "julian", "2025/1/1"}).exit_code, 2);
    EXPECT_EQ(run_cli({"date", "convert", "2025/1/1"}).exit_code, 2);
    EXPECT_EQ(run_cli({"date", "in-text", "--from", "jalali"}).exit_code, 2);
    EXPECT_EQ(run_cli({"date", "frobnicate"}).exit_code, 2);
    const CliRun help = run_cli({"date", "--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(help.out.contains(q("تبدیل تاریخ")));
    EXPECT_TRUE(help.out.contains(QLatin1String("--from")));
}

TEST(WordsCommand, WritesWordsOnePerLine) {
    // Each argument gives one line; an invalid one yields an error line without stopping the rest,
    // and it makes the exit code 1.
    CliRun r = run_cli({"words", "1250000", "-42", "abc", "۱۲٫۵"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              q("یک میلیون و دویست و پنجاه هزار\nمنفی چهل و دو\nخطا: ورودی یک عدد معتبر نیست\nدوازده و پنج دهم\n"));
    r = run_cli({"words", "--unit", q("تومان"), "5000"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, q("پنج هزار تومان\n"));
    // "-" reads one number per line from stdin.
    r = run_cli({"words", "-"}, "1000\n0.25\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, q("یک هزار\nصفر و بیست و پنج صدم\n"));
    EXPECT_EQ(run_cli({"words"}).exit_code, 2);
    EXPECT_EQ(run_cli({"words", "--help"}).exit_code, 0);
}

TEST(NumberCommand, ReadsWordsOnePerLine) {
    // The reverse direction prints plain ASCII numbers and drops a trailing currency word.
    CliRun r = run_cli({"number", q("بیست و پنج میلیون ریال"), q("منفی دوازده و پنج دهم"), q("صفر و بیست و پنج صدم")});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, QStringLiteral("25000000\n-12.5\n0.25\n"));
    // An unknown word gives an error line, and a lone "هزار" is read as 1000.
    r = run_cli({"number", "-"}, q("یک هزار میلیارد\nسی و پنج کیلو\nهزار\n").toUtf8());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, q("1000000000000\nخطا: «کیلو» یک عدد فارسی شناخته‌شده نیست\n1000\n"));
    EXPECT_EQ(run_cli({"number"}).exit_code, 2);
    EXPECT_TRUE(run_cli({"number", "--help"}).out.contains(q("حروف")));
}

TEST(UnitsCommand, ConvertsAndLists) {
    CliRun r = run_cli({"units", q("طول"), "1", q("اینچ"), QStringLiteral("سانتی\u200cمتر")});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    // The units command prints bare ASCII results with no trailing newline, while errors on stderr
    // end with one.
    EXPECT_EQ(r.out, QStringLiteral("2.54"));
    r = run_cli({"units", q("دما"), "-40", q("سلسیوس"), q("فارنهایت")});
    EXPECT_EQ(r.out, QStringLiteral("-40"));
    // Scientific input "2e12" is refused, while the same value written in digits converts and
    // prints in e+12 form.
    r = run_cli({"units", q("داده"), "2e12", q("بایت"), q("بایت")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, q("عدد واردشده معتبر نیست\n"));
    r = run_cli({"units", q("داده"), "2000000000000", q("بایت"), q("بایت")});
    EXPECT_EQ(r.out, QStringLiteral("2.0000e+12"));
    // A unit from another category exits 1, and a missing target unit exits 2.
    EXPECT_EQ(run_cli({"units", q("طول"), "1", q("متر"), q("کیلوگرم")}).exit_code, 1);
    EXPECT_EQ(run_cli({"units", q("طول"), "1", q("متر")}).exit_code, 2);
    r = run_cli({"units", "--list"});
    // --list prints one line per category, ten in all.
    EXPECT_EQ(r.exit_code, 0);
    const QStringList out = lines(r.out);
    ASSERT_EQ(out.size(), 10);
    EXPECT_TRUE(out.first().startsWith(QStringLiteral("طول: میلی\u200cمتر، سانتی\u200cمتر، متر")));
    EXPECT_EQ(out.last(), q("دما: سلسیوس، فارنهایت، کلوین، رانکین"));
    EXPECT_TRUE(run_cli({"units", "--help"}).out.contains(QLatin1String("--list")));
}

TEST(DateCommand, YearsOutsideOneToNineThousandNineHundredNinetyNineInAnyCalendarAreErrors) {
    const struct {
        const char* from;
        const char* date;
    } cases[] = {{"gregorian", "1/1/1"}, {"jalali", "1/1/1"}, {"gregorian", "621/3/1"}};
    for (const auto& c : cases) {
        const CliRun r = run_cli({"date", "convert", "--from", c.from, c.date});
        EXPECT_EQ(r.exit_code, 1) << c.from << " " << c.date;
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(q("۱ تا ۹۹۹۹"))) << r.err.toStdString();
    }
}

TEST(NumberCommands, MalformedNumbersAreErrorLines) {
    // Doubled commas and doubled signs are malformed, while "12" still converts.
    const CliRun typed = run_cli({"words", "1,,2", "++5", "12"});
    EXPECT_EQ(typed.exit_code, 1);
    EXPECT_EQ(typed.out, q("خطا: ورودی یک عدد معتبر نیست\nخطا: ورودی یک عدد معتبر نیست\nدوازده\n"));
    // Misordered or repeated scale words are malformed, so three lines carry that message and "صد
    // و بیست" still gives 120.
    const CliRun spelled = run_cli({"number", q("دوازده صد"), q("بیست بیست"), q("یک میلیارد میلیارد"), q("صد و بیست")});
    EXPECT_EQ(spelled.exit_code, 1);
    EXPECT_EQ(spelled.out.count(q("به شکل درست یک عدد نوشته نشده است")), 3);
    EXPECT_TRUE(spelled.out.endsWith(q("\n120\n"))) << spelled.out.toStdString();
}
