/*
 * Drives the Finglish page through its widgets inside a fake window and checks what a user would
 * see: the live Persian output, the user dictionary table, toasts, the clipboard, sent texts and
 * the JSON file on disk. The fixture's add() fills both word fields and clicks the add button.
 * table() reads every row back as pairs. rebuild() replaces the page so the dictionary is read
 * from the data folder again. Tests that damage or block the dictionary file set the file up
 * before calling rebuild() or add(), because the page reads the file when it is built and the
 * tests expect it rewritten after adds and deletes.
 */
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "persian/pages/finglish_tool_page.h"
#include "tests/persian/pages/page_fixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {

// Gives an empty array when the file can't be opened, so a missing dictionary compares as empty
// instead of failing inside the helper.
QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the open succeeded and every byte was written; callers wrap it in ASSERT_TRUE so
// a failed set-up stops the test.
bool write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class FinglishToolPageTest : public test::PageTest<FinglishToolPage> {
protected:
    // Path of the user dictionary file for this window's data folder; tests read it to see exactly
    // what was saved.
    QString dict_path() { return finglish_dict_path(*window); }
    // Goes through the same widgets a user would, so the page's own trimming, checks, toasts and
    // saving all apply.
    void add(const QString& word, const QString& persian) {
        page->fg_word_edit->setText(word);
        page->fg_persian_edit->setText(persian);
        page->fg_add_btn->click();
    }
    // Collects every row as a (Finglish, Persian) pair in display order, so a test can compare the
    // whole table in one check.
    QList<QPair<QString, QString>> table() {
        QList<QPair<QString, QString>> rows;
        for (int r = 0; r < page->fg_dict_table->rowCount(); ++r)
            rows.append({page->fg_dict_table->item(r, 0)->text(), page->fg_dict_table->item(r, 1)->text()});
        return rows;
    }
    // A page built anew over the same data folder (the file is read when the page is built).
    void rebuild() {
        // The old page is deleted before the new one is built, so the new page reads the file in
        // whatever state the test left it.
        delete page;
        page = window->host(new FinglishToolPage(*window));
    }
};

// Setting the input text alone must refresh the output, with no button press; the cases cover
// punctuation, newlines, Latin words, digits and empty input.
TEST_F(FinglishToolPageTest, ConvertsAsTheUserTypes) {
    struct Case {
        const char* finglish;
        const char* persian;
    };
    // Latin acronyms stay as typed, while digits and the comma turn into their Persian forms, e.g.
    // "123," becomes Persian digits followed by the Persian comma.
    const Case cases[] = {
        {"salam chetori? khoobi?", "سلام چطوری؟ خوبی؟"},
        {"man emrooz be daneshgah raftam", "من امروز به دانشگاه رفتم"},
        {"be sorate\nba sorat", "به صورت\nبا سرعت"},
        {"PDF 123, USB", "PDF ۱۲۳، USB"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finglish);
        page->fg_input->setPlainText(QString::fromUtf8(c.finglish));
        EXPECT_EQ(page->fg_output->toPlainText(), QString::fromUtf8(c.persian));
    }
    // The last case left the input empty and type_text appends key by key, so the output is only
    // the typed word with its leading space.
    test::type_text(page->fg_input, QStringLiteral(" merci"));
    EXPECT_EQ(page->fg_output->toPlainText(), QStringLiteral(" مرسی"));
    // The output can't be edited, and the dictionary card starts folded.
    EXPECT_TRUE(page->fg_output->isReadOnly());
    EXPECT_FALSE(page->fg_dict_card->is_expanded());
}

TEST_F(FinglishToolPageTest, UserWordsAreSavedListedAndUsed) {
    // The output is captured before any user word exists, so the last check can show that saved
    // words change the conversion.
    page->fg_input->setPlainText(QStringLiteral("salam ketabha"));
    const QString before = page->fg_output->toPlainText();

    struct Bad {
        const char* word;
        const char* persian;
    };
    // An empty or whitespace-only field on either side is refused with the same warning.
    for (const Bad& b : {Bad{"", "کتاب"}, Bad{"ketab", "  "}, Bad{" \t", ""}}) {
        SCOPED_TRACE(b.word);
        add(QString::fromUtf8(b.word), QString::fromUtf8(b.persian));
        EXPECT_EQ(test::last_toast(),
                  std::make_pair(QStringLiteral("لطفاً هر دو فیلد فینگلیش و فارسی را پر کنید"), QStringLiteral("warn")));
    }
    // Refused adds create no file.
    EXPECT_FALSE(QFile::exists(dict_path()));

    // Both fields are trimmed and the Finglish key is lowercased: "  Ketab " is stored as "ketab",
    // and the toast names the stored key.
    add(QStringLiteral("  Ketab "), QStringLiteral(" کتاب "));
    EXPECT_EQ(test::last_toast(), std::make_pair(QStringLiteral("واژه «ketab» ذخیره شد"), QStringLiteral("success")));
    // After a successful add both fields are cleared for the next word.
    EXPECT_TRUE(page->fg_word_edit->text().isEmpty());
    EXPECT_TRUE(page->fg_persian_edit->text().isEmpty());
    add(QStringLiteral("salam"), QStringLiteral("درود"));
    add(QStringLiteral("ab"), QStringLiteral("آب"));
    add(QStringLiteral("salam"), QStringLiteral("سلام علیکم")); // keeps its place, takes the new value

    // The table is sorted by Finglish key (ab, ketab, salam), while the file below keeps the order
    // in which words were first added.
    EXPECT_EQ(table(), (QList<QPair<QString, QString>>{{"ab", "آب"}, {"ketab", "کتاب"}, {"salam", "سلام علیکم"}}));
    // The open input "salam ketabha" is converted again after the adds: "salam" takes the user's
    // latest value, and "ketabha" becomes the stored word, a zero-width non-joiner, then the
    // suffix.
    EXPECT_EQ(page->fg_output->toPlainText(), QStringLiteral("سلام علیکم کتاب\u200cها"));
    EXPECT_NE(page->fg_output->toPlainText(), before);
    // JSON indented by two spaces with no trailing newline; the re-added "salam" keeps its first
    // slot.
    EXPECT_EQ(QString::fromUtf8(read_file(dict_path())),
              QStringLiteral("{\n  \"ketab\": \"کتاب\",\n  \"salam\": \"سلام علیکم\",\n  \"ab\": \"آب\"\n}"));
    // Successful saves raise no warning.
    EXPECT_TRUE(test::shown_of("warn").isEmpty());

    rebuild(); // read back from the file
    EXPECT_EQ(table().size(), 3);
    page->fg_input->setPlainText(QStringLiteral("ketab"));
    EXPECT_EQ(page->fg_output->toPlainText(), QStringLiteral("کتاب"));
}

TEST_F(FinglishToolPageTest, DeletesTheChosenWord) {
    // Delete with nothing selected warns before any word exists.
    page->fg_delete_btn->click();
    EXPECT_EQ(test::last_toast(),
              std::make_pair(QStringLiteral("ابتدا یک واژه را از جدول انتخاب کنید"), QStringLiteral("warn")));
    add(QStringLiteral("salam"), QStringLiteral("درود"));
    add(QStringLiteral("ab"), QStringLiteral("آب"));
    page->fg_input->setPlainText(QStringLiteral("salam"));
    EXPECT_EQ(page->fg_output->toPlainText(), QStringLiteral("درود"));

    // Row 1 is "salam" because the table is sorted, and selecting the Persian cell of a row is
    // enough to choose its word.
    page->fg_dict_table->setCurrentCell(1, 1);
    page->fg_delete_btn->click();
    EXPECT_EQ(test::last_toast(), std::make_pair(QStringLiteral("واژه «salam» حذف شد"), QStringLiteral("info")));
    EXPECT_EQ(table(), (QList<QPair<QString, QString>>{{"ab", "آب"}}));
    // Without the user word, "salam" falls back to the built-in conversion.
    EXPECT_EQ(page->fg_output->toPlainText(), QStringLiteral("سلام"));
    // The file is rewritten with only the remaining word.
    EXPECT_EQ(QString::fromUtf8(read_file(dict_path())), QStringLiteral("{\n  \"ab\": \"آب\"\n}"));
}

TEST_F(FinglishToolPageTest, SendsAndCopiesTheResult) {
    // Whitespace-only input counts as empty for sending, and the window receives nothing.
    page->fg_input->setPlainText(QStringLiteral(" \n "));
    page->fg_send_btn->click();
    EXPECT_EQ(test::last_toast(),
              std::make_pair(QStringLiteral("ابتدا متن فینگلیش را وارد کنید"), QStringLiteral("warn")));
    EXPECT_TRUE(window->sent_texts.isEmpty());
    page->fg_input->clear();
    page->fg_copy_btn->click();
    // The clipboard still holds the fixture's UNTOUCHED marker, so copying an empty output did
    // nothing.
    EXPECT_EQ(test::clipboard_text(), test::UNTOUCHED);

    page->fg_input->setPlainText(QStringLiteral("salam chetori?"));
    page->fg_send_btn->click();
    // Sending hands the converted Persian text, not the Finglish input, to the window.
    EXPECT_EQ(window->sent_texts, QStringList{QStringLiteral("سلام چطوری؟")});
    page->fg_copy_btn->click();
    EXPECT_EQ(test::clipboard_text(), QStringLiteral("سلام چطوری؟"));
    EXPECT_EQ(test::last_toast(), std::make_pair(QStringLiteral("متن کپی شد"), QStringLiteral("success")));
}

TEST_F(FinglishToolPageTest, TakesTextFromTheClipboardAndDroppedFiles) {
    page->fg_input->setPlainText(QStringLiteral("mersi"));
    // With an empty clipboard, paste leaves the current input alone instead of clearing it.
    QApplication::clipboard()->clear();
    page->fg_paste_btn->click();
    EXPECT_EQ(page->fg_input->toPlainText(), QStringLiteral("mersi")); // an empty clipboard keeps the text
    QApplication::clipboard()->setText(QStringLiteral("khodahafez"));
    page->fg_paste_btn->click();
    EXPECT_EQ(page->fg_input->toPlainText(), QStringLiteral("khodahafez"));
    EXPECT_EQ(page->fg_output->toPlainText(), QStringLiteral("خداحافظ"));

    const QString file = window->path(QStringLiteral("note.txt"));
    // The file starts with a UTF-8 byte order mark; the expected output has none, so the page
    // drops it when loading, while the trailing newline is kept.
    ASSERT_TRUE(write_file(file, "\xEF\xBB\xBFsalam\n"));
    // Emitting the input's fileDropped signal directly runs the same path a drop would take.
    emit page->fg_input->fileDropped(file);
    EXPECT_EQ(page->fg_output->toPlainText(), QStringLiteral("سلام\n"));
}

TEST_F(FinglishToolPageTest, ADamagedFileIsSetAsideOnceAndSaid) {
    // A truncated JSON object that can't be parsed.
    ASSERT_TRUE(write_file(dict_path(), "{\"salam\": "));
    rebuild();
    EXPECT_TRUE(table().isEmpty());
    // The damaged file loads as an empty dictionary, and the note under the table says the file
    // wasn't readable.
    EXPECT_TRUE(page->fg_dict_note->text().contains(QStringLiteral("خوانا نبود")));

    // The first save moves the damaged file aside, reports it in one info toast that names the new
    // file, and then writes a fresh dictionary.
    add(QStringLiteral("ketab"), QStringLiteral("کتاب"));
    const auto infos = test::shown_of("info");
    ASSERT_EQ(infos.size(), 1);
    EXPECT_TRUE(infos.first().text.startsWith(QStringLiteral("فایل قبلی واژه\u200cنامه خوانا نبود")));
    // The moved file keeps the dictionary's name plus a ".damaged-" suffix; the wildcard covers
    // whatever follows.
    const QStringList aside =
        QDir(window->data_dir()).entryList({QStringLiteral("user_finglish_dict.json.damaged-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(infos.first().text.contains(aside.first()));
    // Its bytes are the original damaged content, unchanged.
    EXPECT_EQ(read_file(QDir(window->data_dir()).filePath(aside.first())), QByteArray("{\"salam\": "));
    EXPECT_EQ(QString::fromUtf8(read_file(dict_path())), QStringLiteral("{\n  \"ketab\": \"کتاب\"\n}"));
    // Once a good file is written, the note no longer mentions the unreadable file.
    EXPECT_FALSE(page->fg_dict_note->text().contains(QStringLiteral("خوانا نبود")));
    EXPECT_EQ(test::last_toast().first, QStringLiteral("واژه «ketab» ذخیره شد"));

    add(QStringLiteral("ab"), QStringLiteral("آب"));
    // The second save finds a readable file, so no further info toast appears.
    EXPECT_EQ(test::shown_of("info").size(), 1);
}

TEST_F(FinglishToolPageTest, AFailedSaveIsWarnedAndTheWordStillWorks) {
    // A directory at the file's path makes writing the dictionary fail.
    ASSERT_TRUE(QDir().mkpath(dict_path())); // a folder where the file should go
    // The input is set first, so the output check below shows the word is applied in memory even
    // though saving failed.
    page->fg_input->setPlainText(QStringLiteral("ketab"));
    add(QStringLiteral("ketab"), QStringLiteral("کتاب"));
    const auto warnings = test::shown_of("warn");
    ASSERT_EQ(warnings.size(), 1);
    // A single warning box with its own title and a message naming the word; the success toast is
    // not shown.
    EXPECT_EQ(warnings.first().title, QStringLiteral("ذخیره ناموفق"));
    EXPECT_TRUE(warnings.first().text.startsWith(
        QStringLiteral("واژه\u200cنامه روی دیسک ذخیره نشد؛ تغییر «ketab» فقط تا بسته شدن برنامه می\u200cماند.")));
    EXPECT_NE(test::last_toast().first, QStringLiteral("واژه «ketab» ذخیره شد"));
    EXPECT_EQ(page->fg_output->toPlainText(), QStringLiteral("کتاب"));
    // The table still lists the unsaved word.
    EXPECT_EQ(table().size(), 1);
}

} // namespace
