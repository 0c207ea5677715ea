/*
 * Covers the main text cleaning page: its option checkboxes and presets, the statistics tiles,
 * debounced updating, and storing options in settings. It also covers the copy, move, paste and
 * save actions, hyperlink removal, and loading files into a text box. Before building a FakeApp
 * and hosting a TextPage on it, the fixture resets the dialog seams and dismisses all toasts, so
 * each test starts with no queued answers and no visible toast. Checkboxes are found by option key
 * in text_checks and tiles by key in text_stat_tiles. The changed-character tile shows an ellipsis
 * until its count arrives, which wait_for_changed_count polls for.
 */
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"
#include "common/locations.h"
#include "tests/support/fake_app.h"
#include "tests/support/gui_support.h"
#include "text/pages/text_file_loading.h"
#include "text/pages/text_page.h"

#include <KZip>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tavindo;

class TextPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog_seams::reset();
        Toast::dismiss_all();
        window = std::make_unique<test::FakeApp>();
        page = window->host(new TextPage(*window));
    }
    // A linear search over the key and checkbox pairs; returns null for a key that is not present.
    QCheckBox* box(const char* key) {
        for (const auto& [k, b] : page->text_checks) {
            if (k == QLatin1String(key))
                return b;
        }
        return nullptr;
    }
    QString tile(const char* key) { return page->text_stat_tiles.value(key)->value(); }
    // Text of the newest active toast, or empty when no toast is shown or the last entry is null.
    QString toast_text() {
        const auto& active = Toast::active();
        return active.isEmpty() || !active.last() ? QString() : active.last()->text();
    }
    // Polls for at most 400 rounds of test::settle(5) while the tile still shows the ellipsis; on
    // timeout it returns quietly and leaves the next assertion to fail.
    void wait_for_changed_count() {
        for (int i = 0; i < 400 && tile("changed") == QStringLiteral("…"); ++i)
            test::settle(5);
    }
    std::unique_ptr<test::FakeApp> window;
    TextPage* page = nullptr;
};

// Ticking one box of an exclusive pair unticks the other, in both directions for the digit pair;
// unticking a box leaves its partner as it is.
TEST_F(TextPageTest, ExclusivePairsSwitchEachOtherOff) {
    ASSERT_TRUE(box("fix_zwnj")->isChecked());
    box("remove_zwnj")->setChecked(true);
    EXPECT_FALSE(box("fix_zwnj")->isChecked());
    box("remove_zwnj")->setChecked(false); // unticking changes nothing else
    EXPECT_FALSE(box("fix_zwnj")->isChecked());
    box("latinize_digits")->setChecked(true);
    EXPECT_FALSE(box("convert_digits")->isChecked());
    box("convert_digits")->setChecked(true);
    EXPECT_FALSE(box("latinize_digits")->isChecked());
}

TEST_F(TextPageTest, StandardPresetRestoresTheDefaults) {
    // The badge counts ticked boxes: 11 by default, 0 for preset 4 and 15 for preset 1; preset 0
    // must equal a default-constructed TextCleanOptions.
    EXPECT_EQ(page->text_options_card->badge()->text(), QStringLiteral("۱۱ فعال"));
    page->_apply_text_preset(4); // none
    EXPECT_EQ(page->text_options_card->badge()->text(), QStringLiteral("۰ فعال"));
    page->_apply_text_preset(1); // full
    EXPECT_FALSE(box("remove_zwnj")->isChecked());
    EXPECT_FALSE(box("latinize_digits")->isChecked());
    EXPECT_EQ(page->text_options_card->badge()->text(), QStringLiteral("۱۵ فعال"));
    page->_apply_text_preset(0);
    EXPECT_TRUE(page->current_text_options() == TextCleanOptions());
    EXPECT_EQ(page->text_options_card->badge()->text(), QStringLiteral("۱۱ فعال"));
}

TEST_F(TextPageTest, CountersAndChangedCharacters) {
    // With only digit conversion on, the three Latin digits become Persian and all three count as
    // changed.
    page->_apply_text_preset(3); // only Persian digits
    page->set_input_and_update("123");
    EXPECT_EQ(page->output_edit->toPlainText(), QStringLiteral("۱۲۳"));
    wait_for_changed_count();
    EXPECT_EQ(tile("changed"), QStringLiteral("۳"));
    EXPECT_EQ(tile("chars"), QStringLiteral("۳"));

    page->_apply_text_preset(0);
    // The expected counts are five words and two lines for text that has a double space and a run
    // of blank lines.
    page->set_input_and_update(QStringLiteral("سلام  دنیا\n\n\nخط دوم 😀"));
    EXPECT_EQ(tile("words"), QStringLiteral("۵"));
    EXPECT_EQ(tile("lines"), QStringLiteral("۲"));
    wait_for_changed_count();
    EXPECT_NE(tile("changed"), QStringLiteral("…"));
}

// Short input waits 180 ms before updating. At 60001 characters the wait becomes 600 ms and the
// big-text banner shows, while 59999 returns to 180 ms.
TEST_F(TextPageTest, TypingIsDebouncedAndBigTextShowsTheBanner) {
    page->input_edit->setPlainText("abc");
    EXPECT_TRUE(page->_debounce_timer->isActive());
    EXPECT_EQ(page->_debounce_timer->interval(), 180);
    EXPECT_TRUE(page->text_big_banner->isHidden());
    EXPECT_TRUE(page->output_edit->toPlainText().isEmpty()); // not yet
    page->input_edit->setPlainText(QString(60001, QLatin1Char('x')));
    EXPECT_EQ(page->_debounce_timer->interval(), 600);
    EXPECT_FALSE(page->text_big_banner->isHidden());
    page->input_edit->setPlainText(QString(59998, QLatin1Char('x'))); // 59999 with the paragraph separator
    EXPECT_EQ(page->_debounce_timer->interval(), 180);
}

TEST_F(TextPageTest, OptionsAreSavedAndRestoredDefensively) {
    box("remove_emoji")->setChecked(true);
    page->_save_text_options(window->settings());
    const QString stored = window->settings().value("text_options").toString();
    // Options are stored as a JSON object string under text_options.
    EXPECT_TRUE(stored.startsWith("{\"remove_links\":true"));
    const std::pair<const char*, bool> cases[] = {
        {"{\"remove_emoji\":true,\"fix_zwnj\":false}", true},
        {"not json", false},
        {"[1,2]", false},
        {"{\"remove_emoji\":\"yes\"}", false},
    };
    for (const auto& [value, emoji] : cases) {
        window->settings().setValue("text_options", QString::fromLatin1(value));
        // Each case builds a new page on the same settings, so its constructor reads the stored
        // value. Text that is not JSON, a JSON array, or a value of the wrong kind falls back to
        // the default of false for remove_emoji.
        TextPage fresh(*window);
        EXPECT_EQ(fresh.current_text_options().remove_emoji, emoji) << value;
        EXPECT_TRUE(fresh.current_text_options().remove_links) << value; // absent key keeps its default
    }
}

TEST_F(TextPageTest, ActionsOnAnEmptyOutputOnlyWarn) {
    page->copy_output();
    EXPECT_EQ(toast_text(), QStringLiteral("خروجی خالی است"));
    page->save_output_to_file();
    EXPECT_TRUE(dialog_seams::shown().isEmpty()); // no save dialog
    page->remove_input_hyperlinks();
    EXPECT_EQ(toast_text(), QStringLiteral("متن ورودی خالی است"));
}

TEST_F(TextPageTest, CopyMoveAndClear) {
    // Default cleaning turns the Arabic kaf and the Latin digits into their Persian forms, as the
    // clipboard check shows.
    page->set_input_and_update(QStringLiteral("كتاب 12"));
    page->copy_output();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("کتاب ۱۲"));
    page->move_output_to_input();
    EXPECT_EQ(page->input_edit->toPlainText(), QStringLiteral("کتاب ۱۲"));
    // Copies and then empties both the input and the output box.
    page->copy_output_and_clear();
    EXPECT_TRUE(page->input_edit->toPlainText().isEmpty());
    EXPECT_TRUE(page->output_edit->toPlainText().isEmpty());
    // Clearing the clipboard makes paste reach its empty case.
    QApplication::clipboard()->clear();
    page->paste_from_clipboard();
    EXPECT_EQ(toast_text(), QStringLiteral("کلیپ‌بورد خالی است"));
}

TEST_F(TextPageTest, QuickHyperlinkRemovalKeepsTheLinkText) {
    // Both an HTML anchor and a Markdown link are reduced to their visible text.
    page->input_edit->setPlainText(QStringLiteral("ببینید <a href=\"https://x.ir\">این صفحه</a> و [آن](https://y.ir)"));
    page->remove_input_hyperlinks();
    EXPECT_EQ(page->input_edit->toPlainText(), QStringLiteral("ببینید این صفحه و آن"));
}

TEST_F(TextPageTest, SaveWritesUtf8WithBom) {
    QTemporaryDir dir;
    page->set_input_and_update(QStringLiteral("سلام"));
    const QString path = dir.filePath("out.txt");
    dialog_seams::set_next_save_path(path);
    page->save_output_to_file();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file starts with the three UTF-8 byte order mark bytes, followed by the UTF-8 text.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF") + QStringLiteral("سلام").toUtf8());
    EXPECT_EQ(toast_text(), QStringLiteral("فایل ذخیره شد"));

    // A path inside a folder that does not exist makes the write fail, so a dialog appears whose
    // text starts with the failure prefix and a newline.
    dialog_seams::set_next_save_path(dir.filePath("missing-folder/out.txt"));
    page->save_output_to_file();
    ASSERT_FALSE(dialog_seams::shown().isEmpty());
    EXPECT_TRUE(dialog_seams::shown().last().text.startsWith(QStringLiteral("ذخیره نشد:\n")));
}

TEST_F(TextPageTest, LoadingFilesIntoABox) {
    QTemporaryDir dir;
    const QString cp1256 = dir.filePath("old.txt");
    {
        QFile f(cp1256);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The text is written in the windows-1256 code page; the loader must detect and decode it,
        // Persian-only letters included.
        f.write(QTextCodec::codecForName("windows-1256")->fromUnicode(QStringLiteral("نامه اداره گچ پژوهش")));
    }
    const QString docx = dir.filePath("letter.docx");
    {
        KZip zip(docx);
        ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
        // A minimal document.xml in a zip: the three empty paragraphs between the two filled ones
        // collapse to a single blank line in the loaded text.
        const QByteArray xml = "<w:document><w:body><w:p><w:r><w:t>اول</w:t></w:r></w:p><w:p/><w:p/><w:p/>"
                               "<w:p><w:r><w:t>دوم</w:t></w:r></w:p></w:body></w:document>";
        zip.writeFile("word/document.xml", xml);
        zip.close();
    }
    TextDropEdit box;
    EXPECT_TRUE(_load_text_file_into(&box, cp1256));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("نامه اداره گچ پژوهش"));
    EXPECT_TRUE(_load_text_file_into(&box, docx));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("اول\n\nدوم"));

    const QString binary = dir.filePath("image.png");
    {
        QFile f(binary);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The explicit length of 16 keeps QByteArray from stopping at the first NUL byte.
        f.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    }
    EXPECT_FALSE(_load_text_file_into(&box, binary));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("اول\n\nدوم")); // unchanged
    // The error wraps the file name in U+2066 (left-to-right isolate) and U+2069 (pop directional
    // isolate) inside the quoted right-to-left message.
    EXPECT_TRUE(dialog_seams::shown().last().text.startsWith(QStringLiteral("فایل «") + QChar(0x2066) +
                                                              QStringLiteral("image.png") + QChar(0x2069) +
                                                              QStringLiteral("» خوانده نشد:\n")));

    // A dropped Word file fills the page's input instead of inserting its path.
    emit page->input_edit->fileDropped(docx);
    EXPECT_EQ(page->input_edit->toPlainText(), QStringLiteral("اول\n\nدوم"));
}

TEST_F(TextPageTest, ClosingTheWindowStoresTheOptions) {
    box("remove_emoji")->setChecked(true);
    // The window's closing signal alone stores the options into settings, with no explicit save
    // call.
    emit window->events().closing();
    const QString stored = window->settings().value("text_options").toString();
    EXPECT_TRUE(stored.contains("\"remove_emoji\":true"));
}
