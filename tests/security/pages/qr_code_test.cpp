#include "common/user_error.h"
#include "images/image_ops.h"
#include "kit/widgets/dialogs.h"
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
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

// The text zbarimg reads from a picture file (empty when it reads nothing).
QString decode(const QString& path) {
    QProcess p;
    p.start(QStringLiteral(TAVINDO_ZBARIMG), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    p.waitForFinished(30000);
    QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}

TEST(QrCode, OneLetterAtMediumIsVersionOne) {
    const QImage image = make_qr_image(QStringLiteral("a"));
    EXPECT_EQ(image.size(), QSize(290, 290));
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    // Quiet zone light, the finder pattern's corner dark, modules sharp (no grey pixels).
    EXPECT_EQ(QColor(image.pixel(39, 39)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(40, 40)), QColor(Qt::black));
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
    EXPECT_EQ(image.size(), QSize(84, 84));
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(10, 40, 120));
    EXPECT_EQ(QColor(image.pixel(4, 4)), QColor(250, 240, 200));
}

TEST(QrCode, HigherCorrectionNeedsALargerSymbol) {
    const QByteArray text(100, 'x');
    EXPECT_GT(qr_modules(text, QrLevel::H), qr_modules(text, QrLevel::L));
}

TEST(QrCode, TooLongTextIsRefusedWithAPersianMessage) {
    try {
        make_qr_image(QString(3000, QLatin1Char('x')), QrOptions{QrLevel::H});
        FAIL();
    } catch (const UserError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("طولانی")));
    }
}

TEST(QrCode, CodesReadBackExactly) {
    if (QString(QStringLiteral(TAVINDO_ZBARIMG)).isEmpty())
        GTEST_SKIP() << "zbarimg is not installed";
    QTemporaryDir dir;
    const QStringList texts = {QStringLiteral("Hello, office 42!"),
                               QStringLiteral("سلام، نامه‌ی شماره ۱۲"),
                               QStringLiteral("https://example.ir/path?q=1&x=%D8%A7")};
    int n = 0;
    for (const QString& text : texts) {
        const QString path = dir.filePath(QStringLiteral("c%1.png").arg(n++));
        save_image(Image::from_qimage(make_qr_image(text)), path, QStringLiteral("PNG"), 95);
        EXPECT_EQ(decode(path), text);
    }
}

class QrPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_feedback();
        page = app.host(new QrGeneratorToolPage(app));
    }
    void TearDown() override { Toast::dismiss_all(); }
    test::FakeApp app;
    QrGeneratorToolPage* page = nullptr;
};

TEST_F(QrPageTest, EmptyTextAndNoCodeWarn) {
    page->qr_text->setPlainText(QStringLiteral("   \n"));
    page->run_generate_qr();
    EXPECT_EQ(test::last_toast(),
              (std::pair<QString, QString>(QStringLiteral("متن یا لینک را وارد کنید"), QStringLiteral("warn"))));
    page->copy_qr_image();
    EXPECT_EQ(test::last_toast().first, QStringLiteral("ابتدا یک کد کیوآر تولید کنید"));
    EXPECT_EQ(test::clipboard_text(), test::UNTOUCHED);
    page->save_qr_code();
    EXPECT_EQ(test::last_toast().first, QStringLiteral("ابتدا یک کد کیوآر تولید کنید"));
}

TEST_F(QrPageTest, GeneratesShowsTheSizeAndCopiesAPicture) {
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
        QFile f(app.path(QString::fromUtf8(c.written)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.written;
        EXPECT_TRUE(f.read(3) == QByteArray(c.magic).left(3)) << c.written;
    }
}

} // namespace
