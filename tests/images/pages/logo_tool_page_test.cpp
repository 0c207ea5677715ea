/*
 * Tests the logo-stamping page: the free-position boxes, the warning when neither a logo nor a
 * caption is given, stamping a caption alone, adding a custom font, and the order of saved preset
 * names. The fixture builds a fresh page; SetUp points the output row at "out". Preview and run
 * buttons are clicked directly, and stamping runs on the page's runner, which the tests wait on.
 * Text input for saving presets is supplied through dialog_seams.
 */
#include "images/image_ops.h"
#include "images/pages/logo_tool_page.h"
#include "kit/jobs/jobs.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/preset_row.h"
#include "tests/images/image_test_util.h"
#include "tests/persian/pages/page_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

// Writes a solid w × h PNG under the fake app's folder and returns its path.
QString write_picture(test::FakeApp& app, const QString& name, int w = 60, int h = 40) {
    const QString path = app.path(name);
    save_image(test::solid(w, h, {20, 90, 200, 255}), path, QStringLiteral("PNG"), 90);
    return path;
}

class LogoPageTest : public test::PageTest<LogoToolPage> {
protected:
    void SetUp() override {
        test::PageTest<LogoToolPage>::SetUp();
        out = window->path(QStringLiteral("out"));
        page->output_row->set_value(out);
    }
    QString out;
};

TEST_F(LogoPageTest, FreePositionShowsItsBoxForLogoAndCaptionApart) {
    EXPECT_TRUE(page->logo_free_box->isHidden());
    // Choosing the free position for the logo shows only the logo's box; the caption's box is
    // controlled by its own choice and stays hidden.
    page->logo_position->setCurrentText(QStringLiteral("موقعیت آزاد (دلخواه)"));
    EXPECT_FALSE(page->logo_free_box->isHidden());
    EXPECT_TRUE(page->logo_text_free_box->isHidden());
    page->logo_position->setCurrentIndex(0);
    EXPECT_TRUE(page->logo_free_box->isHidden());
}

TEST_F(LogoPageTest, NeitherLogoNorCaptionWarnsOnBothButtons) {
    page->files_row->set_paths({write_picture(*window, QStringLiteral("a.png"))});
    // Both buttons check for a logo or caption before anything else, so each must give the same
    // warning.
    for (QPushButton* b : {page->preview_button, page->run_button}) {
        // Clearing feedback before each click keeps the second check from passing on the first
        // button's toast.
        test::reset_feedback();
        b->click();
        EXPECT_EQ(test::last_toast().first, QStringLiteral("لطفاً فایل لوگو یا متن دلخواه را وارد کنید"));
    }
}

TEST_F(LogoPageTest, CaptionOnlyIsStampedWithTheSuffix) {
    page->files_row->set_paths({write_picture(*window, QStringLiteral("a.png"))});
    // The caption has surrounding spaces, and a caption without any logo file is enough to preview
    // and run.
    page->logo_text->setText(QStringLiteral("  عکس از تاویندو "));
    page->preview_button->click();
    EXPECT_FALSE(page->preview_label->isHidden());
    page->run_button->click();
    ASSERT_TRUE(test::wait_until([&] { return !page->runner->busy(); }));
    // The output keeps the input's .png extension and gets the suffix added to its base name.
    EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("a-لوگو.png"))));
}

TEST_F(LogoPageTest, TheSameCustomFontTwiceAddsOneEntry) {
    const QString font = QStringLiteral(TAVINDO_TEST_DATA "/../../resources/fonts/Vazirmatn-Regular.ttf");
    // The test needs the bundled font on disk and is skipped rather than failed without it.
    if (!QFileInfo::exists(font))
        GTEST_SKIP() << "shipped font missing";
    const int before = page->logo_text_font->count();
    page->use_custom_font(font);
    // A second call with the same path must not add a duplicate entry, so the count grows by one
    // only.
    page->use_custom_font(font);
    EXPECT_EQ(page->logo_text_font->count(), before + 1);
    // The custom font is placed at index 0 and selected, and the options built for stamping carry
    // its path.
    EXPECT_EQ(page->logo_text_font->currentIndex(), 0);
    EXPECT_EQ(page->_current_logo_options().text_custom_font_path, font);
}

TEST_F(LogoPageTest, PresetNamesInPersianOrder) {
    // Alphabetical as a Persian reader expects: پ before ت (code points put ت first), آ and ا first.
    for (const char* name : {"تابستان", "پاییز", "ابر", "آبی"}) {
        // Each save takes its name from the queued text input, so four clicks save four presets.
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
