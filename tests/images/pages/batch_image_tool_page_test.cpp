/*
 * Tests that drive the batch image page only through its widgets: the fixture points the output
 * row at an "out" folder, each test writes noisy or solid pictures, fills the file list and
 * options, clicks run, then waits for the runner to go idle. Results are read back from disk with
 * open_image and from the status label's Persian text. The tests cover series numbering in list
 * order, how a failure does or does not use up a number, default names and formats, resizing and
 * the preset list's sort order.
 */
#include "images/image_ops.h"
#include "images/pages/batch_image_tool_page.h"
#include "kit/jobs/jobs.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/preset_row.h"
#include "tests/images/image_test_util.h"
#include "tests/persian/pages/page_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

// The page and window come from PageTest; every test here writes its outputs into the same "out"
// folder under the window's path.
class BatchImagePageTest : public test::PageTest<BatchImageToolPage> {
protected:
    void SetUp() override {
        test::PageTest<BatchImageToolPage>::SetUp();
        // Set before any test body runs, so every run writes into a known folder that the
        // assertions can list.
        out = window->path(QStringLiteral("out"));
        page->output_row->set_value(out);
    }
    // Noise is hard to compress, so the saved file has a realistic size; quality 90 applies to
    // lossy formats, and the returned path goes straight into files_row.
    QString picture(const QString& name, const QString& fmt, int w = 40, int h = 30) {
        const QString path = window->path(name);
        save_image(test::noise(w, h), path, fmt, 90);
        return path;
    }
    // False means the runner was still busy when wait_until gave up, so tests ASSERT on it before
    // touching output files that may not exist yet.
    bool finished() {
        return test::wait_until([&] { return !page->runner->busy(); });
    }
    QString out;
};

// Three files are given in z, a, m order with start 7 and three digits, so the outputs must be
// numbered 007 to 009.
TEST_F(BatchImagePageTest, BaseNameNumbersTheOutputsInListOrder) {
    page->files_row->set_paths({picture(QStringLiteral("z.png"), QStringLiteral("PNG")),
                                picture(QStringLiteral("a.png"), QStringLiteral("PNG")),
                                picture(QStringLiteral("m.png"), QStringLiteral("PNG"))});
    // The spaces around the name do not reach the file names expected below.
    page->batch_name_pattern->setText(QStringLiteral(" سفر "));
    page->batch_start_number->setValue(7);
    page->batch_digits->setValue(3);
    page->batch_format_combo->setCurrentText(QStringLiteral("JPG"));
    page->run_button->click();
    ASSERT_TRUE(finished());
    for (const char* name : {"سفر-007.jpg", "سفر-008.jpg", "سفر-009.jpg"})
        EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(QString::fromUtf8(name)))) << name;
    // The folder isolated left to right inside the Persian sentence.
    EXPECT_EQ(page->status_label->text(),
              QStringLiteral("۳ عکس پردازش و در «%1» ذخیره شد").arg(QChar(0x2066) + out + QChar(0x2069)));
}

// With no resize, format or name chosen, a.webp comes back as WebP at its own width of 40, while
// b.jpeg is written with the .jpg extension.
TEST_F(BatchImagePageTest, NothingChosenReencodesUnderTheOwnNameAndFormat) {
    page->batch_resize_combo->setCurrentIndex(0); // no change
    page->files_row->set_paths({picture(QStringLiteral("a.webp"), QStringLiteral("WEBP")),
                                picture(QStringLiteral("b.jpeg"), QStringLiteral("JPG"))});
    page->run_button->click();
    ASSERT_TRUE(finished());
    const Image a = open_image(QDir(out).filePath(QStringLiteral("a.webp")));
    EXPECT_EQ(a.width(), 40);
    EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("b.jpg"))));
}

// A 400×200 picture fitted into a 100×100 box keeps its 2:1 ratio and becomes 100×50; the 1 KB
// target and the watermark text must not stop the PNG from being written.
TEST_F(BatchImagePageTest, ResizesAndIgnoresTheTargetSizeForPng) {
    page->files_row->set_paths({picture(QStringLiteral("big.jpg"), QStringLiteral("JPG"), 400, 200)});
    page->batch_width_spin->setValue(100);
    page->batch_height_spin->setValue(100);
    page->batch_format_combo->setCurrentText(QStringLiteral("PNG"));
    page->batch_target_kb->setValue(1);
    page->batch_wm_text->setText(QStringLiteral("تاویندو"));
    page->run_button->click();
    ASSERT_TRUE(finished());
    const Image written = open_image(QDir(out).filePath(QStringLiteral("big.png")));
    EXPECT_EQ(written.width(), 100);
    EXPECT_EQ(written.height(), 50);
}

// A one-byte file cannot be opened, so the good picture still gets n-01 (two digits by default)
// and the status reports one failed item.
TEST_F(BatchImagePageTest, ABrokenPictureDoesNotUseUpANumber) {
    const QString bad = window->path(QStringLiteral("bad.png"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    page->files_row->set_paths({bad, picture(QStringLiteral("ok.png"), QStringLiteral("PNG"))});
    page->batch_name_pattern->setText(QStringLiteral("n"));
    page->run_button->click();
    ASSERT_TRUE(finished());
    EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("n-01.png"))));
    EXPECT_TRUE(page->status_label->text().endsWith(QStringLiteral(" — ۱ مورد خطا داشت")));
}

// Pictures run side by side, yet the series follows the list: a large first picture (slowest) still gets the
// first number, and a broken one in the middle uses up none.
TEST_F(BatchImagePageTest, SeriesNumbersFollowTheListWhenPicturesRunSideBySide) {
    const QString bad = window->path(QStringLiteral("bad.jpg"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    page->batch_resize_combo->setCurrentIndex(0); // no change: the widths tell the pictures apart
    // The first picture is far larger and the others differ only in width (41, 42, 43), so each
    // output file shows which source it came from.
    page->files_row->set_paths({picture(QStringLiteral("big.jpg"), QStringLiteral("JPG"), 2400, 1800),
                                picture(QStringLiteral("a.png"), QStringLiteral("PNG"), 41), bad,
                                picture(QStringLiteral("b.png"), QStringLiteral("PNG"), 42),
                                picture(QStringLiteral("c.png"), QStringLiteral("PNG"), 43)});
    page->batch_name_pattern->setText(QStringLiteral("n"));
    page->batch_format_combo->setCurrentText(QStringLiteral("PNG"));
    page->run_button->click();
    ASSERT_TRUE(finished());
    // The broken file sits third in the list but takes no number, so the four good pictures fill
    // 01 to 04 in list order.
    const QList<QPair<QString, int>> expected = {
        {"n-01.png", 2400}, {"n-02.png", 41}, {"n-03.png", 42}, {"n-04.png", 43}};
    for (const auto& [name, width] : expected) {
        const QString path = QDir(out).filePath(name);
        ASSERT_TRUE(QFileInfo::exists(path)) << name.toStdString();
        EXPECT_EQ(open_image(path).width(), width) << name.toStdString();
    }
    // No fifth number proves the broken picture was not given one at the end either.
    EXPECT_FALSE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("n-05.png"))));
}

// Unlike a file that fails to open, a picture that fails in the encoder keeps its slot: n-01 is
// missing and the next picture becomes n-02.
TEST_F(BatchImagePageTest, APictureThatFailsWhileWrittenUsesUpItsNumber) {
    // 16400 pixels wide opens and resizes fine but is wider than WebP can store: it fails in the encoder.
    page->batch_resize_combo->setCurrentIndex(0);
    page->files_row->set_paths({picture(QStringLiteral("wide.png"), QStringLiteral("PNG"), 16400, 1),
                                picture(QStringLiteral("ok.png"), QStringLiteral("PNG"))});
    page->batch_name_pattern->setText(QStringLiteral("n"));
    page->batch_format_combo->setCurrentText(QStringLiteral("WEBP"));
    page->run_button->click();
    ASSERT_TRUE(finished());
    EXPECT_FALSE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("n-01.webp"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("n-02.webp"))));
    EXPECT_TRUE(page->status_label->text().endsWith(QStringLiteral(" — ۱ مورد خطا داشت")));
}

// A copy of a PNG named ".profile" has no extension; the page writes it as "profile.jpg".
TEST_F(BatchImagePageTest, ANameThatStartsWithADotKeepsItsName) {
    const QString path = window->path(QStringLiteral(".profile"));
    QFile::copy(picture(QStringLiteral("p.png"), QStringLiteral("PNG")), path);
    page->batch_resize_combo->setCurrentIndex(0);
    page->files_row->set_paths({path});
    page->batch_format_combo->setCurrentText(QStringLiteral("JPG"));
    page->run_button->click();
    ASSERT_TRUE(finished());
    // Listing hidden files too means a ".profile.jpg" would also show up here and fail the
    // comparison.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("profile.jpg")});
}

// A fully transparent red 20×20 picture with four bands; with colour preset 1 applied, the alpha
// channel and its zero value must survive.
TEST_F(BatchImagePageTest, AColourPresetKeepsTransparency) {
    const QString path = window->path(QStringLiteral("logo.png"));
    save_image(test::solid(20, 20, {200, 40, 40, 0}, 4), path, QStringLiteral("PNG"));
    page->batch_resize_combo->setCurrentIndex(0);
    page->batch_adjust_combo->setCurrentIndex(1);
    page->files_row->set_paths({path});
    page->run_button->click();
    ASSERT_TRUE(finished());
    const Image written = open_image(QDir(out).filePath(QStringLiteral("logo.png")));
    ASSERT_TRUE(written.has_alpha());
    EXPECT_EQ(test::pixel_at(written, 5, 5)[3], 0);
}

// The source has 40×30 = 1200 pixels and the target 30×80 = 2400, so the output is compared byte
// for byte with resize_image in mode 5 on the same source.
TEST_F(BatchImagePageTest, TheResizeFilterFollowsThePixelCount) {
    // Narrower but taller, with more pixels in all: bicubic, exactly as the shared resize rule does it.
    const QString path = picture(QStringLiteral("n.png"), QStringLiteral("PNG"), 40, 30);
    page->batch_resize_combo->setCurrentIndex(5); // exact size
    page->batch_width_spin->setValue(30);
    page->batch_height_spin->setValue(80);
    page->batch_format_combo->setCurrentText(QStringLiteral("PNG"));
    page->files_row->set_paths({path});
    page->run_button->click();
    ASSERT_TRUE(finished());
    const Image written = open_image(QDir(out).filePath(QStringLiteral("n.png")));
    const Image expected = resize_image(open_image(path), RESIZE_MODES[5], 30, 80);
    ASSERT_EQ(written.width(), 30);
    EXPECT_TRUE(written.pixels() == expected.pixels());
}

TEST_F(BatchImagePageTest, PresetNamesInPersianOrder) {
    // Alphabetical as a Persian reader expects: پ before ت (code points put ت first), آ and ا first.
    for (const char* name : {"تابستان", "پاییز", "ابر", "آبی"}) {
        // The seam supplies the name the save button would otherwise ask the user for, so each
        // click saves one preset without a dialog.
        dialog_seams::set_next_text_input(QString::fromUtf8(name));
        page->preset_row->save_btn->click();
    }
    QStringList names;
    for (int i = 0; i < page->preset_row->combo->count(); ++i)
        names << page->preset_row->combo->itemText(i);
    EXPECT_EQ(names, (QStringList{QStringLiteral("آبی"), QStringLiteral("ابر"), QStringLiteral("پاییز"),
                                  QStringLiteral("تابستان")}));
}

} // namespace
