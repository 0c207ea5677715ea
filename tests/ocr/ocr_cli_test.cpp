// tavindo-cli ocr end to end; the searchable PDF is checked with readers that are not ours (qpdf, poppler).
#include "tests/ocr/ocr_scans.h"
#include "tests/support/cli_runner.h"
#include "tests/support/qstring_printer.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavindo::test;

namespace {

// True when the tool is found on PATH; the PDF test skips itself when a reader it needs is
// missing.
bool have(const char* tool) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty();
}

// Runs the tool, waits up to two minutes and returns its standard output decoded as UTF-8. The
// exit code is written only when a pointer is given, and standard error is not read.
QString run_tool(const QString& tool, const QStringList& args, int* exit_code = nullptr) {
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(120000);
    if (exit_code)
        *exit_code = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The page of a PDF as poppler draws it, `width` × `height` pixels, grey.
QImage poppler_page(const QString& pdf, int page, int width, int height, const QString& dir) {
    // With -singlefile, pdftoppm writes `base`.png with no page-number suffix. The file is read
    // and deleted at once, so each call can reuse the same name.
    const QString base = dir + QStringLiteral("/render");
    run_tool(QStringLiteral("pdftoppm"),
             {QStringLiteral("-gray"), QStringLiteral("-png"), QStringLiteral("-f"), QString::number(page),
              QStringLiteral("-singlefile"), QStringLiteral("-scale-to-x"), QString::number(width),
              QStringLiteral("-scale-to-y"), QString::number(height), pdf, base});
    QImage image(base + QStringLiteral(".png"));
    QFile::remove(base + QStringLiteral(".png"));
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// Mean difference of grey levels.
double mean_difference(const QImage& a, const QImage& b) {
    // Images of different sizes count as the largest possible difference, 255, so a size mismatch
    // fails any threshold below that.
    if (a.size() != b.size())
        return 255;
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x]));
    // Example: a 2×1 pair differing by 10 and 0 gives 10 / 2 = 5.
    return double(sum) / (qint64(a.width()) * a.height());
}

// Share of pixels differing by more than `tolerance` grey levels.
double differing(const QImage& a, const QImage& b, int tolerance) {
    if (a.size() != b.size())
        return 1;
    qint64 off = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            off += std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x])) > tolerance ? 1 : 0;
    return double(off) / (qint64(a.width()) * a.height());
}

class OcrCli : public ::testing::Test {
protected:
    // Builds one cropped 300 dpi scan of the short text, which every test in the suite shares. Its
    // file name holds a space and Persian letters, so every test passes the CLI such a path.
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        scan_ = dir_->filePath(QStringLiteral("نامه اسکن.png"));
        QImage page = ocr_typed_page(ocr_short_text(), 300, {}, /*crop=*/true);
        page.save(scan_);
    }
    static void TearDownTestSuite() { delete dir_; }
    // Created once in SetUpTestSuite and deleted in TearDownTestSuite. Files written into it by
    // one test stay visible to the tests after it.
    static QTemporaryDir* dir_;
    static QString scan_;
};

QTemporaryDir* OcrCli::dir_ = nullptr;
QString OcrCli::scan_;

TEST_F(OcrCli, TextOnStandardOutput) {
    const CliRun run = run_cli({QStringLiteral("ocr"), scan_});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    // Word accuracy compares whitespace-separated tokens by edit distance; 0.9 allows about one
    // wrong word in ten.
    EXPECT_GE(ocr_word_accuracy(ocr_short_text(), run.out), 0.9) << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith(QLatin1Char('\n')));
}

TEST_F(OcrCli, SearchablePdfLooksLikeTheScanAndCarriesItsWords) {
    // Skips rather than fails where the external readers are not installed.
    if (!have("qpdf") || !have("pdftotext") || !have("pdftoppm"))
        GTEST_SKIP() << "qpdf or poppler-utils missing";
    const QString pdf = dir_->filePath(QStringLiteral("searchable.pdf"));
    CliRun run = run_cli({QStringLiteral("ocr"), scan_, QStringLiteral("-o"), pdf});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    int check = -1;
    const QString report = run_tool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &check);
    EXPECT_EQ(check, 0) << report.toStdString();
    QString text = run_tool(QStringLiteral("pdftotext"),
                            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    // poppler marks right-to-left runs with embedding controls (U+202A..U+202E): not part of the words.
    text.remove(QRegularExpression(QStringLiteral("[\\x{202A}-\\x{202E}]")));
    // The bar is 0.85 here, lower than the 0.9 used for standard output.
    EXPECT_GE(ocr_word_accuracy(ocr_short_text(), text), 0.85) << text.toStdString();
    // Two of these words carry U+200C inside them, and the first is one the engine can split in
    // two; each must come out of the text layer whole.
    for (const char* word : {"پیمانکاران", "گزارش\u200cهای", "می\u200cرساند"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word << "\n" << text.toStdString();

    // The page carries the scan's own pixels, and nothing drawn over them shows (the text is invisible).
    run_tool(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, dir_->filePath(QStringLiteral("embedded"))});
    const QImage scan = QImage(scan_).convertToFormat(QImage::Format_Grayscale8);
    const QImage embedded =
        QImage(dir_->filePath(QStringLiteral("embedded-000.png"))).convertToFormat(QImage::Format_Grayscale8);
    // Zero tolerance and a zero share: the embedded image must match the scan pixel for pixel.
    EXPECT_EQ(differing(scan, embedded, 0), 0.0);
    // Rendered at the scan's own pixel size, so the two images can be compared pixel by pixel.
    const QImage drawn = poppler_page(pdf, 1, scan.width(), scan.height(), dir_->path());
    // As poppler draws it (resampled at glyph edges, nothing added).
    EXPECT_LT(mean_difference(scan, drawn), 1.0);

    // A scanned PDF keeps its pages exactly as they were.
    const QString again = dir_->filePath(QStringLiteral("again.pdf"));
    // Feeds the searchable PDF back in as input; both PDFs rendered at 600×220 must give identical
    // pixels.
    run = run_cli({QStringLiteral("ocr"), pdf, QStringLiteral("-o"), again});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    EXPECT_EQ(
        differing(poppler_page(pdf, 1, 600, 220, dir_->path()), poppler_page(again, 1, 600, 220, dir_->path()), 0),
        0.0);
    run_tool(QStringLiteral("qpdf"), {QStringLiteral("--check"), again}, &check);
    EXPECT_EQ(check, 0);
}

TEST_F(OcrCli, UsageAndOutputRules) {
    // Exit code 2 goes with bad command lines (no input, an unknown language or option, an
    // unsupported output type). Exit code 1 goes with failures when run.
    struct Case {
        QStringList args;
        int exit_code;
    };
    // A file already holding "old": writing to it without --force must fail and leave its bytes
    // unchanged, as checked after the loop.
    const QString taken = dir_->filePath(QStringLiteral("taken.txt"));
    QFile f(taken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    // A picture under a text file's name: the output must never replace an input.
    const QString as_text = dir_->filePath(QStringLiteral("scan.txt"));
    QFile::copy(scan_, as_text);
    const QList<Case> cases = {
        {{QStringLiteral("ocr")}, 2},
        {{QStringLiteral("ocr"), scan_, QStringLiteral("--lang"), QStringLiteral("deu")}, 2},
        {{QStringLiteral("ocr"), scan_, QStringLiteral("-o"), dir_->filePath(QStringLiteral("x.docx"))}, 2},
        {{QStringLiteral("ocr"), scan_, QStringLiteral("--bogus")}, 2},
        {{QStringLiteral("ocr"), scan_, QStringLiteral("-o"), taken}, 1},
        {{QStringLiteral("ocr"), as_text, QStringLiteral("-o"), as_text, QStringLiteral("--force")}, 1},
        {{QStringLiteral("ocr"), dir_->filePath(QStringLiteral("missing.png"))}, 1},
    };
    // Every failing call, whatever its exit code, must also write something to standard error.
    for (const Case& c : cases) {
        const CliRun run = run_cli(c.args);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.args.join(QLatin1Char(' ')).toStdString() << "\n"
                                              << run.err.toStdString();
        EXPECT_FALSE(run.err.isEmpty());
    }
    QFile kept(taken);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
}

TEST_F(OcrCli, MissingPersianDataNamesThePackage) {
    QTemporaryDir empty;
    // Points TESSDATA_PREFIX at an empty directory for this run only, so no language data can be
    // found and the error must name the package to install.
    const CliRun run = run_cli({QStringLiteral("ocr"), scan_}, {}, {{QStringLiteral("TESSDATA_PREFIX"), empty.path()}});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("tesseract-ocr-fas"))) << run.err.toStdString();
}

} // namespace
