/*
 * Tests the batch format-conversion page through the page fixture, with the output folder set to
 * "out" in SetUp. Each test fills the file list, clicks run and waits for the runner to go idle
 * before reading results. Together they cover the new extension, the status text with its
 * direction isolates, uprighting of a rotated photo, a broken file among good ones, and output
 * names given in list order when inputs share a name.
 */
#include "images/image_ops.h"
#include "images/pages/image_format_tool_page.h"
#include "kit/jobs/jobs.h"
#include "kit/widgets/controls.h"
#include "tests/images/image_test_util.h"
#include "tests/persian/pages/page_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

class ImageFormatPageTest : public test::PageTest<ImageFormatToolPage> {
protected:
    // The base SetUp creates the page, so the output row can only be set after it.
    void SetUp() override {
        test::PageTest<ImageFormatToolPage>::SetUp();
        out = window->path(QStringLiteral("out"));
        page->output_row->set_value(out);
    }
    // Waits for the runner to go idle and returns false if it never does within wait_until's
    // limit.
    bool finished() {
        return test::wait_until([&] { return !page->runner->busy(); });
    }
    QString out;
};

TEST_F(ImageFormatPageTest, TiffToPngWritesTheNewExtension) {
    const QString tif = window->path(QStringLiteral("scan.tif"));
    save_image(test::solid(20, 10, {1, 2, 3, 255}), tif, QStringLiteral("TIFF"), 90);
    page->files_row->set_paths({tif});
    // The combo is set by its visible text, so the test relies on an entry named PNG.
    page->format_combo->setCurrentText(QStringLiteral("PNG"));
    page->run_button->click();
    ASSERT_TRUE(finished());
    EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("scan.png"))));
    // The format name and the folder isolated left to right inside the Persian sentence.
    EXPECT_EQ(page->status_label->text(), QStringLiteral("۱ عکس به %1 تبدیل و در «%2» ذخیره شد")
                                              .arg(QChar(0x2066) + QStringLiteral("PNG") + QChar(0x2069),
                                                   QChar(0x2066) + out + QChar(0x2069)));
}

TEST_F(ImageFormatPageTest, RotatedPhoneShotIsWrittenUpright) {
    // No format is chosen here, so the default gives a .jpg with the input's own name.
    page->files_row->set_paths({QStringLiteral(TAVINDO_TEST_DATA "/images/orient-6.jpg")});
    page->run_button->click();
    ASSERT_TRUE(finished());
    const Image written = open_image(QDir(out).filePath(QStringLiteral("orient-6.jpg")));
    // The source is stored rotated; the written picture must be the 48 × 32 upright form with red
    // at its top left.
    EXPECT_EQ(written.width(), 48);
    EXPECT_EQ(written.height(), 32);
    EXPECT_TRUE(test::near(test::pixel_at(written, 4, 4), {255, 0, 0, 255}, 40));
}

TEST_F(ImageFormatPageTest, ABrokenFileIsCountedAndTheOthersGoOn) {
    const QString good = window->path(QStringLiteral("good.png"));
    save_image(test::solid(8, 8, {1, 2, 3, 255}), good, QStringLiteral("PNG"), 90);
    const QString bad = window->path(QStringLiteral("bad.jpg"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("broken");
    f.close();
    // The broken file is listed first, so the good one is only written if the batch goes on after
    // a failure.
    page->files_row->set_paths({bad, good});
    page->run_button->click();
    ASSERT_TRUE(finished());
    // With the default format good.png becomes good.jpg, and the status ends by counting one
    // failed item.
    EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("good.jpg"))));
    EXPECT_TRUE(page->status_label->text().endsWith(QStringLiteral(" — ۱ مورد خطا داشت")))
        << page->status_label->text().toStdString();
}

// Two pictures of the same name from different folders, the first much slower: the first given still gets
// the plain name, whichever finishes first.
TEST_F(ImageFormatPageTest, SameNamesAreGivenOutInListOrder) {
    ASSERT_TRUE(QDir().mkpath(window->path(QStringLiteral("one"))));
    ASSERT_TRUE(QDir().mkpath(window->path(QStringLiteral("two"))));
    const QString slow = window->path(QStringLiteral("one/photo.png"));
    // A large noise picture takes much longer to encode than the tiny one, so the two finish in
    // the opposite order to the list.
    save_image(test::noise(1800, 1400), slow, QStringLiteral("PNG"), 90);
    const QString quick = window->path(QStringLiteral("two/photo.png"));
    save_image(test::solid(9, 7, {1, 2, 3, 255}), quick, QStringLiteral("PNG"), 90);
    page->files_row->set_paths({slow, quick});
    page->format_combo->setCurrentText(QStringLiteral("JPG"));
    page->run_button->click();
    ASSERT_TRUE(finished());
    // The 1800-wide picture, first in the list, must hold the plain name and the 9-wide one the "
    // (1)" name, whatever order they finish in.
    EXPECT_EQ(open_image(QDir(out).filePath(QStringLiteral("photo.jpg"))).width(), 1800);
    EXPECT_EQ(open_image(QDir(out).filePath(QStringLiteral("photo (1).jpg"))).width(), 9);
}

} // namespace
