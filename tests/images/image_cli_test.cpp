// `tavindo-cli image` run as a separate process.
#include "images/image_ops.h"
#include "tests/images/image_test_util.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace tavindo;
using namespace tavindo::test;

namespace {

// Result of one CLI run; run_image fills every field from the finished process.
struct CliRun {
    int exit_code = -1;
    QString out;
    QString err;
};

// TAVINDO_CLI is the tool's path, set at build time, and the subcommand image always comes first.
// A failed start or a run longer than 60 seconds is recorded as a test failure, yet the output is
// still returned so the caller's checks report too.
CliRun run_image(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(TAVINDO_CLI), QStringList{QStringLiteral("image")} + args);
    EXPECT_TRUE(process.waitForStarted());
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// RGBA samples of a picture as ImageMagick reads it (empty when it is not installed).
QByteArray magick_rgba(const QString& path) {
    // The [0] suffix selects the first frame, so a GIF still yields one picture. -depth 8 rgba:-
    // writes raw 8-bit RGBA to standard output: 4 bytes per pixel, row by row.
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty())
        return {};
    QProcess p;
    p.start(convert,
            {path + QStringLiteral("[0]"), QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("rgba:-")});
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

// A JPEG whose EXIF block names resolution unit 7 (there is no such unit).
QByteArray jpeg_with_odd_resolution_unit() {
    // Tags 0x011A and 0x011B are the X and Y resolution (72/1), and 0x0128 is the resolution unit.
    // The test below uses this file to check that nothing reaches standard error while it is read.
    const QByteArray jpeg = encode_image(solid(16, 16, {10, 200, 30, 255}), QStringLiteral("JPG"));
    return with_exif_segment(
        jpeg, exif_block({exif_rational(0x011A, 72, 1), exif_rational(0x011B, 72, 1), exif_short(0x0128, 7)}));
}

} // namespace

// ImageMagick reads the results back, so without convert the whole test is skipped before any file
// is written.
TEST(ImageCommand, AdjustKeepsTransparencyWhereTheFormatHasIt) {
    if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty())
        GTEST_SKIP() << "ImageMagick is not installed";
    QTemporaryDir dir;
    // Left half transparent, right half opaque red.
    QByteArray px(8 * 4 * 4, Qt::Uninitialized);
    // i % 8 is the column of the 8 × 4 picture: columns 4–7 are opaque and 0–3 fully transparent.
    for (int i = 0; i < 8 * 4; ++i) {
        const bool opaque = i % 8 >= 4;
        px[4 * i] = char(200), px[4 * i + 1] = char(40), px[4 * i + 2] = char(40);
        px[4 * i + 3] = char(opaque ? 255 : 0);
    }
    const Image picture = Image::from_pixels(px, 8, 4, 4);
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    // Each format has its own input name, so the outputs in the shared out folder do not collide.
    // The CLI prints each written path on standard output, which the checks open.
    for (const char* fmt : {"PNG", "GIF", "WEBP"}) {
        const QString input = dir.filePath(QStringLiteral("logo.") + QString::fromLatin1(fmt).toLower());
        save_image(picture, input, QString::fromLatin1(fmt), 100);
        const CliRun r = run_image({"adjust", "--preset", "1", "--out", out, input});
        ASSERT_EQ(r.exit_code, 0) << fmt << r.err.toStdString();
        const QByteArray rgba = magick_rgba(r.out.trimmed());
        ASSERT_EQ(rgba.size(), 8 * 4 * 4) << fmt;
        // Alpha must survive the adjust command exactly, pixel by pixel, in all three formats.
        for (int i = 0; i < 8 * 4; ++i) {
            const int alpha = quint8(rgba[4 * i + 3]);
            if (i % 8 >= 4)
                EXPECT_EQ(alpha, 255) << fmt << " pixel " << i;
            else
                EXPECT_EQ(alpha, 0) << fmt << " pixel " << i;
        }
        // Pixel 6 lies in the opaque half, so its red sample tests the colour rather than the
        // alpha.
        EXPECT_GT(quint8(rgba[4 * 6]), 200) << fmt; // brightened red, not black
    }
    // Where the format has no alpha, transparency is flattened on white.
    const QString jpg_in = dir.filePath(QStringLiteral("logo.png"));
    // The input is the PNG written in the loop's first round. --format JPG forces a format without
    // alpha, and pixel 1, in the transparent half, must read as white.
    const CliRun r = run_image({"adjust", "--preset", "0", "--format", "JPG", "--out", out, jpg_in});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    const QByteArray flat = magick_rgba(r.out.trimmed());
    ASSERT_EQ(flat.size(), 8 * 4 * 4);
    EXPECT_GT(quint8(flat[4 * 1 + 1]), 230); // white, not black
}

TEST(ImageCommand, NoEnglishLibraryWarningsOnStandardError) {
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("scan.jpg"));
    QFile f(input);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(jpeg_with_odd_resolution_unit());
    f.close();
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    // format --to png re-reads the JPEG with the odd resolution unit. Standard error must be
    // entirely empty, so no warning text from the image library may pass through.
    const CliRun r = run_image({"format", "--to", "png", "--out", out, input});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("VIPS"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.trimmed().isEmpty()) << r.err.toStdString();
}

TEST(ImageCommand, ConvertListsResultsAndErrors) {
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("photo.png"));
    save_image(solid(30, 20, {200, 10, 10, 255}), good, QStringLiteral("PNG"));
    const QString bad = dir.filePath(QStringLiteral("broken.jpg"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    const QString out = dir.filePath(QStringLiteral("out"));
    // A missing output folder is refused by name, never created.
    CliRun r = run_image({"convert", "--ratio", "1:1", "--out", out, good});
    // The out folder does not exist yet: the run fails with exit code 1, names that folder in the
    // message, and leaves it uncreated.
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.err.contains(out)) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
    ASSERT_TRUE(QDir().mkpath(out));
    // One good and one unreadable input: the good one is still written and printed, the bad one is
    // named on standard error, and the exit code is 1 because one of the two failed.
    r = run_image({"convert", "--ratio", "1:1", "--mode", "pad", "--out", out, good, bad});
    EXPECT_EQ(r.exit_code, 1);
    // The summary of failed files counts in Persian digits.
    EXPECT_TRUE(r.err.contains(QStringLiteral("۱ فایل از ۲ فایل خطا داشت"))) << r.err.toStdString();
    // convert writes JPEG, and pad on 1:1 turns 30 × 20 into 30 × 30.
    EXPECT_EQ(r.out.trimmed(), QDir(out).filePath(QStringLiteral("photo.jpg")));
    EXPECT_TRUE(r.err.contains(QStringLiteral("broken.jpg")));
    const Image written = open_image(QDir(out).filePath(QStringLiteral("photo.jpg")));
    EXPECT_EQ(written.width(), 30);
    EXPECT_EQ(written.height(), 30);
    // A second run never overwrites.
    r = run_image({"convert", "--ratio", "1:1", "--out", out, good});
    // photo.jpg now exists, so the output takes the next free name, photo (1).jpg, and this run
    // exits 0.
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out.trimmed(), QDir(out).filePath(QStringLiteral("photo (1).jpg")));
}

// Files are worked on side by side, but results come out in the order given, with widths that tell which
// input each output came from; two inputs of the same name get "name" and "name (1)" in the order given.
TEST(ImageCommand, ManyFilesKeepTheirOrderAndNames) {
    QTemporaryDir dir;
    QStringList inputs;
    // Widths 10–17 tell each p<i>.png output apart. second/p0.png shares its file name with the
    // first input and is 50 wide.
    for (int i = 0; i < 8; ++i) {
        inputs << dir.filePath(QStringLiteral("p%1.png").arg(i));
        save_image(solid(10 + i, 10, {0, 100, 0, 255}), inputs.last(), QStringLiteral("PNG"));
    }
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("second")));
    inputs << dir.filePath(QStringLiteral("second/p0.png"));
    save_image(solid(50, 10, {0, 100, 0, 255}), inputs.last(), QStringLiteral("PNG"));
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    // Three rounds into fresh folders check that the printed order does not depend on which file
    // happens to finish first.
    for (int round = 0; round < 3; ++round) {
        const QString round_out = QDir(out).filePath(QString::number(round));
        ASSERT_TRUE(QDir().mkpath(round_out));
        const CliRun r = run_image(QStringList{"format", "--to", "png", "--out", round_out} + inputs);
        ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
        // One path per line, in input order. The ninth line belongs to second/p0.png and gets the
        // (1) name because the first input claimed p0.png.
        const QStringList lines = r.out.trimmed().split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), inputs.size());
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(lines[i], QDir(round_out).filePath(QStringLiteral("p%1.png").arg(i)));
            EXPECT_EQ(open_image(lines[i]).width(), 10 + i);
        }
        EXPECT_EQ(lines[8], QDir(round_out).filePath(QStringLiteral("p0 (1).png")));
        EXPECT_EQ(open_image(lines[8]).width(), 50);
    }
    // Names that differ but clean to the same output name ("big." and "big"): the first given, though slower,
    // still gets the plain name.
    const QString slow = dir.filePath(QStringLiteral("big..png"));
    // The 1600 × 1200 noise picture takes longer to encode than the 12 × 10 one, so the later
    // input finishes first; the widths show which got which name.
    save_image(noise(1600, 1200), slow, QStringLiteral("PNG"));
    const QString quick = dir.filePath(QStringLiteral("big.png"));
    save_image(solid(12, 10, {0, 0, 0, 255}), quick, QStringLiteral("PNG"));
    const QString clash_out = QDir(out).filePath(QStringLiteral("clash"));
    ASSERT_TRUE(QDir().mkpath(clash_out));
    const CliRun r = run_image({"format", "--to", "jpg", "--out", clash_out, slow, quick});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_EQ(open_image(QDir(clash_out).filePath(QStringLiteral("big.jpg"))).width(), 1600);
    EXPECT_EQ(open_image(QDir(clash_out).filePath(QStringLiteral("big (1).jpg"))).width(), 12);
}

TEST(ImageCommand, FormatStampAndCollage) {
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.tif"));
    save_image(solid(40, 30, {0, 0, 0, 255}), a, QStringLiteral("TIFF"));
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    // TIFF to webp: the output keeps the stem and takes the new extension.
    CliRun r = run_image({"format", "--to", "webp", "--out", out, a});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.trimmed().endsWith(QStringLiteral("a.webp")));
    // A suffix with / and .. still leaves the stamped file directly in out. With no --to, the
    // format stays the input's TIFF, written as .tiff.
    r = run_image({"stamp", "--text", "سلام", "--suffix", "/../x", "--out", out, a});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_EQ(QFileInfo(r.out.trimmed()).absolutePath(), QFileInfo(out).absoluteFilePath());
    EXPECT_TRUE(r.out.trimmed().endsWith(QStringLiteral(".tiff"))); // same format: TIFF stays TIFF
    // Two 100-pixel cells in a row, with a 20-pixel margin on each side, give a height of 100 + 40
    // = 140 in the JSON report.
    r = run_image({"collage", "--layout", "row", "--cell", "100x100", "--json", "--out", out, a, a});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("\"height\":140")));
}

TEST(ImageCommand, UsageErrors) {
    // Exit code 2 marks usage errors: no --out, a ratio with a zero part, or an unknown
    // subcommand. --help exits 0.
    EXPECT_EQ(run_image({"convert", "x.jpg"}).exit_code, 2);
    EXPECT_EQ(run_image({"convert", "--ratio", "0:1", "--out", "/tmp", "x.jpg"}).exit_code, 2);
    EXPECT_EQ(run_image({"nothing"}).exit_code, 2);
    EXPECT_EQ(run_image({"--help"}).exit_code, 0);
    // Numbers typed in Persian digits are read; a long bad value is quoted cut to 80 characters.
    const CliRun persian = run_image({"convert", "--ratio", QStringLiteral("۰:۱"), "--out", "/tmp", "x.jpg"});
    // ۰:۱ is read as the digits 0 and 1, and the refusal message contains the Persian word for
    // positive.
    EXPECT_EQ(persian.exit_code, 2);
    EXPECT_TRUE(persian.err.contains(QStringLiteral("مثبت"))) << persian.err.toStdString();
    // A 200-character --zoom value is quoted in the message as its first 80 characters followed by
    // an ellipsis.
    const CliRun long_value = run_image({"convert", "--zoom", QString(200, 'z'), "--out", "/tmp", "x.jpg"});
    EXPECT_EQ(long_value.exit_code, 2);
    EXPECT_TRUE(long_value.err.contains(QString(80, 'z') + QStringLiteral("…"))) << long_value.err.toStdString();
}
