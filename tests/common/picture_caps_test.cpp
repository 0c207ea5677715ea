// Pictures that declare more than they hold: a 74-byte PNG header of 60000×60000, a 16-bit picture whose bytes
// pass the limit, a cut JPEG. Every path that reads a picture (image tools, pictures into PDF, a letter's logo
// and letterhead) refuses them from the header with one Persian message, never decodes gigabytes, never prints
// the libraries' English warnings, and never turns a picture it could not decode into a blank one.

#include "common/picture_caps.h"
#include "tests/support/cli_runner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace tavindo;
using tavindo::test::CliRun;
using tavindo::test::run_cli;

namespace {

QByteArray be32(quint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (24 - 8 * i)) & 0xFF);
    return b;
}

QByteArray png_chunk(const char* type, const QByteArray& body) {
    const QByteArray typed = QByteArray(type, 4) + body;
    return be32(quint32(body.size())) + typed +
           be32(quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
}

// A PNG of `w`×`h` with `depth` bits in four channels whose pixel data is a few bytes of a compressed stream.
QByteArray header_only_png(quint32 w, quint32 h, int depth) {
    QByteArray ihdr = be32(w) + be32(h);
    ihdr += char(depth);
    ihdr += char(6); // RGBA
    ihdr += QByteArray(3, '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", ihdr) +
           png_chunk("IDAT", QByteArray::fromHex("789c6300000100")) + png_chunk("IEND", {});
}

void write_bytes(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Every line of standard error is a Persian message: no English library warning before or instead of it.
void expect_only_persian_lines(const QString& err) {
    for (const QString& line : err.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        bool persian = false;
        for (const QChar c : line)
            persian = persian || (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF);
        EXPECT_TRUE(persian) << "English line: " << line.toStdString();
    }
}

} // namespace

TEST(PictureCaps, PixelsAndBytesTable) {
    struct Case {
        qint64 w, h;
        int bands, sample;
        bool fits;
    } cases[] = {
        {14000, 14000, 4, 1, true},      // 196 MP at 8 bits: 784 MB
        {14000, 14000, 4, 2, false},     // the same at 16 bits: 1.5 GB
        {10000, 10000, 4, 2, true},      // 800 MB exactly
        {60000, 60000, 4, 1, false},     // 3.6 GP
        {200000000, 1, 1, 1, true},
        {200000001, 1, 1, 1, false},
        {0, 10, 3, 1, false},
        {2000000000, 2000000000, 4, 8, false}, // no overflow on the way
    };
    for (const Case& c : cases) {
        const QString problem = picture_size_problem(c.w, c.h, c.bands, c.sample);
        EXPECT_EQ(problem.isEmpty(), c.fits) << c.w << "x" << c.h << " " << problem.toStdString();
    }
    EXPECT_TRUE(picture_size_problem(60000, 60000).contains(QStringLiteral("۶۰۰۰۰×۶۰۰۰۰")));
}

TEST(PictureCaps, EveryPathRefusesAHugeHeaderAtOnceInPersian) {
    QTemporaryDir dir;
    const QString huge = dir.filePath("huge.png");
    write_bytes(huge, header_only_png(60000, 60000, 8));
    ASSERT_LT(QFileInfo(huge).size(), 100);
    const QString out = dir.filePath("out");
    QDir().mkpath(out);

    struct Case {
        const char* name;
        QStringList args;
    };
    const std::vector<Case> cases = {
        {"image adjust", {"image", "adjust", "--preset", "0", "--out", out, huge}},
        {"image convert", {"image", "convert", "--ratio", "1:1", "--mode", "blur", "--out", out, huge}},
        {"image collage", {"image", "collage", "--out", out, huge, huge}},
        {"pdf from-images", {"pdf", "from-images", "-o", dir.filePath("p.pdf"), huge}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = run_cli(c.args, {}, {}, 60000);
        EXPECT_EQ(r.exit_code, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("مگاپیکسل"))) << r.err.toStdString();
        expect_only_persian_lines(r.err);
    }
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
}

TEST(PictureCaps, AHugeOrCutLogoIsNamedAndNeverEmbeddedBlank) {
    QTemporaryDir dir;
    const QString huge = dir.filePath("logo.png");
    write_bytes(huge, header_only_png(60000, 60000, 8));
    const QString cut = dir.filePath("cut.png");
    write_bytes(cut, header_only_png(400, 300, 8));
    for (const QString& logo : {huge, cut}) {
        SCOPED_TRACE(logo.toStdString());
        const QByteArray spec = QStringLiteral(R"({"template": "fin_payment", "values": {"amount": "1000"},
            "profile": {"name": "الف", "org_name": "شرکت الف", "logo_path": "%1"},
            "recipient": {"org": "شرکت ب"}, "header": {"layout": "رسمی سازمانی"}})")
                                    .arg(logo)
                                    .toUtf8();
        const QString spec_path = dir.filePath("spec.json");
        write_bytes(spec_path, spec);
        const QString docx = dir.filePath(QFileInfo(logo).baseName() + ".docx");
        const CliRun r = run_cli({"letter", "render", spec_path, "--docx", "--out", docx}, {}, {}, 60000);
        ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(logo)) << r.err.toStdString();
        expect_only_persian_lines(r.err);
        // No picture went into the document.
        QProcess unzip;
        unzip.start("unzip", {"-l", docx});
        if (unzip.waitForFinished(20000) && unzip.exitCode() == 0) {
            EXPECT_FALSE(unzip.readAllStandardOutput().contains("word/media/"));
        }
    }
}

TEST(PictureCaps, ACutJpegIsOnePersianError) {
    QTemporaryDir dir;
    const QString source = dir.filePath("whole.png");
    write_bytes(source, header_only_png(8, 8, 8));
    // A real JPEG, cut in half.
    QProcess convert;
    convert.start("convert", {"-size", "64x64", "gradient:red-blue", dir.filePath("whole.jpg")});
    if (!convert.waitForStarted() || !convert.waitForFinished(20000) || convert.exitCode() != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    QFile whole(dir.filePath("whole.jpg"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    write_bytes(dir.filePath("cut.jpg"), bytes.left(bytes.size() / 2));
    QDir().mkpath(dir.filePath("out"));
    const CliRun r = run_cli({"image", "format", "--to", "PNG", "--out", dir.filePath("out"), dir.filePath("cut.jpg")});
    EXPECT_EQ(r.exit_code, 1) << r.err.toStdString();
    expect_only_persian_lines(r.err);
    EXPECT_TRUE(QDir(dir.filePath("out")).entryList(QDir::Files).isEmpty());
}
