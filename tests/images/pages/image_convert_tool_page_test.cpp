/*
 * Tests the picture-convert page: mode and ratio controls, importing mixed files, the per-picture
 * crop and preview dialogs, duplicate names, deletion and a bad output folder.
 * handle_imported_images filters the given paths, may show one dialog per picture through the
 * run_dialog hook, and then starts a job on image_runner that fills converted_paths and
 * image_list. Tests replace run_dialog to accept, reject or fail on any dialog, and then wait for
 * the runner before checking files on disk. Ratio choice matters: the first ratio preset means no
 * ratio, which skips the dialogs even when previewing is on.
 */
#include "images/image_ops.h"
#include "images/pages/image_convert_tool_page.h"
#include "images/pages/image_dialogs.h"
#include "kit/jobs/jobs.h"
#include "kit/widgets/dialogs.h"
#include "tests/images/image_test_util.h"
#include "tests/persian/pages/page_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

class ImageConvertPageTest : public test::PageTest<ImageConvertToolPage> {
protected:
    // The output folder is set after the base SetUp, since the page only exists from then on.
    void SetUp() override {
        test::PageTest<ImageConvertToolPage>::SetUp();
        out = window->path(QStringLiteral("out"));
        page->output_edit->setText(out);
    }
    QString picture(const QString& name, int w = 60, int h = 40) {
        const QString path = window->path(name);
        save_image(test::solid(w, h, {30, 160, 90, 255}), path, QStringLiteral("PNG"), 90);
        return path;
    }
    // Looks a ratio up by its visible label; ASSERT_GE here only leaves this helper, so a missing
    // label fails the test but lets the caller go on.
    void choose_ratio(const QString& label) {
        const int i = page->aspect_combo->findText(label);
        ASSERT_GE(i, 0);
        page->aspect_combo->setCurrentIndex(i);
    }
    bool finished() {
        return test::wait_until([&] { return !page->image_runner->busy(); });
    }
    QString out;
};

TEST_F(ImageConvertPageTest, ControlsFollowTheModeAndTheFirstImport) {
    // Before any picture is imported the blur and zoom controls are disabled.
    EXPECT_FALSE(page->blur_slider->isEnabled());
    EXPECT_FALSE(page->zoom_spin->isEnabled());
    // Blur mode shows the blur and zoom rows and hides the padding row; pad mode in the next step
    // does the reverse.
    page->mode_blur->setChecked(true);
    EXPECT_FALSE(page->blur_row->isHidden());
    EXPECT_FALSE(page->zoom_row->isHidden());
    EXPECT_TRUE(page->pad_row->isHidden());
    page->mode_pad->setChecked(true);
    EXPECT_TRUE(page->blur_row->isHidden());
    EXPECT_FALSE(page->pad_row->isHidden());
    // The last ratio preset is the custom one: it reveals the width spin box, and
    // current_aspect_ratio then reads 3:2 from the custom fields.
    choose_ratio(ASPECT_RATIO_PRESETS().last().label);
    EXPECT_FALSE(page->custom_w_spin->isHidden());
    EXPECT_EQ(page->current_aspect_ratio(), (QPair<int, int>(3, 2)));
    // With no ratio the preview check box is disabled but keeps its checked state.
    choose_ratio(ASPECT_RATIO_PRESETS().first().label);
    EXPECT_FALSE(page->preview_check->isEnabled());
    EXPECT_TRUE(page->preview_check->isChecked());
}

TEST_F(ImageConvertPageTest, MixedDropConvertsThePicturesAndCountsTheRest) {
    choose_ratio(ASPECT_RATIO_PRESETS().first().label); // no ratio: no dialogs even though the box is checked
    page->run_dialog = [](QDialog*) -> int {
        ADD_FAILURE() << "no dialog expected";
        return QDialog::Rejected;
    };
    // a.txt is created empty while c.pdf is never written, so non-pictures are told apart whether
    // or not they exist on disk.
    QFile(window->path(QStringLiteral("a.txt"))).open(QIODevice::WriteOnly);
    page->handle_imported_images({picture(QStringLiteral("a.png")), window->path(QStringLiteral("a.txt")),
                                  picture(QStringLiteral("b.bmp")), window->path(QStringLiteral("c.pdf")),
                                  picture(QStringLiteral("c.webp"))});
    ASSERT_TRUE(finished());
    // Only the three pictures are converted and listed; the other two files are counted in the
    // toast instead.
    EXPECT_EQ(page->converted_paths.size(), 3);
    EXPECT_EQ(page->image_list->count(), 3);
    // Without a ratio a PNG input is still written as a .jpg in the output folder.
    EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("a.jpg"))));
    EXPECT_TRUE(test::last_toast().first.endsWith(QStringLiteral(" — ۲ فایل غیرتصویری نادیده گرفته شد")))
        << test::last_toast().first.toStdString();
    // The first successful import enables the blur controls that were disabled at start.
    EXPECT_TRUE(page->blur_slider->isEnabled());
}

TEST_F(ImageConvertPageTest, OnlyOtherFilesWarnAndStartNothing) {
    page->handle_imported_images({window->path(QStringLiteral("x.heic")), window->path(QStringLiteral("y.doc"))});
    // When nothing in the list is a picture the page warns, starts no job and stays with no
    // pictures selected.
    EXPECT_EQ(test::last_toast(),
              (std::pair<QString, QString>(QStringLiteral("فایل تصویری معتبری انتخاب نشد"), QStringLiteral("warn"))));
    EXPECT_FALSE(page->image_runner->busy());
    EXPECT_FALSE(page->_has_selected_images);
}

TEST_F(ImageConvertPageTest, SkippingEveryPictureStartsNothing) {
    choose_ratio(QStringLiteral("۱:۱ (مربع)"));
    int shown = 0;
    // Rejecting a dialog skips that picture; the dialog is shown once per picture, so two here.
    page->run_dialog = [&](QDialog*) {
        ++shown;
        return int(QDialog::Rejected);
    };
    page->handle_imported_images({picture(QStringLiteral("a.png")), picture(QStringLiteral("b.png"))});
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(page->image_runner->busy());
    // Skipping all pictures is not an error: no job is started and no toast at all appears.
    EXPECT_TRUE(test::last_toast().first.isEmpty());
    EXPECT_TRUE(page->converted_paths.isEmpty());
}

TEST_F(ImageConvertPageTest, TheCropChosenOnAnUprightedPhoneShotIsWhatIsWritten) {
    choose_ratio(QStringLiteral("۱:۱ (مربع)"));
    QList<int> box;
    page->run_dialog = [&](QDialog* dialog) {
        auto* crop = qobject_cast<CropDialog*>(dialog);
        EXPECT_NE(crop, nullptr);
        if (!crop)
            return int(QDialog::Rejected);
        // Dragging far to the left is clamped at the left edge of the upright picture.
        crop->canvas->drag_by(QPointF(0, 0), QPointF(-1000, 0)); // to the left edge of the upright picture
        box = crop->get_crop_box_original();
        return int(QDialog::Accepted);
    };
    // Stored rotated with EXIF orientation 6; upright it is 48 × 32 with red at the top left.
    page->handle_imported_images({QStringLiteral(TAVINDO_TEST_DATA "/images/orient-6.jpg")});
    ASSERT_TRUE(finished());
    // The box is in upright coordinates: a 32 × 32 square at the left of the 48 × 32 picture.
    EXPECT_EQ(box, (QList<int>{0, 0, 32, 32}));
    ASSERT_EQ(page->converted_paths.size(), 1);
    const Image written = open_image(page->converted_paths.first());
    EXPECT_EQ(written.width(), 32);
    EXPECT_EQ(written.height(), 32);
    // Red in the top-left and blue in the bottom-left of the output show the crop was taken after
    // uprighting, within a tolerance of 40 for JPEG loss.
    EXPECT_TRUE(test::near(test::pixel_at(written, 4, 4), {255, 0, 0, 255}, 40));
    EXPECT_TRUE(test::near(test::pixel_at(written, 4, 28), {0, 0, 255, 255}, 40));
}

TEST_F(ImageConvertPageTest, AcceptedPreviewValuesComeBackToThePage) {
    choose_ratio(QStringLiteral("۱:۱ (مربع)"));
    page->mode_blur->setChecked(true);
    // The hook sets zoom 140 and blur 80 in the preview and accepts; those values must then appear
    // in the page's own spin boxes.
    page->run_dialog = [](QDialog* dialog) {
        auto* preview = qobject_cast<SimplePreviewDialog*>(dialog);
        preview->zoom_slider->setValue(140);
        preview->blur_slider->setValue(80);
        return int(QDialog::Accepted);
    };
    page->handle_imported_images({picture(QStringLiteral("wide.png"), 80, 40)});
    ASSERT_TRUE(finished());
    EXPECT_EQ(page->zoom_spin->value(), 140);
    EXPECT_EQ(page->blur_spin->value(), 80);
    ASSERT_EQ(page->converted_paths.size(), 1);
    const Image written = open_image(page->converted_paths.first());
    // An 80 × 40 picture under the 1:1 ratio must come out square.
    EXPECT_EQ(written.width(), written.height());
}

TEST_F(ImageConvertPageTest, SamePictureTwiceGetsASecondNameAndDeleteAllEmptiesTheList) {
    choose_ratio(ASPECT_RATIO_PRESETS().first().label);
    const QString src = picture(QStringLiteral("same.png"));
    page->handle_imported_images({src});
    ASSERT_TRUE(finished());
    // Importing the same source again must not overwrite the first output; the second gets " (1)"
    // before its extension.
    page->handle_imported_images({src});
    ASSERT_TRUE(finished());
    ASSERT_EQ(page->converted_paths.size(), 2);
    EXPECT_EQ(QFileInfo(page->converted_paths[1]).fileName(), QStringLiteral("same (1).jpg"));

    // The next confirmation answers yes, so delete_all_images goes ahead without a real dialog.
    dialog_seams::set_next_answer(true);
    page->delete_all_images();
    EXPECT_FALSE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("same.jpg"))));
    EXPECT_EQ(page->image_list->count(), 0);
    // Once the list is empty the blur controls and the delete-all button go back to disabled.
    EXPECT_FALSE(page->blur_slider->isEnabled());
    EXPECT_EQ(test::last_toast().first, QStringLiteral("هر ۲ فایل خروجی حذف شدند"));
    EXPECT_FALSE(page->delete_all_button->isEnabled()) << "nothing left to delete";
}

TEST_F(ImageConvertPageTest, DeleteWithoutSelectionWarns) {
    page->delete_selected_images();
    EXPECT_EQ(test::last_toast().first, QStringLiteral("ابتدا تصاویر مورد نظر را انتخاب کنید"));
    page->delete_all_images();
    EXPECT_EQ(test::last_toast().first, QStringLiteral("هیچ تصویری برای حذف وجود ندارد"));
}

TEST_F(ImageConvertPageTest, AnOutputFolderThatCannotBeMadeIsAWarning) {
    choose_ratio(ASPECT_RATIO_PRESETS().first().label);
    // A plain file named "file" makes the path file/sub impossible to create as a folder.
    QFile blocker(window->path(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    page->output_edit->setText(window->path(QStringLiteral("file/sub")));
    page->handle_imported_images({picture(QStringLiteral("a.png"))});
    // The folder failure is reported as a warning toast before any job starts.
    EXPECT_FALSE(page->image_runner->busy());
    EXPECT_EQ(test::last_toast().second, QStringLiteral("warn"));
    EXPECT_TRUE(test::last_toast().first.startsWith(QStringLiteral("پوشه خروجی ساخته نشد")));
}

} // namespace
