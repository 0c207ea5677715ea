// Numbers are read and written the same way whatever the user's locale: a comma-decimal locale (German) as
// Qt's default locale and, where the system has it, as the C library's numeric locale, in this process and
// in tavindo-cli.
#include "common/json.h"
#include "persian/number_words.h"
#include "persian/units.h"
#include "tests/support/cli_runner.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace tavindo;

namespace {

const QString LENGTH = QStringLiteral("طول");

// Everything a number passes through in the cores: the converter, number words both ways, JSON.
QStringList number_texts() {
    QStringList out;
    for (double v : {0.5, 1234.5678, -2.25, 1e-7, 3.5e12})
        out << format_number(v);
    for (const QString typed : {"2.5", "1,234.5", "۱۲٫۵", "-0.75", "1e3"}) {
        const auto parsed = parse_number_input(typed);
        out << (parsed ? parsed->whole + "." + parsed->decimals + "=" + QString::number(parsed->to_double())
                       : QStringLiteral("invalid"));
        const UnitConversionView view =
            unit_conversion_view(LENGTH, typed, QStringLiteral("کیلومتر"), QStringLiteral("متر"));
        out << view.label << view.result_text;
    }
    for (const QString typed : {"12.5", "0.75", "1234567.89"})
        out << number_to_persian_words(typed);
    out << persian_words_to_number(QStringLiteral("دوازده و پنج دهم")).to_plain_text();
    out << QString::fromUtf8(json_dump(ordered_json{{"a", 0.5}, {"b", -1234.25}, {"c", 1e-7}}));
    const ordered_json parsed = ordered_json::parse("{\"x\": 0.25}", nullptr, false);
    out << QString::number(json_get(parsed, "x", -1.0));
    return out;
}

// When the system lacks de_DE.UTF-8 but has its source, compiles it into a scratch folder and points LOCPATH
// there (inherited by the command lines started later), so that the C library's side is tested too.
void provide_german_locale() {
    static QTemporaryDir folder;
    static const bool done = [] {
        const char* saved = std::setlocale(LC_NUMERIC, nullptr);
        const std::string before = saved ? saved : "C";
        const bool present = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        std::setlocale(LC_NUMERIC, before.c_str());
        if (present || !QFile::exists("/usr/share/i18n/locales/de_DE") || !folder.isValid())
            return present;
        QProcess::execute(QStringLiteral("localedef"), {"-i", "de_DE", "-f", "UTF-8", folder.filePath("de_DE.UTF-8")});
        qputenv("LOCPATH", QFile::encodeName(folder.path()));
        return true;
    }();
    (void)done;
}

class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        provide_german_locale();
        c_numeric_ = std::setlocale(LC_NUMERIC, nullptr);
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        std::setlocale(LC_NUMERIC, c_numeric_.c_str());
    }
    // Switches to German; true when the C library has the locale too.
    static bool use_german() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr ||
               std::setlocale(LC_NUMERIC, "de_DE.utf8") != nullptr;
    }
    std::string c_numeric_;
};

} // namespace

TEST_F(CommaLocale, CoresReadAndWriteNumbersAlike) {
    const QStringList expected = number_texts();
    const bool c_library_too = use_german();
    ASSERT_EQ(QLocale().decimalPoint(), QLatin1Char(','));
    if (!c_library_too)
        std::printf("note: de_DE.UTF-8 is not installed; only Qt's default locale is German\n");
    const QStringList got = number_texts();
    ASSERT_EQ(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << i;
    // And the values themselves, not just their agreement.
    EXPECT_EQ(format_number(2.5), QStringLiteral("۲.۵"));
    EXPECT_EQ(json_dump(ordered_json{{"a", 0.5}}), QByteArray("{\"a\":0.5}"));
}

TEST(CommaLocaleCli, CommandsReadAndWriteNumbersAlike) {
    provide_german_locale();
    QTemporaryDir dir;
    QImage picture(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 6, y * 8, 90));
    const QString input = dir.filePath("p.png");
    ASSERT_TRUE(picture.save(input));

    // The same command under C and German gives the same output (image results compared byte for byte).
    auto run_both = [&](const std::function<QStringList(const QString& folder)>& args,
                        const std::function<QByteArray(const test::CliRun&)>& result) {
        std::vector<QByteArray> results;
        for (const char* locale : {"C.UTF-8", "de_DE.UTF-8"}) {
            const QString folder = dir.filePath(QLatin1String(locale));
            QDir().mkpath(folder);
            const test::CliRun run =
                test::run_cli(args(folder), {}, {{"LC_ALL", QLatin1String(locale)}, {"LANG", QLatin1String(locale)}});
            EXPECT_EQ(run.exit_code, 0) << locale << " " << run.err.toStdString();
            results.push_back(result(run));
        }
        EXPECT_EQ(results[0], results[1]) << args(QString()).join(' ').toStdString();
    };
    auto out = [](const test::CliRun& run) { return run.out_bytes; };
    auto written_file = [](const test::CliRun& run) {
        QFile file(run.out.trimmed());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
    };
    run_both([](const QString&) { return QStringList{"units", "طول", "2.5", "کیلومتر", "متر"}; }, out);
    run_both([](const QString&) { return QStringList{"words", "12.5", "1234.75"}; }, out);
    run_both([](const QString&) { return QStringList{"number", "دوازده و پنج دهم"}; }, out);
    run_both(
        [&](const QString& folder) {
            return QStringList{"image", "convert", "--ratio", "1:1", "--offset-x", "0.25", "--out", folder, input};
        },
        written_file);
    run_both(
        [&](const QString& folder) {
            return QStringList{"image",    "adjust", "--brightness", "1.25", "--gamma", "0.8",
                               "--format", "PNG",    "--out",        folder, input};
        },
        written_file);
    run_both(
        [&](const QString& folder) {
            return QStringList{"pdf", "from-images", input, "-o", folder + "/p.pdf", "--margin", "2.5"};
        },
        [](const test::CliRun& run) { return QByteArray::number(run.exit_code); });
    // A comma is never taken for a decimal point, whatever the locale.
    for (const char* locale : {"C.UTF-8", "de_DE.UTF-8"}) {
        const QList<QPair<QString, QString>> env = {{"LC_ALL", QLatin1String(locale)}};
        EXPECT_EQ(
            test::run_cli({"image", "convert", "--offset-x", "0,25", "--out", dir.path(), input}, {}, env).exit_code, 2)
            << locale;
        EXPECT_EQ(test::run_cli({"pdf", "from-images", input, "-o", dir.filePath("x.pdf"), "--margin", "2,5"}, {}, env)
                      .exit_code,
                  2)
            << locale;
    }
}
