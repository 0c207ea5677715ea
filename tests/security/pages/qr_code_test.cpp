/*
 * Tests make_qr_image and qr_modules directly for size, colours, capacity per level and the
 * too-long refusal. It reads codes back with zbarimg when a path was built in, and compares PNG
 * size and pixels against ImageMagick when convert is on PATH; both tests skip when their tool is
 * missing. The last tests drive the QR generator page through its generate, copy and save actions,
 * with toasts and the save path recorded by the test seams.
 */
#include "common/user_error.h"
#include "images/image_ops.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/save_dialog.h"
#include "security/pages/qr_generator_tool_page.h"
#include "security/qr_code.h"
#include "tests/support/fake_app.h"
#include "tests/support/page_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

// The text zbarimg reads from a picture file (empty when it reads nothing).
QString decode(const QString& path) {
    // zbarimg is run at the TAVINDO_ZBARIMG path with raw output and quiet mode, waiting up to 30
    // seconds. One trailing newline is dropped from what it prints.
    QProcess p;
    p.start(QStringLiteral(TAVINDO_ZBARIMG), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    p.waitForFinished(30000);
    QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}

TEST(QrCode, OneLetterAtMediumIsVersionOne) {
    // 290 = (21 + 2 × 4) × 10, so the quiet zone is 40 pixels wide. Pixel 39 is its last light
    // pixel and pixel 40 is the finder pattern's top-left module.
    const QImage image = make_qr_image(QStringLiteral("a"));
    EXPECT_EQ(image.size(), QSize(290, 290));
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    // Quiet zone light, the finder pattern's corner dark, modules sharp (no grey pixels).
    EXPECT_EQ(QColor(image.pixel(39, 39)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(40, 40)), QColor(Qt::black));
    // Sampling every 7th row and 3rd column is enough to catch any blending at module edges.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 3) {
            const QColor c = image.pixel(x, y);
            ASSERT_TRUE(c == QColor(Qt::white) || c == QColor(Qt::black));
        }
}

TEST(QrCode, BorderZeroHasNoQuietZoneAndColoursAreUsed) {
    QrOptions options;
    options.border = 0;
    options.module_size = 4;
    options.foreground = QColor(10, 40, 120);
    options.background = QColor(250, 240, 200);
    const QImage image = make_qr_image(QStringLiteral("a"), options);
    // With no border and 4-pixel modules, the image is 21 × 4 = 84 wide. Pixel (0, 0) is the
    // finder's dark outer ring and (4, 4) the light ring one module in.
    EXPECT_EQ(image.size(), QSize(84, 84));
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(10, 40, 120));
    EXPECT_EQ(QColor(image.pixel(4, 4)), QColor(250, 240, 200));
}

TEST(QrCode, HigherCorrectionNeedsALargerSymbol) {
    const QByteArray text(100, 'x');
    // The same 100 bytes need a larger symbol at H than at L.
    EXPECT_GT(qr_modules(text, QrLevel::H), qr_modules(text, QrLevel::L));
}

TEST(QrCode, TooLongTextIsRefusedWithAPersianMessage) {
    try {
        make_qr_image(QString(3000, QLatin1Char('x')), QrOptions{QrLevel::H});
        FAIL();
    } catch (const UserError& e) {
        // The message is read back through what() as UTF-8.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("طولانی")));
    }
}

bool have_zbarimg() {
    const QString path = QStringLiteral(TAVINDO_ZBARIMG);
    // An empty compiled-in path means no zbarimg was configured.
    return !path.isEmpty() && QFileInfo(path).isExecutable();
}

// The longest text of `unit` repeated that a symbol at `level` holds.
QString longest(const QString& unit, QrLevel level) {
    // Binary search keeps low as a count that fits and high as one that does not, until they are
    // one apart. qr_modules throwing UserError marks a count that does not fit. For "x" at M it
    // ends with low = 2331, matching the capacity checked later.
    int low = 1, high = 4000; // low fits, high does not
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        try {
            qr_modules(unit.repeated(mid).toUtf8(), level);
            low = mid;
        } catch (const UserError&) {
            high = mid;
        }
    }
    return unit.repeated(low);
}

// Every payload reads back exactly in an independent reader. Short Persian texts are the ones a reader
// misreads without the UTF-8 designator ("آب" came back as two CJK characters), and so is a Persian digit
// inside a link.
TEST(QrCode, CodesReadBackExactly) {
    if (!have_zbarimg())
        GTEST_SKIP() << "zbarimg is not installed";
    QTemporaryDir dir;
    // The payloads cover ASCII, short Persian words, a zero-width non-joiner, links with Persian
    // digits or percent escapes, and the longest texts that still fit.
    const QList<QPair<QString, QrLevel>> payloads = {
        {QStringLiteral("Hello, office 42!"), QrLevel::M},
        {QStringLiteral("a"), QrLevel::M},
        {QStringLiteral("آب"), QrLevel::M},
        {QStringLiteral("ب"), QrLevel::L},
        {QStringLiteral("سلام"), QrLevel::H},
        {QStringLiteral("نامه‌ی شماره ۱۲ — تهران"), QrLevel::Q},
        {QStringLiteral("https://example.ir/۱۴۰۳/نامه?id=۷"), QrLevel::M},
        {QStringLiteral("https://example.ir/path?q=1&x=%D8%A7"), QrLevel::M},
        {longest(QStringLiteral("x"), QrLevel::M), QrLevel::M},
        {longest(QStringLiteral("کتاب "), QrLevel::L), QrLevel::L},
    };
    int n = 0;
    for (const auto& [text, level] : payloads) {
        QrOptions options;
        options.level = level;
        options.module_size = 4;
        // Each code gets its own file, c0.png, c1.png and so on, so a failure can be inspected.
        const QString path = dir.filePath(QStringLiteral("c%1.png").arg(n++));
        save_image(Image::from_qimage(make_qr_image(text, options)), path, QStringLiteral("PNG"), 95);
        // Only the first 40 characters are printed, with the length, since the longest payloads
        // run to thousands.
        EXPECT_EQ(decode(path), text) << text.left(40).toStdString() << " (" << text.size() << " characters)";
    }
}

TEST(QrCode, AsciiKeepsItsSizesAndAnythingElseFitsTheLevel) {
    // ASCII: libqrencode's 8-bit segment as before (one letter at M is version 1, 2331 letters fill
    // version 40). A Persian word still fits version 1; the level asked for is kept, never raised.
    EXPECT_EQ(qr_modules("a", QrLevel::M), 21);
    // 177 modules is version 40 (17 + 4 × 40), and 21 is version 1 (17 + 4).
    EXPECT_EQ(qr_modules(QByteArray(2331, 'x'), QrLevel::M), 177);
    EXPECT_THROW(qr_modules(QByteArray(2332, 'x'), QrLevel::M), UserError);
    EXPECT_EQ(qr_modules(QStringLiteral("آب").toUtf8(), QrLevel::M), 21);
    EXPECT_GT(qr_modules(QStringLiteral("سلام دنیا سلام").toUtf8(), QrLevel::H),
              qr_modules(QStringLiteral("سلام دنیا سلام").toUtf8(), QrLevel::L));
}

// PNG is lossless: a code is a two-colour picture and costs about what ImageMagick writes for the same
// pixels (it once came out stored, 609 KB for 450 × 450).
TEST(QrCode, PngFileIsSmallAndExact) {
    // convert is looked up on PATH.
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty())
        GTEST_SKIP() << "ImageMagick is not installed";
    QTemporaryDir dir;
    QrOptions options;
    options.foreground = QColor(0x1A, 0x23, 0x7E);
    options.background = QColor(0xFF, 0xF8, 0xE1);
    const QImage code = make_qr_image(QStringLiteral("https://example.ir/نامه/۱۲"), options);
    const QString ours = dir.filePath(QStringLiteral("ours.png"));
    save_image(Image::from_qimage(code), ours, QStringLiteral("PNG"), 95);
    const QString ppm = dir.filePath(QStringLiteral("code.ppm"));
    // Qt writes a PPM of the same image for ImageMagick to encode, so both PNGs come from
    // identical pixels.
    ASSERT_TRUE(code.save(ppm, "PPM"));
    const QString theirs = dir.filePath(QStringLiteral("theirs.png"));
    ASSERT_EQ(QProcess::execute(convert, {ppm, theirs}), 0);
    // Ours may be at most one and a half times ImageMagick's file.
    EXPECT_LE(QFileInfo(ours).size(), QFileInfo(theirs).size() * 3 / 2)
        << QFileInfo(ours).size() << " against " << QFileInfo(theirs).size();
    // ImageMagick reads back the very pixels.
    QProcess p;
    // rgb:- makes ImageMagick print the decoded pixels as raw RGB bytes on standard output.
    p.start(convert, {ours, QStringLiteral("rgb:-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QByteArray rgb = p.readAllStandardOutput();
    const QImage expected = code.convertToFormat(QImage::Format_RGB888);
    QByteArray want;
    // Each scan line is copied width × 3 bytes, leaving out any padding at the end of the line, to
    // match the raw output.
    for (int y = 0; y < expected.height(); ++y)
        want.append(reinterpret_cast<const char*>(expected.constScanLine(y)), expected.width() * 3);
    EXPECT_TRUE(rgb == want);
}

class QrPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_feedback();
        page = app.host(new QrGeneratorToolPage(app));
    }
    // Toasts are dismissed so none outlive the page between tests.
    void TearDown() override { Toast::dismiss_all(); }
    test::FakeApp app;
    QrGeneratorToolPage* page = nullptr;
};

TEST_F(QrPageTest, EmptyTextAndNoCodeWarn) {
    // Text that is only spaces and a newline counts as empty.
    page->qr_text->setPlainText(QStringLiteral("   \n"));
    page->run_generate_qr();
    EXPECT_EQ(test::last_toast(),
              (std::pair<QString, QString>(QStringLiteral("متن یا لینک را وارد کنید"), QStringLiteral("warn"))));
    page->copy_qr_image();
    EXPECT_EQ(test::last_toast().first, QStringLiteral("ابتدا یک کد کیوآر تولید کنید"));
    // The failed copy left the clipboard unwritten.
    EXPECT_EQ(test::clipboard_text(), test::UNTOUCHED);
    page->save_qr_code();
    EXPECT_EQ(test::last_toast().first, QStringLiteral("ابتدا یک کد کیوآر تولید کنید"));
}

TEST_F(QrPageTest, GeneratesShowsTheSizeAndCopiesAPicture) {
    // Surrounding spaces are trimmed, so the info counts one character.
    page->qr_text->setPlainText(QStringLiteral("  a  "));
    page->run_generate_qr();
    EXPECT_EQ(page->qr_image.size(), QSize(290, 290));
    EXPECT_EQ(page->qr_info->text(), QStringLiteral("ابعاد: ۲۹۰ × ۲۹۰ پیکسل — ۱ نویسه"));
    EXPECT_FALSE(page->qr_preview->pixmap(Qt::ReturnByValue).isNull());
    page->copy_qr_image();
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(290, 290));
    EXPECT_EQ(test::last_toast().first, QStringLiteral("تصویر کد در کلیپ‌بورد کپی شد"));
}

TEST_F(QrPageTest, TooLongTextWarnsAndKeepsThePreviousCode) {
    page->qr_text->setPlainText(QStringLiteral("a"));
    page->run_generate_qr();
    // The level is changed and text too long for it is given. Exactly one warning appears and the
    // earlier 290-pixel code stays.
    page->qr_level_combo->setCurrentIndex(3);
    page->qr_text->setPlainText(QString(3000, QLatin1Char('x')));
    page->run_generate_qr();
    const auto warnings = test::shown_of(QStringLiteral("warn"));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].text.startsWith(QStringLiteral("ساخت کد کیوآر ناموفق بود:\n")));
    EXPECT_EQ(page->qr_image.size(), QSize(290, 290));
}

TEST_F(QrPageTest, SavingAddsPngOrWritesJpegByName) {
    page->qr_text->setPlainText(QStringLiteral("a"));
    page->run_generate_qr();
    struct Case {
        const char* chosen;
        const char* written;
        const char* magic;
    } cases[] = {{"code", "code.png", "\x89PNG"}, {"photo.JPEG", "photo.JPEG", "\xff\xd8\xff"}};
    for (const Case& c : cases) {
        tavindo::dialog_seams::set_next_save_path(app.path(QString::fromUtf8(c.chosen)));
        page->save_qr_code();
        // The dialog itself adds ".png" to a bare name, so it is the dialog that asks before replacing
        // code.png (a suffix added after it would replace the file unasked).
        EXPECT_EQ(tavindo::dialog_seams::last_save_suffix(), QStringLiteral("png"));
        QFile f(app.path(QString::fromUtf8(c.written)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.written;
        EXPECT_TRUE(f.read(3) == QByteArray(c.magic).left(3)) << c.written;
    }
}

} // namespace
