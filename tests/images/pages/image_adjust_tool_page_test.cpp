/*
 * Tests the picture-adjust page and its tuning dialog. The page fixture gives each test a fresh
 * page whose output folder is set to "out" in SetUp. Batch runs go through the page's runner, and
 * the tests wait on its busy flag before checking files and the status text. The page's run_dialog
 * hook replaces the modal run, so a test can move sliders and accept without a real event loop. A
 * standalone test builds ImageAdjustDialog directly and checks how its preset list, sliders and
 * reset feed result_preset.
 */
#include "images/image_ops.h"
#include "images/pages/image_adjust_dialog.h"
#include "images/pages/image_adjust_tool_page.h"
#include "kit/jobs/jobs.h"
#include "kit/widgets/controls.h"
#include "tests/images/image_test_util.h"
#include "tests/persian/pages/page_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

class ImageAdjustPageTest : public test::PageTest<ImageAdjustToolPage> {
protected:
    // The base SetUp must run first because it creates window and page; only then can the output
    // row be pointed at the test folder.
    void SetUp() override {
        test::PageTest<ImageAdjustToolPage>::SetUp();
        out = window->path(QStringLiteral("out"));
        page->output_row->set_value(out);
    }
    // Saves a 30 × 20 solid picture in the given format, so inputs of different kinds can be fed
    // to one batch.
    QString picture(const QString& name, const QString& fmt) {
        const QString path = window->path(name);
        save_image(test::solid(30, 20, {120, 100, 80, 255}), path, fmt, 90);
        return path;
    }
    // Returns false if the runner is still busy when wait_until gives up, which the callers turn
    // into a failed assertion.
    bool finished() {
        return test::wait_until([&] { return !page->runner->busy(); });
    }
    QString out;
};

TEST_F(ImageAdjustPageTest, StartsOnTheSecondPresetWithItsSummary) {
    // The page opens on the preset at index 1, not the first entry, and the summary spells out
    // that preset's values.
    EXPECT_EQ(page->preset_combo->currentIndex(), 1);
    EXPECT_EQ(page->summary_label->text(),
              QStringLiteral("تنظیم فعلی «روشن و شفاف»: روشنایی ۱.۱۲، کنتراست ۱.۱، اشباع ۱.۰۶، شارپنس ۱.۱۵"));
    // The preset at index 7 also has a vignette and sepia, so its summary ends with those two
    // parts.
    page->preset_combo->setCurrentIndex(7);
    EXPECT_TRUE(page->summary_label->text().endsWith(QStringLiteral("، وینیت ۰.۲۸، سپیا")))
        << page->summary_label->text().toStdString();
}

TEST_F(ImageAdjustPageTest, SameFormatKeepsEachPicturesFormatWithTheSuffix) {
    page->files_row->set_paths({picture(QStringLiteral("a.jpeg"), QStringLiteral("JPG")),
                                picture(QStringLiteral("b.webp"), QStringLiteral("WEBP"))});
    page->run_button->click();
    ASSERT_TRUE(finished());
    // The .jpeg input comes out with a .jpg extension and the .webp input stays .webp, each with
    // the suffix added to the base name.
    EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("a-ویرایش‌شده.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("b-ویرایش‌شده.webp"))));
    EXPECT_TRUE(page->status_label->text().startsWith(QStringLiteral("۲ عکس با پریست «روشن و شفاف» ویرایش")));
}

TEST_F(ImageAdjustPageTest, TuningInTheDialogShowsTheManualPreset) {
    page->open_adjust_dialog();
    // With no pictures chosen the dialog is not opened and only a toast is shown.
    EXPECT_EQ(test::last_toast().first, QStringLiteral("ابتدا حداقل یک عکس انتخاب کنید"));
    page->files_row->set_paths({picture(QStringLiteral("a.png"), QStringLiteral("PNG"))});
    // The hook sets contrast to 150 and accepts; the page then reads 150 as a contrast of 1.5, so
    // sliders hold a hundred times the preset value.
    page->run_dialog = [](ImageAdjustDialog* dialog) {
        dialog->sliders[QStringLiteral("contrast")]->setValue(150);
        return int(QDialog::Accepted);
    };
    page->open_adjust_dialog();
    EXPECT_EQ(page->_adjust_preset.name, QStringLiteral("تنظیم دستی"));
    EXPECT_DOUBLE_EQ(page->_adjust_preset.contrast, 1.5);
    // A hand-tuned result gets the manual name and moves the combo to index 0.
    EXPECT_EQ(page->preset_combo->currentIndex(), 0);
    EXPECT_TRUE(page->summary_label->text().startsWith(QStringLiteral("تنظیم فعلی «تنظیم دستی»")));
}

TEST_F(ImageAdjustPageTest, AnUnreadablePictureCannotOpenTheDialog) {
    const QString bad = window->path(QStringLiteral("bad.jpg"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A one-byte file has a .jpg name but cannot be decoded, so the page must refuse to open the
    // dialog.
    f.write("x");
    f.close();
    page->files_row->set_paths({bad});
    page->open_adjust_dialog();
    const auto warnings = test::shown_of(QStringLiteral("warn"));
    // Exactly one warning dialog is expected, and its text starts with the unreadable-picture
    // message followed by a newline.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].text.startsWith(QStringLiteral("این عکس قابل خواندن نیست:\n")));
}

TEST(ImageAdjustDialogTest, ListRowsSetTheSlidersAndResetBringsThemBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.png"));
    save_image(test::solid(30, 20, {120, 100, 80, 255}), path, QStringLiteral("PNG"), 90);
    ImageAdjustDialog dialog(path);
    dialog.preset_list->setCurrentRow(2);
    // Choosing row 2 loads that preset into the sliders; 138 matches a contrast of 1.38 under the
    // hundredfold scale.
    EXPECT_EQ(dialog.sliders[QStringLiteral("contrast")]->value(), 138);
    EXPECT_EQ(dialog.result_preset().name, ADJUST_PRESETS().at(2).name);
    dialog.sliders[QStringLiteral("brightness")]->setValue(120);
    // Moving one slider turns the result into a manual preset, while the other values, here gamma,
    // stay those of the row that was chosen.
    EXPECT_EQ(dialog.result_preset().name, QStringLiteral("تنظیم دستی"));
    EXPECT_DOUBLE_EQ(dialog.result_preset().gamma, ADJUST_PRESETS().at(2).gamma);
    dialog.reset();
    // Reset is called twice to show a repeat leaves the same state: brightness back at 100 and the
    // result equal to the first preset.
    dialog.reset();
    EXPECT_EQ(dialog.sliders[QStringLiteral("brightness")]->value(), 100);
    EXPECT_EQ(dialog.result_preset(), ADJUST_PRESETS().first());
}

} // namespace
