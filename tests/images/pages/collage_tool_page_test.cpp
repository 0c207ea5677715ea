/*
 * Tests the collage page end to end through the shared page fixture: the warnings for saving too
 * early, for too few pictures and for a second run while one is busy, then saving under chosen
 * names. The pictures are solid-colour PNGs written into the fixture's folder. The save dialog is
 * driven through dialog_seams, which supplies the chosen path and records the suffix it was given.
 * Each saved file is then judged by its leading bytes rather than by its name.
 */
#include "images/image_ops.h"
#include "images/pages/collage_tool_page.h"
#include "kit/jobs/jobs.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/save_dialog.h"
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

// Writes a solid w × h PNG under the fake app's folder and returns its path, so the page reads a
// real file from disk.
QString write_picture(test::FakeApp& app, const QString& name, int w = 60, int h = 40) {
    const QString path = app.path(name);
    save_image(test::solid(w, h, {20, 90, 200, 255}), path, QStringLiteral("PNG"), 90);
    return path;
}

class CollagePageTest : public test::PageTest<CollageToolPage> {};

TEST_F(CollagePageTest, OnePictureWarnsAndTwoMakeACollageSavedByName) {
    // Saving before any collage exists must only warn; the test reads that warning from the last
    // toast.
    page->save_collage();
    EXPECT_EQ(test::last_toast().first, QStringLiteral("ابتدا کلاژ را بسازید"));
    page->files_row->set_paths({write_picture(*window, QStringLiteral("a.png"))});
    // A single picture is below the two the page requires, so nothing is built.
    page->run_make_collage();
    EXPECT_EQ(test::last_toast().first, QStringLiteral("حداقل دو عکس انتخاب کنید"));

    page->files_row->set_paths(
        {write_picture(*window, QStringLiteral("a.png")), write_picture(*window, QStringLiteral("b.png"))});
    page->cell_w_spin->setValue(100);
    page->cell_h_spin->setValue(100);
    page->run_make_collage();
    // The first run is still busy, so this second call must be turned away with the busy warning
    // instead of starting another job.
    page->run_make_collage();
    EXPECT_EQ(test::last_toast().first, QStringLiteral("یک کار دیگر در جریان است"));
    // The collage image and the size label are only set once the background job ends, so the test
    // waits for the runner first.
    ASSERT_TRUE(test::wait_until([&] { return !page->runner->busy(); }));
    ASSERT_FALSE(page->_collage_image.is_null());
    EXPECT_TRUE(page->info_label->text().startsWith(QStringLiteral("ابعاد کلاژ: ")));

    // Each case pairs the name given to the dialog with the file expected on disk and that
    // format's first three signature bytes.
    struct Case {
        const char* chosen;
        const char* written;
        const char* magic;
    } cases[] = {{"c.PNG", "c.PNG", "\x89PNG"}, {"d", "d.jpg", "\xff\xd8\xff"}};
    for (const Case& c : cases) {
        dialog_seams::set_next_save_path(window->path(QString::fromUtf8(c.chosen)));
        page->save_collage();
        // The dialog adds ".jpg" to a bare name itself, so its own question guards d.jpg.
        EXPECT_EQ(dialog_seams::last_save_suffix(), QStringLiteral("jpg"));
        QFile f(window->path(QString::fromUtf8(c.written)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.written;
        // Comparing leading bytes shows the encoder followed the suffix: c.PNG keeps its
        // upper-case name and is PNG data, and the bare d becomes JPEG data in d.jpg.
        EXPECT_EQ(f.read(3), QByteArray(c.magic).left(3)) << c.written;
    }
}

} // namespace
